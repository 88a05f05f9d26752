#pragma once
// A minimal SQL Server (TDS 7.4) endpoint on 127.0.0.1 for the update check tests: it
// answers PRELOGIN, accepts or refuses the LOGIN7, and answers a SQL batch that names the
// table banben with a prepared result set (any other batch with a plain DONE). Attention
// packets get their acknowledgement.
//
// Without a certificate it offers no encryption. With one it offers TLS as SQL Server
// does: the handshake rides inside PRELOGIN packets, then the whole session, the login
// first, runs inside TLS.
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>
#include <thread>

class TdsResponder {
public:
    struct Column {
        QString name;
        bool isInt = false;   // INTN(4); otherwise NVARCHAR
    };
    using Row = QList<std::optional<QString>>;   // nullopt: NULL

    struct Options {
        QList<Column> columns{{QStringLiteral("softname")}, {QStringLiteral("softbanben")},
                              {QStringLiteral("softnum")}, {QStringLiteral("softcont")}};
        QList<Row> rows;
        QString loginError;   // non-empty: the login is refused with this server message
        QString certificateFile;   // PEM; with the key: TLS is offered
        QString keyFile;
        // The TLS version spoken (OpenSSL's number): 1.2 as SQL Server inside the pre-login.
        int tlsVersion = 0x0303;
    };

    explicit TdsResponder(Options options);
    ~TdsResponder();
    TdsResponder(const TdsResponder&) = delete;
    TdsResponder& operator=(const TdsResponder&) = delete;

    int port() const { return m_port; }

    // SQL batches received, in order; the login's user, password and database.
    QStringList queries() const;
    QString user() const;
    QString password() const;
    QString database() const;
    // How many LOGIN7 messages arrived, in clear or inside TLS.
    int logins() const;
    // The TLS version of the last handshake that finished ("TLSv1.3"), or empty.
    QString tlsVersion() const;

    class Link;

private:
    void readLogin(const QByteArray& login);
    QByteArray loginAnswer() const;
    QByteArray resultSet() const;
    void converse(Link& link);
    void serve();

    Options m_options;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable QMutex m_mutex;
    QStringList m_queries;
    QString m_user;
    QString m_password;
    QString m_database;
    int m_logins = 0;
    QString m_tlsVersion;
    void* m_tls = nullptr;   // OpenSSL's SSL_CTX, when TLS is offered
};
