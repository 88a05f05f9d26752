// korvane-cli collect on product pages of today's markup: each marketplace's page in its
// own style is collected from what it states, through the browser program where it needs
// its scripts; a page that names no picture fails with status 3; and the browser program
// is started only for a page that needs it.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "CurrentProducts.h"
#include "FileContents.h"
#include "MarketPages.h"
#include "ProgramRun.h"

namespace {

QJsonObject jsonOf(const ProgramRun& run) { return QJsonDocument::fromJson(run.out.toUtf8()).object(); }

} // namespace

class tst_collect_current : public QObject {
    Q_OBJECT

private:
    MarketServer m_server;
    QTemporaryDir m_configDir;
    QString m_config;

    ProgramRun collect(const QStringList& args, const QString& program = QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"))
    {
        ProgramOptions options;
        options.environment.insert("KORVANE_CONFIG", m_config);
        options.timeoutMs = 120000;
        return runProgram(program, QStringList{"collect"} + args, options);
    }

    QString fill(QString text) const { return text.replace(QLatin1String("{H}"), m_server.host()); }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(KORVANE_BIN_DIR "/korvane-page"), "build korvane-page first");
        m_config = marketSettingsFile(m_configDir, m_server);
        QVERIFY(QFile::exists(m_config));
    }

    // Every marketplace has its page of today's markup, as it has its old one.
    void everyMarketplaceHasACurrentPage()
    {
        QStringList markets, current;
        for (const MarketRules& rules : allMarketRules()) markets << rules.key;
        for (const CurrentProduct& product : currentProducts::all()) current << product.market;
        markets.sort();
        current.sort();
        QCOMPARE(current, markets);
    }

    void currentPages_data()
    {
        QTest::addColumn<QString>("market");
        for (const CurrentProduct& product : currentProducts::all())
            QTest::addRow("%s: %s", qPrintable(product.market), qPrintable(product.style)) << product.market;
    }

    void currentPages()
    {
        QFETCH(QString, market);
        const CurrentProduct product = currentProduct(market);
        const QString address = serveCurrentProduct(m_server, product);
        QTemporaryDir dir;
        const ProgramRun run = collect({market, "--desc", "--json", "--save-root", dir.path() + "/", address});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));

        QStringList expected{product.folder + "/"};
        for (const QString& file : product.files) expected << product.folder + "/" + file;
        expected.sort();
        QCOMPARE(treeOf(dir.path()), expected);
        if (!product.txt.isNull())
            QCOMPARE(readFile(dir.filePath(product.folder + "/[源描述].txt")), gbk(fill(product.txt)));
        const QJsonObject json = jsonOf(run);
        const QJsonObject first = json.value("products").toArray().first().toObject();
        QCOMPARE(first.value("foundBy").toString(), QString("page_data"));
        QCOMPARE(first.value("folder").toString(), dir.path() + "/" + product.folder);
        QCOMPARE(json.value("noPictures").toInt(), 0);
    }

    // A page that opened but names no picture: its line on stderr with its reason, the
    // closing line, nothing made for it, the next product collected, and status 3.
    void pageWithoutPictures()
    {
        const QString gone = serveProductWithoutPictures(m_server);
        const FixtureProduct old = fixtureProduct("taobao");
        const QString good = serveProduct(m_server, old);
        QTemporaryDir dir;
        const ProgramRun run = collect({"taobao", "--desc", "--json", "--save-root", dir.path() + "/", gone, good});
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.contains("其中 1 个网页上没有找到商品图片\n"), qPrintable(run.err));
        QVERIFY2(run.err.contains("failed: " + gone + ": 网页上没有找到商品图片（网页格式可能已改变，可用网页动态采集）\n"),
                 qPrintable(run.err));
        const QJsonObject json = jsonOf(run);
        QCOMPARE(json.value("noPictures").toInt(), 1);
        const QJsonArray products = json.value("products").toArray();
        const QJsonObject failed = products.at(0).toObject();
        QCOMPARE(failed.value("folder").toString(), QString());
        QVERIFY(!failed.contains("foundBy"));
        const QJsonObject page = failed.value("pages").toArray().first().toObject();
        QCOMPARE(page.value("error").toString(), QString("no_pictures"));
        QCOMPARE(page.value("page").toString(), QString("product"));
        QCOMPARE(products.at(1).toObject().value("foundBy").toString(), QString("rules"));
        QStringList tree = treeOf(dir.path());
        QCOMPARE(tree.filter(QRegularExpression("^(?!" + old.folder + "/)")), QStringList{});
    }

    // korvane-cli alone, without korvane-page beside it: old pages and pages that state
    // their pictures in the fetched text are collected as ever, so nothing started the
    // browser; a page built by script says the browser could not be started and fails.
    void browserStartedOnlyForPagesThatNeedIt()
    {
        QTemporaryDir alone;
        const QString program = alone.filePath("korvane-cli");
        QVERIFY(QFile::copy(KORVANE_BIN_DIR "/korvane-cli", program));
        const QString old = serveProduct(m_server, fixtureProduct("tmall"));
        const CurrentProduct stated = currentProduct("jd");
        const QString statedAddress = serveCurrentProduct(m_server, stated);

        QTemporaryDir dir;
        ProgramRun run = collect({"tmall", "--desc", "--save-root", dir.path() + "/", old}, program);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        run = collect({"jd", "--save-root", dir.path() + "/", statedAddress}, program);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(QFile::exists(dir.filePath(stated.folder + "/主图/1.png")));

        const QString scripted = serveCurrentProduct(m_server, currentProduct("vip"));
        run = collect({"vip", "--save-root", dir.path() + "/", scripted}, program);
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.contains("无法启动浏览器：找不到 korvane-page"), qPrintable(run.err));
        QVERIFY2(run.err.contains("failed: " + scripted + ": 网页上没有找到商品图片"), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(tst_collect_current)
#include "tst_collect_current.moc"
