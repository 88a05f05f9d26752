// The command line's overrides of the settings' [network], and --config, as a loopback
// server sees them: the agent each request sends, how often a failing picture is asked
// for, how long a silent server is waited for, how fast a picture is received.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "LoopbackServer.h"
#include "PictureFixtures.h"
#include "ProgramRun.h"

namespace {

const QString kCli = QStringLiteral(KORVANE_BIN_DIR "/korvane-cli");

} // namespace

class TestCliNetwork : public QObject {
    Q_OBJECT

    LoopbackServer m_server;
    QTemporaryDir m_dir;
    int m_saves = 0;
    QString m_saved;   // the file the last save() saves

    // A settings file holding `ini`.
    QString settings(const QString& name, const QByteArray& ini)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(ini);
        return path;
    }

    // korvane-cli with $KORVANE_CONFIG set to `environmentIni`; `save` reads `rows`.
    ProgramRun cli(const QStringList& args, const QByteArray& environmentIni = {}, const QByteArray& rows = {})
    {
        ProgramOptions options;
        options.environment.insert("KORVANE_CONFIG", settings("environment.ini", environmentIni));
        options.input = rows;
        return runProgram(kCli, args, options);
    }

    // `save` of one picture into a fresh folder.
    ProgramRun save(const QString& path, const QStringList& extra, const QByteArray& environmentIni = {})
    {
        const QString root = m_dir.filePath(QStringLiteral("pictures%1").arg(++m_saves));
        m_saved = root + "/f/NO.1.jpg";
        return cli(QStringList{"save", "--folder", "f", "--save-root", root} + extra, environmentIni,
                   "NO.1\t" + m_server.url(path).toUtf8() + "\n");
    }


private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_server.serve("/a.jpg", pictureWith("picture"), "image/jpeg");
        m_server.serve("/page.html", "<html><head><title>t</title></head><body><img src=\"a.jpg\"></body></html>");
        // A product page whose markers the JD rules know (a page without is no product).
        m_server.serve("/jd.html", "<html><head><title>t</title></head><body><div class=\"spec-items\">"
                                   "<img src='//127.0.0.1:" + QByteArray::number(m_server.port()) + "/a.jpg'></div></body></html>");
        LoopbackServer::Answer busy;
        busy.status = 503;
        m_server.answer("/busy.jpg", busy);
        LoopbackServer::Answer silent;
        silent.contentType = "image/jpeg";
        silent.body = pictureWith("late");
        silent.delayMs = 4000;
        m_server.answer("/silent.jpg", silent);
        m_server.serve("/big.jpg", pictureOfSize(16 << 20), "image/jpeg");
    }

    void init() { m_server.clearRequests(); }

    // Every request's User-Agent: its own (the helpers' strings) unless [network]
    // user_agent or --user-agent says otherwise; --config stands for $KORVANE_CONFIG.
    void userAgent_data()
    {
        QTest::addColumn<QStringList>("args");          // %1: the page, %2: a product page; "CONFIG": a settings file
        QTest::addColumn<QByteArray>("environmentIni");
        QTest::addColumn<QByteArray>("configIni");      // what --config names
        QTest::addColumn<QByteArray>("agent");
        const QByteArray fromEnvironment = "[network]\nuser_agent=Environment/1.0\n";
        const QByteArray fromConfig = "[network]\nuser_agent=Config/2.0\n";
        QTest::newRow("save: the picture's own") << QStringList{"save"} << QByteArray() << QByteArray()
                                                 << QByteArray("Mozilla/5.0");
        QTest::newRow("static: the page text's own") << QStringList{"static", "%1"} << QByteArray() << QByteArray()
                                                     << QByteArray("Internet Explorer 6.0");
        QTest::newRow("save: the settings'") << QStringList{"save"} << fromEnvironment << QByteArray()
                                             << QByteArray("Environment/1.0");
        QTest::newRow("static: --config over $KORVANE_CONFIG")
            << QStringList{"static", "--config", "CONFIG", "%1"} << fromEnvironment << fromConfig
            << QByteArray("Config/2.0");
        QTest::newRow("save: --user-agent over the settings")
            << QStringList{"save", "--user-agent", "Option/3.0 (X11)"} << fromEnvironment << QByteArray()
            << QByteArray("Option/3.0 (X11)");
        QTest::newRow("collect: --user-agent") << QStringList{"collect", "jd", "--user-agent", "Option/4.0", "%2"}
                                               << QByteArray() << QByteArray() << QByteArray("Option/4.0");
    }
    void userAgent()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, environmentIni);
        QFETCH(QByteArray, configIni);
        QFETCH(QByteArray, agent);
        args.replaceInStrings("%1", m_server.url("/page.html"));
        args.replaceInStrings("%2", m_server.url("/jd.html"));
        args.replaceInStrings("CONFIG", settings("config.ini", configIni));
        const bool saving = args.first() == "save";
        if (args.first() == "collect") args << "--save-root" << m_dir.filePath("products");
        const ProgramRun run = saving ? save("/a.jpg", args.mid(1), environmentIni) : cli(args, environmentIni);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(!m_server.requests().isEmpty());
        for (const LoopbackServer::Request& request : m_server.requests())
            QCOMPARE(request.userAgent, agent);
    }

    // A picture the server keeps refusing with 503 is asked for once, then again as
    // often as the settings or --retries say.
    void retriesCounted_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("requests");
        QTest::newRow("the settings' 1") << QStringList{} << 2;
        QTest::newRow("--retries 0") << QStringList{"--retries", "0"} << 1;
        QTest::newRow("--retries 3") << QStringList{"--retries", "3"} << 4;
    }
    void retriesCounted()
    {
        QFETCH(QStringList, args);
        QFETCH(int, requests);
        const ProgramRun run = save("/busy.jpg", args, "[network]\nretries=1\nretry_delay_ms=0\n");
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(m_server.hits("/busy.jpg"), requests);
    }

    // --timeout: a server that sends nothing is given up on after that many seconds.
    void timeoutEndsASilentTransfer()
    {
        QElapsedTimer clock;
        clock.start();
        const ProgramRun run = save("/silent.jpg", {"--timeout", "1", "--retries", "0"});
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(clock.elapsed() < 3500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!QFile::exists(m_saved));
    }

    // --limit-rate 4m: 16 MiB take four seconds, and arrive whole. libcurl averages the
    // rate over seconds, as curl does, so the first of them may come faster.
    void limitRateMeasured()
    {
        QElapsedTimer clock;
        clock.start();
        const ProgramRun run = save("/big.jpg", {"--limit-rate", "4m"});
        const qint64 ms = clock.elapsed();
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(QFileInfo(m_saved).size(), 16 << 20);
        QVERIFY2(ms >= 1500, qPrintable(QString::number(ms)));
    }

    void byteRates_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("accepted");
        for (const char* good : {"1", "500k", "1.5M", "2g"}) QTest::newRow(good) << good << true;
        for (const char* bad : {"0", "0.1", "k", "5x", "-1k", "1 k"}) QTest::newRow(bad) << bad << false;
    }
    void byteRates()
    {
        QFETCH(QString, rate);
        QFETCH(bool, accepted);
        const ProgramRun run = cli({"static", "--limit-rate", rate, m_server.url("/page.html")});
        QCOMPARE(run.exitCode, accepted ? 0 : 2);
    }
};

QTEST_GUILESS_MAIN(TestCliNetwork)
#include "tst_cli_network.moc"
