// korvane-cli collect runs the same flow as the window: on every marketplace's fixture
// page it leaves the same tree as a run over a recording surface, and it answers with
// the exit status and streams a batch user relies on.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "BuildSettings.h"
#include "MarketPages.h"
#include "MarketRules.h"
#include "ProgramRun.h"

#include <csignal>

namespace {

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

    ProgramRun cli(const QStringList& args, const QString& config = {})
    {
        ProgramOptions options;
        options.environment.insert("KORVANE_CONFIG", config.isEmpty() ? m_config : config);
        return runProgram(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"), QStringList{"collect"} + args, options);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(KORVANE_BIN_DIR "/korvane-cli"), "build korvane-cli first");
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
        for (const MarketRules& rules : allMarketRules())
            QTest::addRow("%s all boxes", qPrintable(rules.key)) << rules.key << true << true;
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
        collectForReference(market, marketSettings(m_server), {address, address}, main, desc, flowDir.path() + "/");

        QTemporaryDir cliDir;
        const ProgramRun result = cli({market, "--save-root", cliDir.path() + "/", main ? "--main" : "--no-main",
                                      desc ? "--desc" : "--no-desc", address, address});
        // Pictures that cannot be fetched are reported, and the exit status says so.
        const FixtureProduct product = fixtureProduct(market);
        QVERIFY2(result.exitCode == (product.unfetchable ? 3 : 0), qPrintable(result.err));
        QCOMPARE(result.out, closingMessage(product, 2) + "\n");
        QVERIFY(result.err.contains("product 2 of 2"));
        QCOMPARE(result.err.count("failed: "), 2 * product.unfetchable);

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
        const ProgramRun result = cli({"vip", "--save-root", dir.filePath("out") + "/", "-i", list.fileName()});
        QCOMPARE(result.exitCode, 0);
        QVERIFY(QFile::exists(dir.filePath("out/唯品会 鞋/主图/0.jpg")));
    }

    // --quiet drops the progress lines only; of two opposite boxes the later one counts.
    void quietAndTheLaterBox()
    {
        const QString address = serveProduct(m_server, fixtureProduct("vip"));
        QTemporaryDir dir;
        const ProgramRun result = cli({"vip", "--quiet", "--no-main", "--main", "--desc", "--no-desc",
                                      "--save-root", dir.path() + "/", address});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err, QString());
        QCOMPARE(result.out, QString("采集完毕！\n"));
        QVERIFY(QFile::exists(dir.filePath("唯品会 鞋/主图/0.jpg")));
        QVERIFY(!QFileInfo::exists(dir.filePath("唯品会 鞋/描述")));
    }

    // A save root typed without its trailing separator still holds the product folders.
    void saveRootWithoutSeparator()
    {
        const QString address = serveProduct(m_server, fixtureProduct("vip"));
        QTemporaryDir dir;
        const ProgramRun result = cli({"vip", "--save-root", dir.filePath("out"), address});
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
        const ProgramRun result = cli({"vip", "--save-root", dir.filePath("out"), address}, fifo);
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.err.contains(QString::fromUtf8("设置文件“%1”不是可读的普通文件").arg(fifo)), qPrintable(result.err));
    }

    void errorEndsTheRun()
    {
        const QString address = serveProduct(m_server, fixtureProduct("suning"));
        QTemporaryDir dir;
        const ProgramRun result = cli({"suning", "--save-root", dir.path() + "/", address,
                                      "http://" + m_server.host() + "/404/gone.html"});
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.out, QString());
        QVERIFY(result.err.contains("404"));
        QVERIFY(QFile::exists(dir.filePath("苏宁 电视/主图/0.jpg")));
    }

    // --json: the run's outcome on stdout, product by product, the failed picture named.
    void jsonSummary()
    {
        m_server.setUtf8Page("/item/json.html",
                             "<html><head><meta charset=\"utf-8\"><title>两张</title></head><body>"
                             "<div class=\"imgzoom-thumb-main\"><ul><li><img src2=\"http://" + m_server.host()
                                 + "/p/j1_800x800.jpg\"></li><li><img src2=\"http://" + m_server.host()
                                 + "/404/j2_800x800.jpg\"></li></ul></div></body></html>");
        const QString address = "http://" + m_server.host() + "/item/json.html";
        QTemporaryDir dir;
        const ProgramRun result = cli({"suning", "--json", "--parallel", "2", "--save-root", dir.path() + "/", address});
        QCOMPARE(result.exitCode, 3);
        QVERIFY2(result.err.contains("采集完毕！\n其中 1 张图片下载失败\n"), qPrintable(result.err));
        const QJsonObject summary = QJsonDocument::fromJson(result.out.toUtf8()).object();
        QCOMPARE(summary.value("saved").toInt(), 1);
        QCOMPARE(summary.value("failed").toInt(), 1);
        const QJsonObject product = summary.value("products").toArray().at(0).toObject();
        QCOMPARE(product.value("address").toString(), address);
        QCOMPARE(product.value("folder").toString(), dir.path() + "/两张");
        const QJsonObject failed = product.value("failed").toArray().at(0).toObject();
        QCOMPARE(failed.value("address").toString(), "http://" + m_server.host() + "/404/j2_800x800.jpg");
        QCOMPARE(failed.value("reason").toString(), QString("HTTP 404 Not Found"));
    }

    // --json names each failure by a stable word beside its reason, with the HTTP status
    // where an answer came; pages apart from pictures. A product page answering 404 is
    // no product: no folder is made for it.
    void jsonFailureWords()
    {
        QString html = "<title>词</title><ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\"><img src=\"//{H}/p/w1.jpg\">"
                       "<img src=\"//{H}/404/w2.jpg\"></ul><dl class=\"tb-prop tm-sale-prop tm-clear tm-img-prop \">"
                       "url(//{H}/p/wc.jpg)</dl>";
        m_server.setGbkPage("/item/words.html", html.replace("{H}", m_server.host()));
        const QString page = "http://" + m_server.host() + "/item/words.html";
        m_server.set("/gone.html", "<title>404 页面不存在</title>", "text/html; charset=utf-8", 404);
        const QString missing = "http://" + m_server.host() + "/gone.html";
        const QString refused = "http://127.0.0.1:1/item.html";
        QTemporaryDir dir;
        const ProgramRun result = cli({"tmall", "--json", "--save-root", dir.path() + "/", page, missing, refused});
        QCOMPARE(result.exitCode, 3);
        QVERIFY2(result.err.contains("采集完毕！\n其中 1 张图片下载失败\n其中 2 个网页无法打开\n"), qPrintable(result.err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"词"});

        const QJsonObject summary = QJsonDocument::fromJson(result.out.toUtf8()).object();
        QCOMPARE(summary.value("saved").toInt(), 2);
        QCOMPARE(summary.value("failed").toInt(), 1);
        QCOMPARE(summary.value("pagesFailed").toInt(), 2);
        const QJsonArray products = summary.value("products").toArray();
        QCOMPARE(products.size(), 3);
        QCOMPARE(products.at(0)["failed"].toArray(),
                 (QJsonArray{QJsonObject{{"address", "http://" + m_server.host() + "/404/w2.jpg"},
                                         {"reason", "HTTP 404 Not Found"}, {"error", "http_404"}, {"status", 404}}}));
        QCOMPARE(products.at(0)["pages"].toArray(), QJsonArray{});
        QCOMPARE(products.at(1)["folder"].toString(), QString());
        QCOMPARE(products.at(1)["pages"].toArray(),
                 (QJsonArray{QJsonObject{{"address", missing}, {"reason", "无法打开网页（HTTP 404 Not Found）"},
                                         {"error", "http_404"}, {"status", 404}, {"page", "product"}}}));
        QCOMPARE(products.at(2)["pages"].toArray(),
                 (QJsonArray{QJsonObject{{"address", refused}, {"reason", "无法打开网页（无法连接服务器）"},
                                         {"error", "refused"}, {"page", "product"}}}));
    }

    // SIGINT ends the run within moments: exit status 130, every file left is whole and
    // no temporary file stays.
    void stopsOnSigint()
    {
        QString html = "<html><head><meta charset=\"utf-8\"><title>慢</title></head><body>"
                       "<div class=\"imgzoom-thumb-main\"><ul>";
        for (int i = 0; i < 60; ++i)
            html += QString("<li><img src2=\"http://%1/p/slow%2_800x800.jpg\"></li>").arg(m_server.host()).arg(i);
        m_server.setUtf8Page("/item/slow.html", html + "</ul></div></body></html>");
        m_server.setLatency(100);
        QTemporaryDir dir;
        QProcess process;
        QProcessEnvironment env = englishEnvironment();
        env.insert("KORVANE_CONFIG", m_config);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"),
                      {"collect", "suning", "--save-root", dir.path() + "/", "http://" + m_server.host() + "/item/slow.html"});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath("慢/主图/0.jpg")), 10000);
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(2000));
        m_server.setLatency(0);
        QCOMPARE(process.exitCode(), 130);
        QVERIFY(process.readAllStandardError().contains("已停止采集"));
        const QStringList tree = treeOf(dir.path());
        QVERIFY2(tree.filter(".korvane-download").isEmpty(), qPrintable(tree.join(" | ")));
        QVERIFY2(tree.filter("damaged").isEmpty(), qPrintable(tree.join(" | ")));
        QVERIFY(tree.size() < 60);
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
        const ProgramRun result = cli(args);
        QCOMPARE(result.exitCode, 2);
        QVERIFY(result.err.endsWith("Try 'korvane-cli collect --help' for more information.\n"));
        QCOMPARE(result.out, QString());
    }
};

QTEST_GUILESS_MAIN(tst_collect_cli)
#include "tst_collect_cli.moc"
