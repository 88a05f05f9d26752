// korvane-cli collect runs the same flow as the window: on every marketplace's fixture
// page it leaves the same tree as a run over a recording surface, and it answers with
// the exit status and streams a batch user relies on.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "BuildSettings.h"
#include "CodePage.h"
#include "MarketPages.h"

namespace {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Every file under `root` with its bytes, so text files are compared too.
QMap<QString, QByteArray> filesOf(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        files[QDir(root).relativeFilePath(file.fileName())] = file.readAll();
    }
    return files;
}

} // namespace

class tst_collect_cli : public QObject {
    Q_OBJECT

private:
    MarketServer m_server;
    QTemporaryDir m_configDir;
    QString m_config;

    CliResult cli(const QStringList& args, const QString& config = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KORVANE_CONFIG", config.isEmpty() ? m_config : config);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"), QStringList{"collect"} + args);
        if (!process.waitForFinished(60000)) return {};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(KORVANE_BIN_DIR "/korvane-cli"), "build korvane-cli first");
        setAnsiCodePage(936);
        BuildSettings settings;
        settings.gomeDescHost = m_server.host();
        BuildSettings::setCurrent(settings);
        m_config = m_configDir.filePath("korvane.ini");
        QFile ini(m_config);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[marketplaces]\ngome_desc_host=" + m_server.host().toUtf8() + "\n");
    }

    void sameTreeAsTheWindowFlow_data()
    {
        QTest::addColumn<QString>("market");
        QTest::addColumn<bool>("main");
        QTest::addColumn<bool>("desc");
        for (const FixtureProduct& product : fixtureProducts()) {
            const QByteArray name = product.market.toUtf8();
            QTest::newRow(name + " all boxes") << product.market << true << true;
        }
        QTest::newRow("taobao no main") << "taobao" << false << false;
        QTest::newRow("jd description only") << "jd" << false << true;
    }

    void sameTreeAsTheWindowFlow()
    {
        QFETCH(QString, market);
        QFETCH(bool, main);
        QFETCH(bool, desc);
        const QString address = serveProduct(m_server, fixtureProduct(market));

        QTemporaryDir flowDir;
        collectForReference(market, {address, address}, main, desc, flowDir.path() + "/");

        QTemporaryDir cliDir;
        const CliResult result = cli({market, "--save-root", cliDir.path() + "/", main ? "--main" : "--no-main",
                                      desc ? "--desc" : "--no-desc", address, address});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QCOMPARE(result.out, QString("采集完毕！\n"));
        QVERIFY(result.err.contains("product 2 of 2"));

        QVERIFY(!treeOf(flowDir.path()).isEmpty());
        QCOMPARE(treeOf(cliDir.path()), treeOf(flowDir.path()));
        QCOMPARE(filesOf(cliDir.path()), filesOf(flowDir.path()));
    }

    void addressesFromFile()
    {
        const QString address = serveProduct(m_server, fixtureProduct("vip"));
        QTemporaryDir dir;
        QFile list(dir.filePath("urls.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(address.toUtf8() + "\r\n");
        list.close();
        const CliResult result = cli({"vip", "--save-root", dir.filePath("out") + "/", "-i", list.fileName()});
        QCOMPARE(result.exitCode, 0);
        QVERIFY(QFile::exists(dir.filePath("out/唯品会 鞋/主图/0.jpg")));
    }

    // A save root typed without its trailing separator still holds the product folders.
    void saveRootWithoutSeparator()
    {
        const QString address = serveProduct(m_server, fixtureProduct("vip"));
        QTemporaryDir dir;
        const CliResult result = cli({"vip", "--save-root", dir.filePath("out"), address});
        QCOMPARE(result.exitCode, 0);
        QVERIFY(QFile::exists(dir.filePath("out/唯品会 鞋/主图/0.jpg")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"out"});
    }

    // A settings path that is a FIFO neither blocks nor goes unmentioned.
    void unusableSettingsWarnOnStderr()
    {
        const QString address = serveProduct(m_server, fixtureProduct("vip"));
        QTemporaryDir dir;
        const QString fifo = dir.filePath("korvane.ini");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const CliResult result = cli({"vip", "--save-root", dir.filePath("out"), address}, fifo);
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.err.contains(QString::fromUtf8("设置文件“%1”不是可读的普通文件").arg(fifo)), qPrintable(result.err));
    }

    void errorEndsTheRun()
    {
        const QString address = serveProduct(m_server, fixtureProduct("suning"));
        QTemporaryDir dir;
        const CliResult result = cli({"suning", "--save-root", dir.path() + "/", address,
                                      "http://" + m_server.host() + "/404/gone.html"});
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.out, QString());
        QVERIFY(result.err.contains("404"));
        QVERIFY(QFile::exists(dir.filePath("苏宁 电视/主图/0.jpg")));
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown marketplace") << QStringList{"ebay", "http://x/"};
        QTest::newRow("no address") << QStringList{"taobao"};
        QTest::newRow("unknown option") << QStringList{"taobao", "--fast", "http://x/"};
        QTest::newRow("save root without value") << QStringList{"taobao", "http://x/", "--save-root"};
        QTest::newRow("unreadable address file") << QStringList{"taobao", "-i", "/nonexistent/urls.txt"};
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        const CliResult result = cli(args);
        QCOMPARE(result.exitCode, 2);
        QVERIFY(result.err.contains("usage: korvane-cli"));
        QCOMPARE(result.out, QString());
    }
};

QTEST_GUILESS_MAIN(tst_collect_cli)
#include "tst_collect_cli.moc"
