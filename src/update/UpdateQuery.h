#pragma once
#include <QMap>
#include <QString>

#include "config/SettingsFile.h"

// How the login to the update database is protected: TLS required, with the server's
// certificate checked; TLS where the server offers it (checked the same way), the login in
// clear where not; or nothing checked.
enum class UpdateTls { Required, Try, None };

// Where the update database lives: [update] of the settings file. The password is never
// logged, shown or put into an error text.
struct UpdateDatabase {
    QString server;   // none: no update database, the start-up check is skipped
    int port = 2016;
    QString database;
    QString user;
    QString password;
    // Bounds the wait for an unreachable server, so start-up cannot hang on it.
    int loginTimeoutSeconds = 15;
    // Bounds the wait for the answer to the query once logged in.
    int queryTimeoutSeconds = 30;
    UpdateTls tls = UpdateTls::Required;   // "tls"
    // The CAs trusted besides the system's: [network] ca_file, not a key of [update].
    QString caFile;

    static const SettingsTable<UpdateDatabase>& table();
};

// The first row the server returns for the product, each column as text.
class ProductRow {
public:
    bool found = false;
    // The column's text (NULL gives the empty text); throws ClientError when the result
    // has no such column. Column names match without regard to case, as in SQL Server.
    QString field(const QString& column) const;
    void set(const QString& column, const QString& text) { m_columns.insert(column.toLower(), text); }

private:
    QMap<QString, QString> m_columns;
};

// Asks the update database (SQL Server over TDS 7.4, through FreeTDS db-lib) for the
// table banben's row whose softname is "Korvane"; only the first row is read. The login
// goes only as `tls` allows. Throws ClientError with the client's or the server's text on
// any failure.
ProductRow queryProductRow(const UpdateDatabase& db);
