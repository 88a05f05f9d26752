// Product pages whose markers the rules no longer find: collected from what they state
// (JSON-LD, og:image), rendered first where they need their scripts, and a failure of
// their address, never an empty folder, where they state no picture either. Pages the
// rules know never reach the browser.
#include <QTemporaryDir>
#include <QtTest>

#include "FileContents.h"
#include "MarketPages.h"
#include "ScriptedRenderer.h"
#include "run/Manifest.h"

namespace {

QString ld(const QString& json) { return "<script type=\"application/ld+json\">" + json + "</script>"; }

// A page of today's markup: none of the markers of any rule set.
QString currentPage(const QString& title, const QString& head, const QString& body = {})
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title>" + head + "</head><body>"
           + body + "</body></html>";
}

// The standard table with this machine's picture server standing in for Alibaba's CDN.
const OriginalRules& loopbackOriginals()
{
    static const OriginalRules rules = OriginalRules::standard().withHostAlias("127.0.0.1", "alicdn.com");
    return rules;
}

} // namespace

// The slots are defined below the class: moc misreads some raw strings inside a class body.
class tst_statedpages : public QObject {
    Q_OBJECT

private:
    MarketServer m_server;

    QString fill(QString text) const { return text.replace(QLatin1String("{H}"), m_server.host()); }
    QString address(const QString& path) const { return "http://" + m_server.host() + path; }

    CollectionRequest request(const QString& market, const QStringList& paths, const QTemporaryDir& dir,
                              PageRenderer* renderer)
    {
        CollectionRequest r = collectionRequest(market, {}, dir.path() + "/");
        for (const QString& path : paths) r.lines << address(path);
        r.renderer = renderer;
        r.originals = &loopbackOriginals();
        r.marketplaces = marketSettings(m_server);
        return r;
    }

private slots:
    // Each way a page states its pictures, through a rule set's stages: the main pictures
    // (thumbnails as their originals), the variants' as colour pictures where the rules
    // have that stage, the product's name as its folder.
    void statedPictures_data();
    void statedPictures();

    // With the description box, the browser shows the page and its other pictures are the
    // description's, in page order: not the main or colour pictures again, none below the
    // pixel floors, each bytes once; the description text goes to "[源描述].txt".
    void descriptionFromTheRenderedPage();

    // Taobao's size test holds for the pictures a page states as for those its markers cut.
    void sizeTestOnStatedPictures();

    // A page that opened but names no picture, by rules or by what it states, is a failure
    // of that address: nothing made for it (no folder, no text file, even with the
    // description box), a closing line of its own, and the batch goes on. So is a page
    // built by script without a browser to show it, or that the browser could not show (it
    // says why).
    void noPictureIsAFailure_data();
    void noPictureIsAFailure();

    // Pages the rules know are collected as ever: none reaches the browser, whatever the
    // boxes say.
    void pagesTheRulesKnowNeverReachTheBrowser();

    // Pages needing the browser are all on their way there before the first is committed;
    // a stop while they are cancels what is still being shown, and nothing is made for them.
    void stopWhileTheBrowserShowsPages();
};

void tst_statedpages::statedPictures_data()
{
    QTest::addColumn<QString>("market");
    QTest::addColumn<QString>("page");       // served as UTF-8, as it says
    QTest::addColumn<QString>("rendered");   // what the browser shows; empty: it is not asked
    QTest::addColumn<QStringList>("tree");

    QTest::newRow("JSON-LD list, thumbnails to originals, no browser")
        << "tmall"
        << currentPage("天猫商品", ld(R"({"@type":"Product","name":"Lamp / 台灯","image":[
               "//{H}/p/a.jpg_400x400.jpg","http://{H}/p/b.png_60x60q90.jpg_.webp","//{H}/p/a.jpg"]})"))
        << ""
        << QStringList{"Lamp - 台灯/", "Lamp - 台灯/主图/", "Lamp - 台灯/主图/0.jpg=/p/a.jpg",
                       "Lamp - 台灯/主图/1.png=/p/b.png", "Lamp - 台灯/颜色图/"};
    QTest::newRow("ProductGroup: variants are colour pictures")
        << "dangdang"
        << currentPage("当当", ld(R"([{"@type":"ProductGroup","name":"Shirt","image":"http://{H}/p/s.jpg",
               "hasVariant":[{"@type":"Product","image":["http://{H}/p/red.jpg","http://{H}/p/red2.jpg"]},
                             {"@type":"Product","image":{"@type":"ImageObject","contentUrl":"http://{H}/p/blue.gif"}}]}])"))
        << ""
        << QStringList{"Shirt/", "Shirt/主图/", "Shirt/主图/0.jpg=/p/s.jpg", "Shirt/颜色图/",
                       "Shirt/颜色图/0.jpg=/p/red.jpg", "Shirt/颜色图/1.gif=/p/blue.gif"};
    QTest::newRow("variants are not collected without a colour stage")
        << "jd"
        << currentPage("京东", ld(R"({"@type":"ProductGroup","name":"Phone","image":"http://{H}/p/ph.jpg",
               "hasVariant":[{"@type":"Product","image":"http://{H}/p/black.jpg"}]})"))
        << "" << QStringList{"Phone/", "Phone/主图/", "Phone/主图/0.jpg=/p/ph.jpg"};
    QTest::newRow("a description address alone is no picture of the rules")
        << "jd"
        << currentPage("京东", "<script>var cfg={desc:'//{H}/desc/1.js'};</script>"
                                   + ld(R"({"@type":"Product","name":"Speaker","image":"http://{H}/p/sp.jpg"})"))
        << "" << QStringList{"Speaker/", "Speaker/主图/", "Speaker/主图/0.jpg=/p/sp.jpg"};
    QTest::newRow("og:image only: the page's title names the folder")
        << "suning"
        << currentPage("苏宁 冰箱", R"(<meta content="http://{H}/p/o1.jpg" property="og:image">
                       <META PROPERTY='og:image' CONTENT='/p/o2.jpg'>)")
        << "" << QStringList{"苏宁 冰箱/", "苏宁 冰箱/主图/", "苏宁 冰箱/主图/0.jpg=/p/o1.jpg", "苏宁 冰箱/主图/1.jpg=/p/o2.jpg"};
    QTest::newRow("built by script: what the browser shows")
        << "vip"
        << currentPage("loading", R"(<script src="/app.js"></script>)", R"(<div id="app"></div>)")
        << currentPage("唯品会", ld(R"({"@context":"https://schema.org","@graph":[{"@type":"WebPage"},
               {"@type":"Product","name":"Coat","image":[{"@type":"ImageObject","url":"http://{H}/p/coat.jpg"}]}]})"))
        << QStringList{"Coat/", "Coat/主图/", "Coat/主图/0.jpg=/p/coat.jpg"};
}

void tst_statedpages::statedPictures()
{
    QFETCH(QString, market);
    QFETCH(QString, page);
    QFETCH(QString, rendered);
    QFETCH(QStringList, tree);
    const QString path = "/stated/" + QString(QTest::currentDataTag()).replace(' ', '-') + ".html";
    m_server.setUtf8Page(path, fill(page));
    ScriptedRenderer browser;
    if (!rendered.isEmpty()) browser.pages.insert(address(path), RenderedPage{{}, fill(rendered), {}, {}});
    QTemporaryDir dir;
    CollectionRecording shown;
    const RunOutcome outcome = collectRecorded(request(market, {path}, dir, &browser), shown);

    QCOMPARE(treeOf(dir.path()), tree);
    QCOMPARE(browser.asked, rendered.isEmpty() ? QStringList{} : QStringList{address(path)});
    QCOMPARE(shown.messages, QStringList{"采集完毕！"});
    QCOMPARE(outcome.products().first().foundBy, QString("page_data"));
    QCOMPARE(Manifest::read(dir.filePath(tree.first())).address, address(path));
}

void tst_statedpages::descriptionFromTheRenderedPage()
{
    m_server.set("/px/big.png", pictureBytes("PNG", QSize(800, 600)), "image/png");
    m_server.set("/px/same.png", pictureBytes("PNG", QSize(800, 600)), "image/png");
    m_server.set("/px/narrow.png", pictureBytes("PNG", QSize(100, 600)), "image/png");
    m_server.set("/px/icon.gif", pictureBytes("GIF", QSize(16, 16)), "image/gif");
    m_server.set("/px/tall.jpg", pictureBytes("JPEG", QSize(750, 2000)), "image/jpeg");
    const QString page = currentPage("Yhd", ld(R"({"@type":"Product","name":"Kettle","description":"Steel.\nTwo litres.",
                                                     "image":"http://{H}/p/k.jpg"})"));
    m_server.setUtf8Page("/yhd/kettle.html", fill(page));
    ScriptedRenderer browser;
    browser.pages.insert(address("/yhd/kettle.html"),
                         RenderedPage{{}, fill(page),
                                      {address("/p/k.jpg"), address("/px/big.png"), address("/px/icon.gif"),
                                       address("/px/narrow.png"), address("/px/same.png"), address("/px/tall.jpg")},
                                      {}});
    QTemporaryDir dir;
    CollectionRequest r = request("yhd", {"/yhd/kettle.html"}, dir, &browser);
    r.descBox = true;
    r.minWidth = "200";
    CollectionRecording shown;
    const RunOutcome outcome = collectRecorded(r, shown);

    QCOMPARE(treeOf(dir.path()), (QStringList{"Kettle/", "Kettle/[源描述].txt", "Kettle/主图/",
                                              "Kettle/主图/0.jpg=/p/k.jpg", "Kettle/描述/", "Kettle/描述/0.png",
                                              "Kettle/描述/4.jpg", "Kettle/颜色图/"}));
    QCOMPARE(readFile(dir.filePath("Kettle/描述/0.png")), pictureBytes("PNG", QSize(800, 600)));
    QCOMPARE(readFile(dir.filePath("Kettle/[源描述].txt")), gbk("Steel.\r\nTwo litres.\r\n"));
    const Manifest manifest = Manifest::read(dir.filePath("Kettle"));
    QCOMPARE(manifest.find("描述", 1)->reason, QString("小于设定的尺寸"));
    QCOMPARE(manifest.find("描述", 2)->reason, QString("小于设定的尺寸"));
    QCOMPARE(manifest.find("描述", 3)->reason, QString("与前面的图片相同"));
    QCOMPARE(outcome.savedCount(), 3);
    QCOMPARE(outcome.passedOverCount(), 3);
    QCOMPARE(shown.messages, QStringList{"采集完毕！"});

    // A box that is no whole number ends the run where a picture meets it, as in ②解析.
    QTemporaryDir again;
    r = request("yhd", {"/yhd/kettle.html"}, again, &browser);
    r.descBox = true;
    r.minHeight = "abc";
    const RunOutcome bad = collectRecorded(r, shown);
    QVERIFY(bad.error);
    QCOMPARE(bad.error->word, QString("bad_number"));
}

void tst_statedpages::sizeTestOnStatedPictures()
{
    m_server.setUtf8Page("/tb/sized.html", fill(currentPage("淘宝", ld(R"({"@type":"Product","name":"Sized","image":[
        "http://{H}/size/51200/a.jpg","http://{H}/size/52224/b.jpg"]})"))));
    QTemporaryDir dir;
    CollectionRecording shown;
    collectRecorded(request("taobao", {"/tb/sized.html"}, dir, nullptr), shown);
    QCOMPARE(treeOf(dir.path()), (QStringList{"Sized/", "Sized/主图/", "Sized/主图/1.jpg=/size/52224/b.jpg", "Sized/颜色图/"}));
}

void tst_statedpages::noPictureIsAFailure_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("rendered");   // "-": no browser; empty: it cannot show the page
    QTest::addColumn<QString>("warning");

    const QString bare = currentPage("没有图片", R"(<meta property="og:title" content="Nothing">)",
                                     R"(<div id="app"></div><img src="/logo.png">)");
    QTest::newRow("no picture at all") << bare << bare << "";
    QTest::newRow("built by script, no browser") << bare << "-" << "";
    QTest::newRow("built by script, the browser cannot show it") << bare << "" << "浏览器无法打开网页 {A}";
    QTest::newRow("an empty page") << "" << "" << "浏览器无法打开网页 {A}";
}

void tst_statedpages::noPictureIsAFailure()
{
    QFETCH(QString, page);
    QFETCH(QString, rendered);
    QFETCH(QString, warning);
    m_server.setUtf8Page("/none/page.html", page);
    const FixtureProduct product = fixtureProduct("taobao");
    const QString good = serveProduct(m_server, product);
    ScriptedRenderer browser;
    const QString bad = address("/none/page.html");
    if (!rendered.isEmpty() && rendered != "-") browser.pages.insert(bad, RenderedPage{{}, rendered, {address("/p/x.jpg")}, {}});
    QTemporaryDir dir;
    CollectionRequest r = request("taobao", {"/none/page.html"}, dir, rendered == "-" ? nullptr : &browser);
    r.lines << good;
    r.descBox = true;
    CollectionRecording shown;
    const RunOutcome outcome = collectRecorded(r, shown);

    QCOMPARE(outcome.failures(), (QList<Failure>{{FailureKind::NoPictures, bad,
                                                  "网页上没有找到商品图片（网页格式可能已改变，可用网页动态采集）",
                                                  "no_pictures", 0}}));
    QCOMPARE(shown.messages, QStringList{"采集完毕！\n其中 1 个网页上没有找到商品图片"});
    QCOMPARE(outcome.warnings(), warning.isEmpty() ? QStringList{} : QStringList{QString(warning).replace("{A}", bad)});
    QCOMPARE(outcome.products().first().folder, QString());
    QCOMPARE(outcome.products().first().foundBy, QString());
    QCOMPARE(outcome.products().last().foundBy, QString("rules"));
    QCOMPARE(shown.titles, QStringList{product.folder});
    const QStringList tree = treeOf(dir.path());
    QVERIFY2(tree.filter(QRegularExpression("^(?!" + product.folder + "/)")).isEmpty(), qPrintable(tree.join(" | ")));
}

void tst_statedpages::pagesTheRulesKnowNeverReachTheBrowser()
{
    ScriptedRenderer browser;
    for (const FixtureProduct& product : fixtureProducts()) {
        const QString page = serveProduct(m_server, product);
        QTemporaryDir dir;
        CollectionRequest r = collectionRequest(product.market, {page}, dir.path() + "/");
        r.marketplaces = marketSettings(m_server);
        r.descBox = true;
        r.renderer = &browser;
        CollectionRecording shown;
        const RunOutcome outcome = collectRecorded(r, shown);
        QCOMPARE(outcome.products().first().foundBy, QString("rules"));
    }
    QCOMPARE(browser.asked, QStringList{});
}

void tst_statedpages::stopWhileTheBrowserShowsPages()
{
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths << QStringLiteral("/script/%1.html").arg(i);
        m_server.setUtf8Page(paths.last(), currentPage("app", {}, "<div id=\"app\"></div>"));
    }
    ScriptedRenderer browser;
    browser.delayMs = 60000;
    QTemporaryDir dir;
    CollectionRecording shown;
    ProductCollection run(request("vip", paths, dir, &browser), RunStart(), &shown);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &run, [&] {
        if (browser.asked.size() == 3) run.stop();
    });
    poll.start(5);
    const RunOutcome outcome = shown.finish(run);
    QVERIFY(outcome.stopped);
    QCOMPARE(browser.asked.size(), 3);
    QCOMPARE(browser.cancelled, (QSet<int>{1, 2, 3}));
    QCOMPARE(treeOf(dir.path()), QStringList{});
}

QTEST_GUILESS_MAIN(tst_statedpages)
#include "tst_statedpages.moc"
