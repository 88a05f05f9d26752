#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include "NodeTestProcess.h"

// A certificate authority made by openssl for one test, and the server certificates it
// signs (for 127.0.0.1 and localhost).
class TestCa {
public:
    // Why no CA can be made here (no openssl), or empty.
    static QString unavailableReason();
    // Makes the CA's key and certificate; false with the reason in error() when it could not.
    bool create();
    QString error() const { return m_error; }
    // The CA's certificate (PEM): what [network] ca_file names to trust it.
    QString certificateFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    // A key and certificate for a server on 127.0.0.1, signed by this CA, written into
    // `folder` as key.pem and cert.pem; `names` is its subjectAltName.
    bool issueServerCertificate(const QString& folder,
                                const QString& names = QStringLiteral("IP:127.0.0.1,DNS:localhost"));

private:
    bool openssl(const QStringList& args);

    QTemporaryDir m_dir;
    QString m_error;
};

// A real HTTPS server on 127.0.0.1 that speaks HTTP/2 (and HTTP/1.1 to clients that ask
// for it): node's built-in http2 module running tests/support/h2/server.js. It serves the
// files of a folder (in .html and .txt files "{origin}" stands for its own
// https://127.0.0.1:PORT), each after a set latency, and reports every TLS handshake,
// HTTP/2 connection and request.
class H2TestServer {
public:
    struct Options {
        int latencyMs = 0;
        int maxStreams = 0;   // the server's own limit of streams at once; 0: node's default
        int closeAfter = 0;   // a connection closes after this many answers; 0: never
    };

    // Why the server cannot run here (no node, no openssl), or empty when it can.
    static QString unavailableReason();

    // Serves `root` with a certificate signed by `ca`; false (with the reason in error())
    // when it could not start.
    bool start(const QString& root, TestCa& ca, const Options& options);
    bool start(const QString& root, TestCa& ca) { return start(root, ca, Options()); }
    QString error() const { return m_error; }
    QString url(const QString& path) const;

    // What the server reported so far, read once its output is quiet.
    QList<QJsonObject> events(const QString& kind);
    int handshakes() { return int(events(QStringLiteral("tls")).size()); }
    int sessions() { return int(events(QStringLiteral("session")).size()); }
    QList<QJsonObject> requests() { return events(QStringLiteral("request")); }
    // The most requests one connection had open at once.
    int mostOpenAtOnce();

private:
    NodeTestProcess m_node;
    QTemporaryDir m_dir;
    QString m_error;
};
