// korvane-cli --browser-cookies and --cookies FILE: the window's cookie file, or one
// given, goes into the run's requests, and only a private file is used.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "LoopbackServer.h"

namespace {

// exitCode stays -1 when the process did not exit normally, for instance after being killed.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A single cookie line in the Netscape tab-separated layout: host, subdomain flag, path, secure
// flag, expiry 0, name sid and value secret-1. The value is searched for in the output to show it
// is never printed.
const QByteArray kCookieLine = "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tsecret-1\n";

} // namespace

class tst_cli_cookies : public QObject {
    Q_OBJECT

    LoopbackServer m_server;
    // Holds the data folder that XDG_DATA_HOME points to, the collect pictures folder and a
    // settings path that is never created.
    QTemporaryDir m_home;

    // The path where the cli must find the window's cookie file for --browser-cookies, under
    // XDG_DATA_HOME.
    QString cookieFile() const { return m_home.filePath(QStringLiteral("data/Korvane/cookies.txt")); }

    // Creates data/Korvane first, because a fresh home lacks it. Then it writes the header, a
    // blank line and the cookie line, and applies the mode. It returns false if the open or the
    // chmod fails.
    bool writeCookieFile(mode_t mode)
    {
        QDir().mkpath(QFileInfo(cookieFile()).absolutePath());
        QFile file(cookieFile());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        file.write("# Netscape HTTP Cookie File\n\n" + kCookieLine);
        file.close();
        return ::chmod(QFile::encodeName(cookieFile()).constData(), mode) == 0;
    }

    Run cli(const QStringList& args)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // XDG_DATA_HOME moves the cookie lookup into the temporary home, and KORVANE_CONFIG names
        // a file never written. LC_ALL fixes the locale so messages compare as written.
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("KORVANE_CONFIG"), m_home.filePath(QStringLiteral("absent.ini")));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"), args);
        // After 60 s the process is killed. A killed process does not exit normally, so cli()
        // reports -1.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // collect needs a market key and a save root inside the temporary home; static needs only the
    // page address.
    QStringList command(const QString& name) const
    {
        const QString page = m_server.url(QStringLiteral("/item.html"));
        if (name == QLatin1String("collect"))
            return {"collect", "taobao", "--quiet", "--save-root", m_home.filePath(QStringLiteral("pictures")), page};
        return {"static", "--quiet", page};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(QFile::exists(KORVANE_BIN_DIR "/korvane-cli"));
        m_server.serve(QStringLiteral("/item.html"), "<html><head><title>item</title></head><body></body></html>");
    }

    // Requests are cleared before each test so it counts only its own.
    void init() { m_server.clearRequests(); }

    // The cookie file by either option: the window's, or the same file named.
    QStringList cookieOption(const QString& option) const
    {
        if (option == QLatin1String("--cookies")) return {option, cookieFile()};
        return {option};
    }

    void cookieSentOnlyWhenAsked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("option");
        QTest::newRow("collect") << "collect" << "--browser-cookies";
        QTest::newRow("static") << "static" << "--browser-cookies";
        QTest::newRow("collect, a cookie file") << "collect" << "--cookies";
        QTest::newRow("static, a cookie file") << "static" << "--cookies";
    }
    void cookieSentOnlyWhenAsked()
    {
        QFETCH(QString, name);
        QFETCH(QString, option);
        // 0600 makes the file readable by its owner only, the mode this test expects to be
        // accepted.
        QVERIFY(writeCookieFile(0600));
        Run run = cli(command(name) + cookieOption(option));
        QVERIFY2(m_server.hits("/item.html") > 0, run.err.constData());
        // Every request must carry exactly sid=secret-1, not only the request for the page.
        for (const LoopbackServer::Request& request : m_server.requests())
            QCOMPARE(request.header("Cookie"), QByteArray("sid=secret-1"));
        QVERIFY(!run.out.contains("secret") && !run.err.contains("secret"));

        m_server.clearRequests();
        // The same file is still in place, but without the option it must be ignored and no Cookie
        // header sent.
        run = cli(command(name));
        QVERIFY2(m_server.hits("/item.html") > 0, run.err.constData());
        for (const LoopbackServer::Request& request : m_server.requests())
            QCOMPARE(request.header("Cookie"), QByteArray());
    }

    // Refused before any request, the file named with advice about it; the cookie never
    // shown. Only the window's own file is one its browser makes.
    void fileRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("mode");   // -1: no file
        QTest::addColumn<QString>("advice");
        const QString chmod = "make it private with chmod 600";
        QTest::newRow("collect, group-readable") << "collect" << "--browser-cookies" << 0640 << chmod;
        QTest::newRow("static, world-readable") << "static" << "--browser-cookies" << 0644 << chmod;
        QTest::newRow("static, missing") << "static" << "--browser-cookies" << -1
                                         << "sign in in the Korvane window's browser first";
        QTest::newRow("collect, a cookie file others read") << "collect" << "--cookies" << 0604 << chmod;
        QTest::newRow("static, a missing cookie file") << "static" << "--cookies" << -1 << "check its name";
    }
    void fileRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, option);
        QFETCH(int, mode);
        QFETCH(QString, advice);
        // Each row starts with no file; rows with mode -1 leave it that way.
        QFile::remove(cookieFile());
        if (mode >= 0) QVERIFY(writeCookieFile(mode_t(mode)));
        const Run run = cli(command(name) + cookieOption(option));
        // Status 1, not 2: the arguments parse, and it is the file that is refused.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(cookieFile().toUtf8()), run.err.constData());
        QVERIFY2(run.err.contains(advice.toUtf8()), run.err.constData());
        // A file named with --cookies belongs to the user, so the advice must not mention the
        // window.
        if (option == "--cookies") QVERIFY2(!run.err.contains("window"), run.err.constData());
        QVERIFY(!run.err.contains("secret"));
        // The refusal happens before any request reaches the server.
        QCOMPARE(m_server.requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_cli_cookies)
#include "tst_cli_cookies.moc"
