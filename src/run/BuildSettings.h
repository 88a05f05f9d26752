#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "net/NetworkLimits.h"

// Something of the settings file that could not be used, the default standing in: what
// it is, for a front end to word in its own language, and text(), the window's wording.
struct SettingsWarning {
    enum class Problem {
        FileUnusable,       // the file is no regular readable file
        FileUnreadable,     // it cannot be read, or is no INI file
        NotWholeNumber,     // the value of `key`...
        NotTrueOrFalse,
        NotTlsMode,
        NoSuchCodePage,
        ControlCharacter,   // (a user agent: it would break the request's header)
        CaFileMissing,      // ca_file names no file
        CaFileNotAFile,     // a folder, or a file too large for certificates
        CaFileUnreadable,
        CaFileNotPem,
    };
    Problem problem;
    QString file;       // the settings file, as shown
    QString group;      // for a value: where it is, what it holds
    QString key;
    QString value;
    QString fallback;   // the default that stands in; empty for the ones that mean "none"

    QString text() const;
};

// How the feedback mail protects its login: TLS required (STARTTLS, or implicit TLS on
// port 465), tried where the server offers it, or never.
enum class MailTls { Required, Try, None };

// The build's fixed values that are not user choices, read from an INI file:
// $KORVANE_CONFIG, else <user config folder>/Korvane/korvane.ini. A missing file or key
// gives the built-in default; an unusable file or value too, with a warning (printed
// to stderr when the settings in force are first loaded). Secrets are never logged or shown.
struct BuildSettings {
    // [addresses]
    QString announcementUrl;   // default: the local announcement page shipped with the program
    QString homeUrl = QStringLiteral("http://www.korvane.com/");
    QString downloadUrl = QStringLiteral("http://down.korvane.com/");
    QString shopUrl = QStringLiteral("https://korvane.taobao.com/search.htm");

    // [system]
    int codePage = 936;

    // [network]
    int networkPerHost = NetworkLimits{}.perHost;   // transfers at once to one host
    int networkTotal = NetworkLimits{}.total;       // transfers at once in all
    int networkConnectTimeoutSeconds = NetworkLimits{}.connectTimeoutMs / 1000;
    int networkStallSeconds = NetworkLimits{}.stallSeconds;   // the stall rule's window, seconds
    int networkMinRate = NetworkLimits{}.minRate;   // bytes a second over that window, below which a transfer stalls
    int networkMaxTransferSeconds = NetworkLimits{}.maxTransferSeconds;   // a transfer ends by then in any case
    int networkMaxPageMb = int(NetworkLimits{}.maxPageBytes >> 20);
    int networkMaxPictureMb = int(NetworkLimits{}.maxPictureBytes >> 20);
    int networkRetries = NetworkLimits{}.retries;
    int networkRetryDelayMs = NetworkLimits{}.retryDelayMs;
    QString networkUserAgent;           // empty: each request's own agent string
    int networkH2Streams = NetworkLimits{}.h2Streams;   // transfers at once to one host over HTTP/2 (one connection)
    QString networkCaFile;              // extra CAs (PEM) trusted besides the system's; empty: none

    // [marketplaces]: every value as written, by key. A marketplace's domain ("taobao_domain")
    // is read from here by its rule set, whose own default stands where none is written.
    QMap<QString, QString> marketplaces;
    QString gomeDescHost = QStringLiteral("desc.gome.com.cn");

    // [mail]
    QString smtpHost;
    int smtpPort = 25;
    QString smtpUser;
    QString smtpPassword;
    QString mailFrom;          // default: smtpUser
    QString mailTo;            // default: smtpUser
    MailTls smtpTls = MailTls::Required;   // "tls"; the older "require_tls" maps onto it
    QString smtpCaFile;        // extra CA certificates for the server's TLS; empty: system store

    // [update]
    QString dbServer;          // empty: no update database, the start-up check is skipped
    int dbPort = 2016;
    QString dbName;
    QString dbUser;
    QString dbPassword;
    int dbLoginTimeoutSeconds = 15;
    int dbQueryTimeoutSeconds = 30;

    // What could not be used, one line each, naming the file and key: a path that is no
    // regular readable file, a value that does not parse. The defaults stand in.
    // `warnings` are the texts of `warningCauses`, in the same order.
    QStringList warnings;
    QList<SettingsWarning> warningCauses;

    // The Gome description prefix: "http://" + host + "/html".
    QString gomeDescPrefix() const { return QStringLiteral("http://") + gomeDescHost + QStringLiteral("/html"); }
    // The bounds of the transfers by [network], each held to a workable value.
    NetworkLimits networkLimits() const;

    static QString filePath();
    static BuildSettings load(const QString& path);   // never blocks, never throws
    // What a front end starts with: load(), each warning written on stderr.
    static BuildSettings loadForStart(const QString& path);
};
