#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include "NodeTestProcess.h"

// A real SMTP server on 127.0.0.1 for the feedback mail tests: the node script
// tests/settings/smtp/server.js (npm packages smtp-server and mailparser). It offers and
// requires AUTH LOGIN with the given account, optionally STARTTLS with a self-signed
// certificate made for the test, and reports every login and received mail as a JSON object.
class SmtpTestServer {
public:
    struct Options {
        QString user = QStringLiteral("feedback@example.test");
        QString password = QStringLiteral("s3cret pass");
        bool starttls = false;
    };

    // Why the server cannot run here (no node, or its packages not installed by
    // `make deps`; no openssl for a STARTTLS server), or empty when it can.
    static QString unavailableReason(bool starttls = false);

    // Starts the server; false (with the reason in error()) when it could not.
    bool start(const Options& options);
    bool start() { return start(Options()); }
    QString error() const { return m_error; }
    int port() const { return m_node.port(); }
    // The certificate the STARTTLS server presents (its own CA), or empty.
    QString certificateFile() const { return m_cert; }

    // Waits until `count` mails in all have arrived or the time is up; returns them.
    QList<QJsonObject> waitForMails(int count, int timeoutMs = 10000);
    // The mails received so far, without waiting.
    QList<QJsonObject> mails();
    // The logins received so far ({"auth": user, "secure": bool}), without waiting.
    QList<QJsonObject> logins();

private:
    NodeTestProcess m_node;
    QTemporaryDir m_dir;
    QString m_error;
    QString m_cert;
};
