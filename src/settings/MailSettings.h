#pragma once
#include <QString>

#include "config/SettingsFile.h"

// How the feedback mail protects its login: TLS required (STARTTLS, or implicit TLS on
// port 465), tried where the server offers it, or never.
enum class MailTls { Required, Try, None };

// [mail] of the settings file: the account the problem feedback is sent through.
struct MailSettings {
    QString host;   // none: the feedback cannot be sent
    int port = 25;
    QString user;
    QString password;
    QString from;   // blank: the user
    QString to;     // blank: the user
    MailTls tls = MailTls::Required;   // "tls"; the older "require_tls" maps onto it
    QString caFile;                    // extra CA certificates for the server's TLS; empty: system store

    static const SettingsTable<MailSettings>& table();
};
