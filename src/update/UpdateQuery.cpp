#include "update/UpdateQuery.h"

#include <algorithm>

#include <sybfront.h>
#include <sybdb.h>

#include <QStringList>
#include <memory>

#include "text/Errors.h"
#include "text/MaskValues.h"
#include "update/ClientConfig.h"

namespace {

// The product's key in the table; a constant, never built from anything typed.
constexpr const char* kProductQuery = "SELECT * FROM banben WHERE softname = 'Korvane'";

// Said when the connection ended before any login while TLS was asked for: db-lib says no
// more than "connection failed" then, for a server without TLS as for a certificate that
// failed its checks.
const QString kNoProtectedConnection = QStringLiteral(
    "未能与更新数据库建立加密连接：服务器不提供 TLS 加密，或者它的证书不可信、不属于该服务器。登录信息没有发出。");

// What db-lib reported while a query ran: its texts, the client's error numbers and
// whether the server said anything.
struct Reports {
    QStringList texts;
    QList<int> clientErrors;
    bool fromServer = false;

    void collect(const QString& text)
    {
        if (!text.isEmpty() && !texts.contains(text))
            texts.append(text);
    }
};

// db-lib reports through process-wide handlers; while a query runs they collect here
// instead of printing.
Reports* g_reports = nullptr;

int onClientError(DBPROCESS*, int, int dberr, int oserr, char* dberrstr, char* oserrstr)
{
    if (!g_reports || dberr == SYBESMSG)   // "check messages from the server": collected already
        return INT_CANCEL;
    QString text = QString::fromUtf8(dberrstr ? dberrstr : "");
    if (oserr != DBNOERR && oserr != 0 && oserrstr && *oserrstr)
        text += QStringLiteral(" (") + QString::fromUtf8(oserrstr) + QLatin1Char(')');
    g_reports->collect(text);
    g_reports->clientErrors.append(dberr);
    return INT_CANCEL;
}

int onServerMessage(DBPROCESS*, DBINT, int, int severity, char* msgtext, char*, char*, int)
{
    if (!g_reports || severity <= 10)   // lower severities are informational ("Changed database context")
        return 0;
    g_reports->collect(QString::fromUtf8(msgtext ? msgtext : ""));
    g_reports->fromServer = true;
    return 0;
}

struct Collecting {
    const UpdateDatabase& db;
    Reports reports;
    explicit Collecting(const UpdateDatabase& database) : db(database) { g_reports = &reports; }
    ~Collecting() { g_reports = nullptr; }
    [[noreturn]] void fail(const char* fallback) const
    {
        const QString text = reports.texts.isEmpty() ? QString::fromUtf8(fallback) : reports.texts.join(QLatin1Char('\n'));
        // The connection's values are build settings that are never shown, but the
        // client's texts name the server and the server's name the login.
        throw ClientError(maskValues(text, {db.password, db.server, db.user, db.database}));
    }
    // A connection that reached the server and ended there, nothing else said.
    bool endedBeforeLogin() const { return !reports.fromServer && reports.clientErrors == QList<int>{SYBEFCON}; }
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

constexpr SettingChoice<UpdateTls> kTlsNames[] = {
    {u"required", UpdateTls::Required}, {u"try", UpdateTls::Try}, {u"none", UpdateTls::None}};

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
            choiceKey(QStringLiteral("tls"), &S::tls, kTlsNames, SettingsWarning::Problem::NotTlsMode,
                      QStringLiteral(
                          "How the login is protected:\n"
                          "  required  TLS, or no login: the server's certificate must lead to a CA of the\n"
                          "            system or of [network] ca_file and name the server; a server\n"
                          "            without TLS, or with another certificate, gets no login (the default)\n"
                          "  try       TLS where the server offers it, checked as above; otherwise the\n"
                          "            login goes in clear: only for a server on a trusted network\n"
                          "  none      nothing checked: the login goes in clear unless the server\n"
                          "            insists on TLS, and then any certificate is taken (a local test server)")),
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

    // The server, and how the login is protected, come from a file of our own alone.
    const ClientConfig config(db);
    QByteArray configPath = config.path();
    dbsetifile(configPath.data());
    std::unique_ptr<DBPROCESS, ProcessDeleter> proc(dbopen(login.get(), ClientConfig::kServerName));
    if (!proc && db.tls != UpdateTls::None && errors.endedBeforeLogin())
        throw ClientError(kNoProtectedConnection);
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
