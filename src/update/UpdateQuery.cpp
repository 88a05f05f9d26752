#include "update/UpdateQuery.h"

#include <algorithm>

#include <sybfront.h>
#include <sybdb.h>

#include <QStringList>
#include <memory>

#include "text/Errors.h"
#include "text/MaskValues.h"

namespace {

// The product's key in the table; a constant, never built from anything typed.
constexpr const char* kProductQuery = "SELECT * FROM banben WHERE softname = 'Korvane'";

// db-lib reports through process-wide handlers; while a query runs they collect its
// texts here instead of printing them.
QStringList* g_messages = nullptr;

void collect(const QString& text)
{
    if (g_messages && !text.isEmpty() && !g_messages->contains(text))
        g_messages->append(text);
}

int onClientError(DBPROCESS*, int, int dberr, int oserr, char* dberrstr, char* oserrstr)
{
    if (dberr == SYBESMSG)   // "check messages from the server": those are collected already
        return INT_CANCEL;
    QString text = QString::fromUtf8(dberrstr ? dberrstr : "");
    if (oserr != DBNOERR && oserr != 0 && oserrstr && *oserrstr)
        text += QStringLiteral(" (") + QString::fromUtf8(oserrstr) + QLatin1Char(')');
    collect(text);
    return INT_CANCEL;
}

int onServerMessage(DBPROCESS*, DBINT, int, int severity, char* msgtext, char*, char*, int)
{
    if (severity > 10)   // lower severities are informational ("Changed database context")
        collect(QString::fromUtf8(msgtext ? msgtext : ""));
    return 0;
}

struct Collecting {
    const UpdateDatabase& db;
    QStringList messages;
    explicit Collecting(const UpdateDatabase& database) : db(database) { g_messages = &messages; }
    ~Collecting() { g_messages = nullptr; }
    [[noreturn]] void fail(const char* fallback) const
    {
        const QString text = messages.isEmpty() ? QString::fromUtf8(fallback) : messages.join(QLatin1Char('\n'));
        // The connection's values are build settings that are never shown, but the
        // client's texts name the server and the server's name the login.
        throw ClientError(maskValues(text, {db.password, db.server, db.user, db.database}));
    }
};

struct LoginDeleter {
    void operator()(LOGINREC* login) const { dbloginfree(login); }
};
struct ProcessDeleter {
    void operator()(DBPROCESS* proc) const { dbclose(proc); }
};

bool isCharacterType(int type)
{
    return type == SYBCHAR || type == SYBVARCHAR || type == SYBTEXT;
}

QString columnText(DBPROCESS* proc, int column)
{
    const BYTE* data = dbdata(proc, column);
    const DBINT length = dbdatlen(proc, column);
    if (!data || length <= 0)
        return {};
    const int type = dbcoltype(proc, column);
    if (isCharacterType(type))   // already in the client charset, UTF-8
        return QString::fromUtf8(reinterpret_cast<const char*>(data), length);
    QByteArray text(length * 2 + 64, '\0');
    if (dbconvert(proc, type, data, length, SYBCHAR, reinterpret_cast<BYTE*>(text.data()), -1) < 0)
        throw ClientError(QStringLiteral("Cannot read column '%1' as text")
                              .arg(QString::fromUtf8(dbcolname(proc, column))));
    return QString::fromUtf8(text.constData()).trimmed();
}

} // namespace

const SettingsTable<UpdateDatabase>& UpdateDatabase::table()
{
    using S = UpdateDatabase;
    static const SettingsTable<S> table{
        QStringLiteral("update"),
        {
            settingKey(QStringLiteral("server"), &S::server,
                       QStringLiteral("The update database (SQL Server) asked at start-up for the newest version.\n"
                                      "Without a server the start-up update check is skipped."))
                .withExample(QStringLiteral("updates.example.com")),
            settingKey(QStringLiteral("port"), &S::port),
            settingKey(QStringLiteral("database"), &S::database),
            settingKey(QStringLiteral("user"), &S::user),
            settingKey(QStringLiteral("password"), &S::password),
            settingKey(QStringLiteral("login_timeout_s"), &S::loginTimeoutSeconds,
                       QStringLiteral("Seconds to wait for the login, and for the answer to the query.")),
            settingKey(QStringLiteral("query_timeout_s"), &S::queryTimeoutSeconds),
        },
        [](SectionReader&, UpdateDatabase& db) {
            db.server = db.server.trimmed();
            db.loginTimeoutSeconds = std::max(1, db.loginTimeoutSeconds);
            db.queryTimeoutSeconds = std::max(1, db.queryTimeoutSeconds);
        }};
    return table;
}

QString ProductRow::field(const QString& column) const
{
    const auto it = m_columns.constFind(column.toLower());
    if (it == m_columns.constEnd())
        throw ClientError(QStringLiteral("Column '%1' not found").arg(column));
    return *it;
}

ProductRow queryProductRow(const UpdateDatabase& db)
{
    static const bool ready = dbinit() == SUCCEED;
    if (!ready)
        throw ClientError(QStringLiteral("The database client library could not be initialised"));
    dberrhandle(onClientError);
    dbmsghandle(onServerMessage);
    Collecting errors(db);

    std::unique_ptr<LOGINREC, LoginDeleter> login(dblogin());
    if (!login)
        errors.fail("Out of memory");
    const QByteArray user = db.user.toUtf8();
    const QByteArray password = db.password.toUtf8();
    const QByteArray database = db.database.toUtf8();
    DBSETLUSER(login.get(), user.constData());
    DBSETLPWD(login.get(), password.constData());
    DBSETLAPP(login.get(), "Korvane");
    DBSETLCHARSET(login.get(), "UTF-8");
    if (!database.isEmpty())
        DBSETLDBNAME(login.get(), database.constData());
    // TDS 7.4 set here, so no freetds.conf entry is needed for the server.
    DBSETLVERSION(login.get(), DBVERSION_74);
    dbsetlogintime(db.loginTimeoutSeconds);

    const QByteArray server = (db.server + QLatin1Char(':') + QString::number(db.port)).toUtf8();
    std::unique_ptr<DBPROCESS, ProcessDeleter> proc(dbopen(login.get(), server.constData()));
    if (!proc)
        errors.fail("Unable to connect to the update database");

    dbsettime(db.queryTimeoutSeconds);
    if (dbcmd(proc.get(), kProductQuery) != SUCCEED || dbsqlexec(proc.get()) != SUCCEED)
        errors.fail("The update query failed");
    const RETCODE results = dbresults(proc.get());
    if (results == FAIL)
        errors.fail("The update query failed");

    ProductRow row;
    if (results == SUCCEED) {
        const STATUS status = dbnextrow(proc.get());
        if (status == FAIL)
            errors.fail("The update query failed");
        if (status == REG_ROW) {
            row.found = true;
            for (int column = 1, count = dbnumcols(proc.get()); column <= count; ++column)
                row.set(QString::fromUtf8(dbcolname(proc.get(), column)), columnText(proc.get(), column));
        }
    }
    dbcancel(proc.get());   // only the first row is read
    return row;
}
