// korvane-cli --browser-cookies: the window's cookie file goes into the run's requests,
// and only a private file is used.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "LoopbackServer.h"

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

const QByteArray kCookieLine = "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tsecret-1\n";

} // namespace

class tst_cli_cookies : public QObject {
    Q_OBJECT

    LoopbackServer m_server;
    QTemporaryDir m_home;

    QString cookieFile() const { return m_home.filePath(QStringLiteral("data/Korvane/cookies.txt")); }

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
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("KORVANE_CONFIG"), m_home.filePath(QStringLiteral("absent.ini")));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"), args);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }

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

    void init() { m_server.clearRequests(); }

    void cookieSentOnlyWhenAsked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("collect") << "collect";
        QTest::newRow("static") << "static";
    }
    void cookieSentOnlyWhenAsked()
    {
        QFETCH(QString, name);
        QVERIFY(writeCookieFile(0600));
        Run run = cli(command(name) << "--browser-cookies");
        QVERIFY2(m_server.hits("/item.html") > 0, run.err.constData());
        for (const LoopbackServer::Request& request : m_server.requests())
            QCOMPARE(request.header("Cookie"), QByteArray("sid=secret-1"));
        QVERIFY(!run.out.contains("secret") && !run.err.contains("secret"));

        m_server.clearRequests();
        run = cli(command(name));
        QVERIFY2(m_server.hits("/item.html") > 0, run.err.constData());
        for (const LoopbackServer::Request& request : m_server.requests())
            QCOMPARE(request.header("Cookie"), QByteArray());
    }

    // Refused before any request, the file named; the cookie never shown.
    void fileRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");   // -1: no file
        QTest::newRow("collect, group-readable") << "collect" << 0640;
        QTest::newRow("static, world-readable") << "static" << 0644;
        QTest::newRow("static, missing") << "static" << -1;
    }
    void fileRefused()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFile::remove(cookieFile());
        if (mode >= 0) QVERIFY(writeCookieFile(mode_t(mode)));
        const Run run = cli(command(name) << "--browser-cookies");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(cookieFile().toUtf8()), run.err.constData());
        QVERIFY(!run.err.contains("secret"));
        QCOMPARE(m_server.requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_cli_cookies)
#include "tst_cli_cookies.moc"
