#pragma once
// A minimal SQL Server (TDS 7.4) endpoint on 127.0.0.1 for the update check tests: it
// answers PRELOGIN without encryption, accepts or refuses the LOGIN7, and answers a SQL
// batch that names the table banben with a prepared result set (any other batch with a
// plain DONE). Attention packets get their acknowledgement.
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

private:
    bool readFull(int fd, char* data, size_t size);
    bool readMessage(int fd, quint8* type, QByteArray* body);
    void readLogin(const QByteArray& login);
    QByteArray loginAnswer() const;
    QByteArray resultSet() const;
    void converse(int fd);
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
};
