/*
 * Exercises the dynamic page collector's three runs (opening a page, parsing its pictures and
 * saving the listed pictures) plus the scroll step, against a loopback HTTP server. FakeBrowser
 * stands in for the page view and answers each question through QTimer::singleShot, so answers
 * arrive later from the event loop. TestSurface builds each run with itself as observer, hands it
 * the gauge and counter, and records what the run reports. The runs fetch pictures from
 * LoopbackServer, whose request log and hit counts show what was fetched and how often. Tests that
 * save must parse first, since save lists surface.rows, and the shared scratch folder and server
 * carry files and requests from one test to the next.
 */
#include <QtTest>

#include "FileContents.h"
#include "LoopbackServer.h"
#include "PictureFixtures.h"
#include "RunHarness.h"
#include "net/Transfer.h"
#include "preview/PreviewActions.h"
#include "marketplaces/MarketSettings.h"
#include "text/CodePage.h"
#include "text/Errors.h"
#include "webpages/DynamicCollector.h"

// Registered so the opening tests can carry expected image rows through QTest::addColumn and
// QFETCH.
Q_DECLARE_METATYPE(QList<ImageRow>)

namespace {

// A browser that holds a fixed document, answering from the event loop as a real one does.
struct FakeBrowser : Browser {
    // Only records the address: the fake holds no HTML, so the rows in openMarketplace come from
    // the run reading the served address itself.
    void navigate(const QString& url) override { navigated << url; }
    void setSilent(bool on) override { silent = on; }
    void rootTextLength(std::function<void(int)> answer) override
    {
        // The value is copied into the lambda when asked, and the answer runs on a later
        // event-loop pass, never inside this call; a run waiting for it must keep the loop
        // turning.
        QTimer::singleShot(0, [answer, n = textLength] { answer(n); });
    }
    // Returns the same list whatever more says; recording more lets parseMoreSources tell whether
    // the run asked for the extra sources.
    void images(bool more, std::function<void(QList<PageImage>)> answer) override
    {
        askedForMore = more;
        QTimer::singleShot(0, [answer, p = pictures] { answer(p); });
    }
    void imageCount(std::function<void(int)> answer) override
    {
        // Answers with the list's size at the moment of asking.
        QTimer::singleShot(0, [answer, n = int(pictures.size())] { answer(n); });
    }
    void scrollBy(int dx, int dy) override { scrolls << QPoint(dx, dy); }

    QStringList navigated;
    bool silent = false;
    // -1 is the "no document" case of openingGauge; tests that expect a completion message set a
    // positive length.
    int textLength = -1;
    QList<PageImage> pictures;
    // Never reset by the fake: parseMoreSources reads it false after the plain parse and true
    // after the one with moreSources.
    bool askedForMore = false;
    QList<QPoint> scrolls;
};

// Opening rows: the caption number is unpadded, e.g. shopRow(3, ...) gives "NO.3", unlike the
// two-digit "NO.01" a parse writes; the third field is always the same product text and the last
// one the site's label.
ImageRow shopRow(int n, const QString& address, const QString& site)
{
    return {QStringLiteral("NO.%1").arg(n), address, QStringLiteral("商品『1』"), site};
}

// The scroll timer as the scrolling sets it.
struct FakeTimer : ScrollTimer {
    // Only records what the scroll step sets, so scrolling can check that an error turns the timer
    // off.
    void setEnabled(bool on) override { enabled = on; }
    void setPeriod(int ms) override { period = ms; }
    bool enabled = false;
    int period = 0;
};

// What the dynamic page's runs told, recorded; the settings know the test marketplaces'
// domains; the status bar starts as `gauge` and `counter` say.
struct TestSurface : Recording<DynamicPageObserver> {
    TestSurface()
    {
        // Maps setting keys to the test marketplaces' hosts; the opening matches these in the
        // typed address, which openMarketplace uses by putting a host into a local address's
        // query.
        marketplaces.hosts = {{"taobao_domain", "item.taobao.test"},
                                 {"jd_domain", "item.jd.test"},
                                 {"alibaba_domain", "detail.1688.test"}};
    }
    void hintShown(const QString& text) override { hint = text; }
    void previewWritten(const QString& previewFile) override { previewShown = previewFile; }

    // Each run starts from a copy of gauge and counter; the tests read the results back from
    // surface.gauge and surface.counter once the run is done.
    RunStart start() const
    {
        RunStart values;
        values.gauge = gauge;
        values.counter = counter;
        return values;
    }
    // ①打开 of `address`.
    const RunOutcome& open(const QString& address, Browser& browser)
    {
        // Keeping the run in m_run lets run() reach it while finish waits, which stopEndsTheParse
        // needs; assigning a new run destroys the previous one.
        m_run = std::make_unique<PageOpening>(address, marketplaces, browser, start(), this);
        return finish(*m_run);
    }
    // ②解析 with the boxes of `boxes`, its scratch in `path`, its cache in `cache`.
    const RunOutcome& parse(Browser& browser, ParseRequest boxes = {}, const OriginalRules& rules = OriginalRules::standard())
    {
        // The scratch path, cache folder and rules are filled in here, overwriting anything the
        // caller set, so tests choose only the typed values; the rules are kept by pointer and
        // must outlive the run.
        boxes.currentPath = path;
        boxes.pictureCacheFolder = cache;
        boxes.rules = &rules;
        m_run = std::make_unique<PageParse>(boxes, browser, start(), this);
        return finish(*m_run);
    }
    // ③保存 of the list into `folder` under `root`.
    const RunOutcome& save(const QString& folder)
    {
        // Saves surface.rows, so what a preceding parse listed is what gets written under
        // root/folder, with the cache from that parse.
        m_run = std::make_unique<ImageListSave>(SaveListRequest{rows, folder, root, cache}, start(), this);
        return finish(*m_run);
    }
    // Valid only after open, parse or save has created a run.
    Job& run() { return *m_run; }

    MarketSettings marketplaces;
    QString path;
    QString cache;
    QString root;
    QString hint;
    QString previewShown;

private:
    std::unique_ptr<Job> m_run;
};

// The boxes of ②解析 as typed.
ParseRequest boxes(const QString& threshold, const QString& minWidth = "0", const QString& minHeight = "0",
                   bool originals = false)
{
    // Keeps all four values as text, as the boxes would hold them, so a test can pass "x" or "1px"
    // and have the run reject it.
    ParseRequest request;
    request.threshold = threshold;
    request.minWidth = minWidth;
    request.minHeight = minHeight;
    request.originals = originals;
    return request;
}

} // namespace

class TestDynamicCollector : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void openMarketplace_data();
    void openMarketplace();
    void openOtherPage();
    void openingGauge_data();
    void openingGauge();
    void scrolling();
    void parseThreshold();
    void parsePixelMinimum_data();
    void parsePixelMinimum();
    void parseNumbering();
    void parseWithoutPictures();
    void parseNothingKept();
    void parseFailedDownloadNeverKept();
    void parseThenSaveFetchesEachPictureOnce();
    void scratchHoldsTheLastKeptPicture_data();
    void scratchHoldsTheLastKeptPicture();
    void stopEndsTheParse();
    void parseSkipsPlaceholders();
    void parseOriginals();
    void parseMoreSources();
    void parseAgainRechecksCachedPictures();

private:
    // A picture of exactly `bytes` bytes.
    QString picture(int bytes)
    {
        // The path is derived from the size, so calling again with the same size serves the same
        // bytes under the same address; tests use that to write expected rows, e.g. picture(60000)
        // in parseThreshold.
        const QString path = QStringLiteral("/pic/%1.jpg").arg(bytes);
        m_server.serve(path, pictureOfSize(bytes), "image/jpeg");
        return m_server.url(path);
    }
    // A real picture served under `name`.
    QString picture(const QString& name, const char* format, QSize pixels, int bytes)
    {
        // The content type follows the format name, e.g. "PNG" gives "image/png";
        // parsePixelMinimum expects rows to report the pixel size given here.
        m_server.serve(QStringLiteral("/px/") + name, pictureBytes(format, pixels, bytes),
                       "image/" + QByteArray(format).toLower());
        return m_server.url(QStringLiteral("/px/") + name);
    }
    // Every opening test serves its page at /page, replacing the previous one.
    void servePage(const QByteArray& body) { m_server.serve(QStringLiteral("/page"), body); }

    // Shared by every test, so its request log keeps growing; tests that count requests take a
    // baseline or call clearRequests first.
    LoopbackServer m_server;
    // Shared scratch folder: 1.jpg and Preview.html left by one parse remain for later tests
    // unless they use their own QTemporaryDir.
    QTemporaryDir m_scratch;
};

void TestDynamicCollector::initTestCase()
{
    QVERIFY(m_scratch.isValid());
}

void TestDynamicCollector::openMarketplace_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QList<ImageRow>>("rows");

    // Three thumbnails, the third repeating the first, and a colour swatch in a background style:
    // the rows keep a, b and c once each, with the size suffix dropped and http: put before the
    // scheme-relative address; the hint trims the title's spaces.
    const QString taobao = QStringLiteral(
        "<title> 好物 </title><ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">"
        "<li><img src=\"//img.alicdn.test/bao/a.jpg_60x60.jpg\"></li>"
        "<li><img src=\"//img.alicdn.test/bao/b.jpg_60x60.jpg\"></li>"
        "<li><img src=\"//img.alicdn.test/bao/a.jpg_60x60.jpg\"></li></ul><script>x</script>"
        "<dl class=\"J_Prop tb-prop tb-clear  J_Prop_Color \"><a style=\"background:url(//img.alicdn.test/bao/c.jpg_30x30.jpg)\"></a></dl>");
    // The page is encoded in code page 936, as a document that is not UTF-8 would arrive.
    QTest::newRow("taobao") << "item.taobao.test" << encodeAnsi(taobao, 936) << QStringLiteral("当前采集页面：好物")
        << QList<ImageRow>{shopRow(1, "http://img.alicdn.test/bao/a.jpg", "淘宝"),
                           shopRow(2, "http://img.alicdn.test/bao/b.jpg", "淘宝"),
                           shopRow(3, "http://img.alicdn.test/bao/c.jpg", "淘宝")};

    // A UTF-8 page: the title is read again as UTF-8; the thumbnails become full pictures.
    QString jd = QStringLiteral("<title>京东好物</title><div class=\"spec-items\"><ul>");
    QList<ImageRow> jdRows;
    // Each thumbnail's n5 folder becomes imgzone in its row, numbered 1 to 10 in page order.
    for (int i = 1; i <= 10; ++i) {
        jd += QStringLiteral("<li><img src=\"//img10.jd.test/n5/p%1.jpg\"></li>").arg(i);
        jdRows << shopRow(i, QStringLiteral("http://img10.jd.test/imgzone/p%1.jpg").arg(i), "京东");
    }
    jd += QStringLiteral("</ul></div>");
    QTest::newRow("jd") << "item.jd.test" << jd.toUtf8() << QStringLiteral("当前采集页面：京东好物") << jdRows;

    // The .400x400 and .60x60 size parts are removed and https becomes http in the rows.
    const QString alibaba = QStringLiteral(
        "<title>t</title><div class=\"tab-content-container\">"
        "<img src=\"https://cbu01.1688.test/img/a.400x400.jpg\"><img src=\"https://cbu01.1688.test/img/b.60x60.jpg\">"
        "<div class=\"obj-fav\">");
    QTest::newRow("1688") << "detail.1688.test" << encodeAnsi(alibaba, 936) << QStringLiteral("当前采集页面：t")
        << QList<ImageRow>{shopRow(1, "http://cbu01.1688.test/img/a.jpg", "1688"),
                           shopRow(2, "http://cbu01.1688.test/img/b.jpg", "1688")};

    // The 1688 sizes are 1688's: a Taobao picture whose own name ends so is listed as it stands.
    const QString taobaoNamedLikeASize = QStringLiteral(
        "<title>t</title><ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">"
        "<li><img src=\"//img.alicdn.test/bao/d_60x60.jpg\"></li></ul><script>x</script>");
    QTest::newRow("taobao picture named like a 1688 size")
        << "item.taobao.test" << encodeAnsi(taobaoNamedLikeASize, 936) << QStringLiteral("当前采集页面：t")
        << QList<ImageRow>{shopRow(1, "http://img.alicdn.test/bao/d_60x60.jpg", "淘宝")};

    // Only a title: no rows, yet the hint still shows the title.
    QTest::newRow("markers missing") << "item.taobao.test" << encodeAnsi(QStringLiteral("<title>x</title>"), 936)
        << QStringLiteral("当前采集页面：x") << QList<ImageRow>{};
}

void TestDynamicCollector::openMarketplace()
{
    QFETCH(QString, host);
    QFETCH(QByteArray, page);
    QFETCH(QString, hint);
    QFETCH(QList<ImageRow>, rows);

    // The domain is matched in the typed address: put it into the query of a local address.
    servePage(page);
    TestSurface surface;
    // A stale row that the opening must replace, not append to.
    surface.rows << ImageRow{"NO.1", "old", "", ""};
    const QString address = m_server.url(QStringLiteral("/page?u=")) + host;
    FakeBrowser browser;
    // A positive length, so the opening ends with its completion message.
    browser.textLength = 20;
    surface.open(address, browser);

    QCOMPARE(surface.rows, rows);
    QCOMPARE(surface.hint, hint);
    QVERIFY(browser.silent);
    QCOMPARE(browser.navigated, QStringList{address});
    QCOMPARE(surface.messages, QStringList{QStringLiteral("打开完毕点击解析！")});
}

void TestDynamicCollector::openOtherPage()
{
    // The address names no configured marketplace, so the spec-items markup that yields rows for
    // one marketplace gives none here; only the title reaches the hint.
    servePage(encodeAnsi(QStringLiteral("<title>普通页</title><div class=\"spec-items\"><img src=\"//a.test/x.jpg\"></div>"), 936));
    TestSurface surface;
    FakeBrowser browser;
    browser.textLength = 3;
    surface.open(m_server.url(QStringLiteral("/page")), browser);
    QVERIFY(surface.rows.isEmpty());
    QCOMPARE(surface.hint, QStringLiteral("当前采集页面：普通页"));

    // Port 1 gives no page: the hint keeps only its label, yet the browser is still sent there.
    surface.open(QStringLiteral("http://127.0.0.1:1/"), browser);
    QCOMPARE(surface.hint, QStringLiteral("当前采集页面："));
    QCOMPARE(browser.navigated.last(), QStringLiteral("http://127.0.0.1:1/"));
}

void TestDynamicCollector::openingGauge_data()
{
    QTest::addColumn<int>("textLength");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("message");
    // A document sets both position and maximum to its text length; an empty or absent one resets
    // the gauge from the 50 set below to 0 of 100 and shows no message.
    QTest::newRow("document") << 1234 << 1234 << 1234 << true;
    QTest::newRow("empty document") << 0 << 0 << 100 << false;
    QTest::newRow("no document") << -1 << 0 << 100 << false;
}

void TestDynamicCollector::openingGauge()
{
    QFETCH(int, textLength);
    QFETCH(int, position);
    QFETCH(int, maximum);
    QFETCH(bool, message);
    servePage(QByteArray());
    TestSurface surface;
    surface.gauge.setPosition(50);
    FakeBrowser browser;
    browser.textLength = textLength;
    surface.open(m_server.url(QStringLiteral("/page")), browser);
    QCOMPARE(surface.gauge.position(), position);
    QCOMPARE(surface.gauge.maximum(), maximum);
    QCOMPARE(surface.messages.size(), message ? 1 : 0);
}

void TestDynamicCollector::scrolling()
{
    FakeTimer timer;
    FakeBrowser browser;
    // Distance and period arrive as text: "750" scrolls one step of (0, 750) and "300" becomes the
    // timer's period in milliseconds.
    scrollStep(timer, QStringLiteral("750"), QStringLiteral("300"), browser);
    QVERIFY(timer.enabled);
    QCOMPARE(timer.period, 300);
    QCOMPARE(browser.scrolls, QList<QPoint>{QPoint(0, 750)});

    // A bad distance ends the scrolling with one error, not one at every tick.
    QVERIFY_THROWS_EXCEPTION(ConvertError, scrollStep(timer, QStringLiteral("abc"), QStringLiteral("300"), browser));
    // The failed step turned the timer off before throwing and added no scroll.
    QVERIFY(!timer.enabled);
    QCOMPARE(browser.scrolls.size(), 1);

    timer.enabled = true;
    // Stopping disables the timer and returns the status text.
    QCOMPARE(stopScrolling(timer), QStringLiteral("滚屏结束，点击解析吧！"));
    QVERIFY(!timer.enabled);
}

void TestDynamicCollector::parseThreshold()
{
    TestSurface surface;
    surface.path = m_scratch.path();
    FakeBrowser browser;
    // With the default boxes the floor is 50 KB and strict: 51200 bytes is exactly 50 KB and is
    // dropped, 51201 is kept. Sizes show as bytes/1024 rounded, so 51201 shows "50K" and 60000
    // (58.6) shows "59K".
    browser.pictures = {{"", picture(51200)}, {"", picture(51201)}, {"", picture(60000)}};
    const int before = int(m_server.requests().size());
    surface.parse(browser);

    QCOMPARE(surface.rows, (QList<ImageRow>{{"NO.01", picture(51201), "50K", "图片"},
                                            {"NO.02", picture(60000), "59K", "图片"}}));
    // Three requests: the dropped picture is fetched once to be measured, and the kept ones are
    // not fetched again for the list.
    QCOMPARE(int(m_server.requests().size()) - before, 3);   // each picture once
    QCOMPARE(surface.counter, QStringLiteral("2"));
    QCOMPARE(surface.messages, (QStringList{
        QStringLiteral("成功解析大于 50 KB, 的图片为 2 张！"),
        QStringLiteral("网页图片预览生成完毕，可以点击原图查看或者调整缩略图尺寸查看缩略图！")}));

    const QString preview = m_scratch.filePath(QStringLiteral("Preview.html"));
    QCOMPARE(surface.previewShown, preview);
    QFile file(preview);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The preview is written in code page 936 and opens with a style block.
    const QString html = decodeAnsi(file.readAll(), 936);
    QVERIFY(html.startsWith(QStringLiteral("<style type=\"text/css\">")));
    QVERIFY(html.contains(QStringLiteral("height:235px;")));
    QVERIFY(html.contains(QStringLiteral("<div><img src=\"%1\" /><br style=\"padding-top:5px;\">NO.02 [ 图片 ]</div>\r\n")
                              .arg(picture(60000))));
}

// A picture is kept when it is above the KB threshold and at least the pixel minimum.
void TestDynamicCollector::parsePixelMinimum_data()
{
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<QString>("minWidth");
    QTest::addColumn<QString>("minHeight");
    QTest::addColumn<QStringList>("kept");
    // wide.png 800×600 60000 B, tall.jpg 300×900 60000 B, small.gif 1000×200 20000 B,
    // photo.webp 640×480 60000 B (Qt's image format plugins), broken.jpg 70000 B that no
    // reader understands.
    QTest::newRow("KB only") << "50" << "0" << "0"
                             << QStringList{"wide.png", "tall.jpg", "photo.webp", "broken.jpg"};
    // broken.jpg has no readable size, so it is kept on bytes alone but dropped once any pixel
    // minimum is set; small.gif's height equals the 200 minimum and passes.
    QTest::newRow("pixels only") << "0" << "400" << "200" << QStringList{"wide.png", "small.gif", "photo.webp"};
    QTest::newRow("both") << "50" << "400" << "200" << QStringList{"wide.png", "photo.webp"};
    QTest::newRow("minimum is inclusive") << "0" << "800" << "600" << QStringList{"wide.png"};
    QTest::newRow("width only") << "0" << "900" << "0" << QStringList{"small.gif"};
    QTest::newRow("height only") << "0" << "0" << "900" << QStringList{"tall.jpg"};
    // 1001 is one pixel wider than the widest picture.
    QTest::newRow("nothing that large") << "0" << "1001" << "1" << QStringList{};
}

void TestDynamicCollector::parsePixelMinimum()
{
    QFETCH(QString, threshold);
    QFETCH(QString, minWidth);
    QFETCH(QString, minHeight);
    QFETCH(QStringList, kept);
    // Each name maps to its address and the pixel size a row must report; broken.jpg expects an
    // invalid QSize.
    const QMap<QString, std::pair<QString, QSize>> pictures{
        {"wide.png", {picture("wide.png", "PNG", {800, 600}, 60000), {800, 600}}},
        {"tall.jpg", {picture("tall.jpg", "JPEG", {300, 900}, 60000), {300, 900}}},
        {"small.gif", {picture("small.gif", "GIF", {1000, 200}, 20000), {1000, 200}}},
        {"photo.webp", {picture("photo.webp", "WEBP", {640, 480}, 60000), {640, 480}}},
        {"broken.jpg", {picture(70000), QSize()}},
    };
    TestSurface surface;
    surface.path = m_scratch.path();
    FakeBrowser browser;
    // Listed in this fixed order, since iterating the QMap would sort by name.
    for (const char* name : {"wide.png", "tall.jpg", "small.gif", "photo.webp", "broken.jpg"})
        browser.pictures.append({"", pictures[name].first});
    surface.parse(browser, boxes(threshold, minWidth, minHeight));

    QList<std::pair<QString, QSize>> rows;
    // Only address and pixels are compared; captions and size text are not checked here.
    for (const ImageRow& row : surface.rows) rows.append({row.address, row.pixels});
    QList<std::pair<QString, QSize>> expected;
    for (const QString& name : kept) expected.append(pictures[name]);
    QCOMPARE(rows, expected);
}

void TestDynamicCollector::parseNumbering()
{
    TestSurface surface;
    surface.path = m_scratch.path();
    FakeBrowser browser;
    // The name attribute goes in front of the address.
    const QString first = picture(2000);
    // name is the server's base address and src the bare path; the run must join them into the
    // address picture(2000) returned.
    browser.pictures = {{m_server.url(QString()), QStringLiteral("/pic/2000.jpg")}};
    for (int i = 2; i <= 10; ++i) browser.pictures.append({"", picture(2000 + i)});
    surface.parse(browser, boxes("0"));
    // Threshold 0 keeps all ten; captions reach two digits at NO.10, and the gauge ends at one
    // step per picture.
    QCOMPARE(surface.rows.size(), 10);
    QCOMPARE(surface.rows.at(0).address, first);
    QCOMPARE(surface.rows.at(8).caption, QStringLiteral("NO.09"));
    QCOMPARE(surface.rows.at(9).caption, QStringLiteral("NO.10"));
    QCOMPARE(surface.gauge.position(), 10);
}

void TestDynamicCollector::parseWithoutPictures()
{
    TestSurface surface;
    surface.path = m_scratch.path();
    const ImageRow old{"NO.1", "old", "", ""};
    surface.rows << old;
    surface.counter = QStringLiteral("4");
    FakeBrowser browser;
    // With no pictures the run changes nothing: the old row, the counter "4", no message and no
    // preview.
    surface.parse(browser);
    QCOMPARE(surface.rows, QList<ImageRow>{old});
    QCOMPARE(surface.counter, QStringLiteral("4"));
    QVERIFY(surface.messages.isEmpty());
    QVERIFY(surface.previewShown.isEmpty());
}

void TestDynamicCollector::parseNothingKept()
{
    TestSurface surface;
    surface.path = m_scratch.path();
    surface.rows << ImageRow{"NO.1", "old", "", ""};
    FakeBrowser browser;
    // 100 bytes is under the default 50 KB and /missing.jpg is not served, so the message counts
    // 1: only fetched pictures count as found.
    browser.pictures = {{"", picture(100)}, {"", m_server.url(QStringLiteral("/missing.jpg"))}};
    surface.parse(browser);
    QVERIFY(surface.rows.isEmpty());
    QCOMPARE(surface.counter, QStringLiteral("0"));
    // Pictures were found: the floor removed them, scrolling would find nothing more.
    QCOMPARE(surface.messages.value(0).section('\n', 0, 0), QStringLiteral("找到 1 张图片，但都小于设定的大小（50 KB）"));
    QVERIFY(surface.previewShown.isEmpty());

    // None could be fetched: the page may not have shown its pictures yet.
    surface.messages.clear();
    // Only a failed fetch: a different message, asking to scroll first.
    browser.pictures = {{"", m_server.url(QStringLiteral("/missing.jpg"))}};
    surface.parse(browser);
    QCOMPARE(surface.messages.value(0).section('\n', 0, 0),
             QStringLiteral("啊哦！啥玩意没有，请点击滚屏加载到页面底部后在点我吧！"));

    // A threshold or pixel minimum that is not a whole number ends the run at the box.
    QCOMPARE(surface.parse(browser, boxes("x")).error->word, QStringLiteral("bad_number"));
    QCOMPARE(surface.parse(browser, boxes("0", "0", "1px")).error->word, QStringLiteral("bad_number"));
}

void TestDynamicCollector::parseFailedDownloadNeverKept()
{
    // A big picture first leaves its bytes in "1.jpg"; the failed one after it must not
    // be measured by them.
    TestSurface surface;
    surface.path = m_scratch.path();
    FakeBrowser browser;
    browser.pictures = {{"", picture(80000)}, {"", m_server.url(QStringLiteral("/missing.jpg"))}};
    surface.parse(browser);
    // Only the 80000-byte picture is listed.
    QCOMPARE(surface.rows.size(), 1);
    QCOMPARE(surface.rows.at(0).address, picture(80000));
}

void TestDynamicCollector::parseThenSaveFetchesEachPictureOnce()
{
    // ②解析 keeps what it measured; ③保存 copies it instead of asking again.
    QTemporaryDir root;
    TestSurface surface;
    surface.path = m_scratch.path();
    surface.cache = m_scratch.filePath(QStringLiteral("cache"));
    surface.root = root.path();
    FakeBrowser browser;
    // Distinct sizes give distinct addresses and contents to check each saved file against.
    const QList<int> sizes = {3001, 3002, 3003};
    for (int size : sizes) browser.pictures.append({"", picture(size)});
    // Counting starts here so the hits cover only this parse and save.
    m_server.clearRequests();
    surface.parse(browser, boxes("0"));
    surface.save(QStringLiteral("saved"));

    for (int k = 0; k < sizes.size(); ++k) {
        // Each address was requested once across both runs; the saved files, NO.01.jpg to
        // NO.03.jpg, hold the served bytes.
        QCOMPARE(m_server.hits(QStringLiteral("/pic/%1.jpg").arg(sizes.at(k))), 1);
        QFile saved(root.filePath(QStringLiteral("saved/NO.0%1.jpg").arg(k + 1)));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), pictureOfSize(sizes.at(k)));
    }
    QFile scratch(m_scratch.filePath(QStringLiteral("1.jpg")));   // the last one measured
    QVERIFY(scratch.open(QIODevice::ReadOnly));
    // 3003 bytes: the third picture, measured last.
    QCOMPARE(scratch.size(), 3003);
}

// "1.jpg" ends holding the last picture kept, as the listing downloads each kept one to
// it; with none kept, the last one measured.
void TestDynamicCollector::scratchHoldsTheLastKeptPicture_data()
{
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<int>("bytes");
    // At 50 KB the 60000-byte picture is kept and the 100-byte one after it is not, so 1.jpg holds
    // 60000 bytes; at 100 KB nothing is kept and 1.jpg holds the last measured, 100 bytes.
    QTest::newRow("the last kept, not the small one after it") << "50" << 60000;
    QTest::newRow("none kept: the last measured") << "100" << 100;
}

void TestDynamicCollector::scratchHoldsTheLastKeptPicture()
{
    QFETCH(QString, threshold);
    QFETCH(int, bytes);
    QTemporaryDir scratch;
    TestSurface surface;
    surface.path = scratch.path();
    FakeBrowser browser;
    browser.pictures = {{"", picture(60000)}, {"", picture(100)}};
    surface.parse(browser, boxes(threshold));
    QCOMPARE(QFileInfo(scratch.filePath(QStringLiteral("1.jpg"))).size(), qint64(bytes));
}

// A stop while ②解析 measures ends it there: no rows, no closing message, no preview.
void TestDynamicCollector::stopEndsTheParse()
{
    QTemporaryDir scratch;
    TestSurface surface;
    surface.path = scratch.path();
    FakeBrowser browser;
    browser.pictures = {{"", picture(4001)}};
    // Two pictures answered only after 500 ms, so the run is still waiting on them when the stop
    // arrives.
    for (const char* path : {"/late/a.jpg", "/late/b.jpg"}) {
        LoopbackServer::Answer late;
        late.contentType = "image/jpeg";
        late.body = pictureOfSize(4000, 'l');
        late.delayMs = 500;
        m_server.answer(QString::fromLatin1(path), late);
        browser.pictures.append({"", m_server.url(QString::fromLatin1(path))});
    }
    // Once the gauge reaches 1, after the first picture, the stop is queued for the next
    // event-loop pass rather than issued inside the gauge report.
    surface.onGauge = [&] {
        if (surface.gauge.position() == 1) QTimer::singleShot(0, [&] { surface.run().stop(); });
    };
    // The outcome says stopped, and nothing a finished run would write has appeared.
    QVERIFY(surface.parse(browser, boxes("0")).stopped);
    QVERIFY(surface.rows.isEmpty());
    QVERIFY(surface.messages.isEmpty());
    QVERIFY(surface.previewShown.isEmpty());
    QVERIFY(!QFile::exists(scratch.filePath(QStringLiteral("Preview.html"))));
}

// data: addresses, empty and about:blank sources and tracking pixels are no pictures of
// the page: not fetched, not listed, not counted as failures.
void TestDynamicCollector::parseSkipsPlaceholders()
{
    const QString blank = QStringLiteral("data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
    // Declares 1×1 pixels, which marks it as a tracking pixel not to fetch.
    PageImage tracker{"", m_server.url(QStringLiteral("/t/p.gif"))};
    tracker.declared = QSize(1, 1);
    // Its src is the data: placeholder; the real address sits in the third field, and that address
    // is what gets listed.
    const PageImage lazy{"", blank, {picture(4000)}};
    TestSurface surface;
    surface.path = m_scratch.path();
    FakeBrowser browser;
    // Five entries: data:, empty, about:blank, the tracker and the lazy one; only the lazy one's
    // real address yields a row.
    browser.pictures = {{"", blank}, {"", ""}, {"", "about:blank"}, tracker, lazy};
    m_server.clearRequests();
    const RunOutcome outcome = surface.parse(browser, boxes("0"));
    QCOMPARE(surface.rows, (QList<ImageRow>{{"NO.01", picture(4000), "4K", "图片"}}));
    QVERIFY(outcome.failures().isEmpty());
    // One request in total, for picture(4000); the gauge still reaches its maximum though four
    // entries were skipped.
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(surface.gauge.position(), surface.gauge.maximum());

    // Nothing but placeholders: a document without pictures, nothing changes.
    browser.pictures = {{"", blank}, tracker};
    surface.messages.clear();
    surface.parse(browser, boxes("0"));
    // Still the one row from before, no message and no new request.
    QCOMPARE(surface.rows.size(), 1);
    QVERIFY(surface.messages.isEmpty());
    QCOMPARE(m_server.requests().size(), 1);
}

// With 原图, each thumbnail's original is measured, listed and saved in its place; one
// that cannot be fetched, or is no picture, leaves the thumbnail, marked.
void TestDynamicCollector::parseOriginals()
{
    // The original is 800×800; every thumbnail path serves the same 60×60 bytes.
    const QByteArray big = pictureBytes("JPEG", {800, 800}, 60000);
    const QByteArray thumb = pictureBytes("JPEG", {60, 60}, 3072);
    // a.jpg has two thumbnails under different suffixes; gone.jpg's original is never served;
    // page.jpg's original is HTML; c.jpg carries no size part, so it has no original to look for.
    for (const char* path : {"/bao/a.jpg_60x60q90.jpg", "/bao/a.jpg_400x400.jpg_.webp", "/bao/gone.jpg_60x60.jpg",
                             "/bao/page.jpg_60x60.jpg"})
        m_server.serve(QString::fromLatin1(path), thumb, "image/jpeg");
    m_server.serve(QStringLiteral("/bao/a.jpg"), big, "image/jpeg");
    m_server.serve(QStringLiteral("/bao/page.jpg"), "<html>login first</html>");
    // b.png's original is its address without the resize query.
    m_server.serve(QStringLiteral("/oss/b.png"), pictureBytes("PNG", {640, 480}, 5120), "image/png");
    m_server.serve(QStringLiteral("/plain/c.jpg"), thumb, "image/jpeg");
    const QStringList found = {
        m_server.url("/bao/a.jpg_60x60q90.jpg"), m_server.url("/oss/b.png?x-oss-process=image/resize,w_60"),
        m_server.url("/bao/a.jpg_400x400.jpg_.webp"), m_server.url("/bao/gone.jpg_60x60.jpg"),
        m_server.url("/bao/page.jpg_60x60.jpg"), m_server.url("/plain/c.jpg")};
    // The loopback host stands in for Alibaba's picture host.
    const OriginalRules rules = OriginalRules::standard().withHostAlias("127.0.0.1", "img.alicdn.com");

    QTemporaryDir root;
    TestSurface surface;
    surface.path = m_scratch.path();
    surface.cache = root.filePath(QStringLiteral("cache"));
    surface.root = root.path();
    FakeBrowser browser;
    for (const QString& address : found) browser.pictures.append({"", address});

    // Off: the pictures as found, repeats and all.
    surface.parse(browser, boxes("0"), rules);
    QStringList addresses;
    for (const ImageRow& row : surface.rows) addresses << row.address;
    QCOMPARE(addresses, found);

    m_server.clearRequests();
    // With originals, the second thumbnail of a.jpg leads to the same original and makes no second
    // row, so five rows remain for six found.
    const RunOutcome outcome = surface.parse(browser, boxes("0", "0", "0", true), rules);
    const auto rowOf = [](const QString& caption, const QString& address, const QString& info, QSize pixels,
                          std::optional<bool> original) {
        return ImageRow{caption, address, info, QStringLiteral("图片"), pixels, original};
    };
    // Rows whose original came are marked true; a missing or non-picture original keeps the
    // thumbnail, marks its size text as unavailable and sets false; c.jpg, having no original, has
    // no flag.
    QCOMPARE(surface.rows, (QList<ImageRow>{
        rowOf("NO.01", m_server.url("/bao/a.jpg"), "59K", {800, 800}, true),
        rowOf("NO.02", m_server.url("/oss/b.png"), "5K", {640, 480}, true),
        rowOf("NO.03", found.at(3), "3K（原图不可用）", {60, 60}, false),
        rowOf("NO.04", found.at(4), "3K（原图不可用）", {60, 60}, false),
        rowOf("NO.05", found.at(5), "3K", {60, 60}, std::nullopt)}));
    // A missing or non-picture original is not counted as a failure.
    QVERIFY(outcome.failures().isEmpty());
    // Thumbnails whose original came are not asked for (the cache holds the rest).
    QCOMPARE(m_server.hits(QStringLiteral("/bao/a.jpg_60x60q90.jpg")), 0);
    QCOMPARE(m_server.hits(QStringLiteral("/bao/a.jpg")), 1);
    // The missing original was asked for once.
    QCOMPARE(m_server.hits(QStringLiteral("/bao/gone.jpg")), 1);

    surface.save(QStringLiteral("saved"));
    QCOMPARE(readFile(root.filePath(QStringLiteral("saved/NO.01.jpg"))), big);
    // Saving copies the cached original: still one request for a.jpg.
    QCOMPARE(m_server.hits(QStringLiteral("/bao/a.jpg")), 1);
}

// With more sources, the pictures the page shows otherwise follow the elements' rows, each
// saying where it was found. They are guesses until measured: bytes that are no picture,
// a tracker and another address of a listed picture's bytes make no row, and no failure.
// 原图 and ③保存 take them as any row.
void TestDynamicCollector::parseMoreSources()
{
    // main.jpg and og-main.jpg serve identical bytes, so the metadata address is another address
    // of a listed picture and makes no row.
    const QByteArray mainBytes = pictureBytes("JPEG", {800, 600}, 8192);
    m_server.serve(QStringLiteral("/more/main.jpg"), mainBytes, "image/jpeg");
    m_server.serve(QStringLiteral("/more/og-main.jpg"), mainBytes, "image/jpeg");
    m_server.serve(QStringLiteral("/more/bg.png"), pictureBytes("PNG", {400, 300}, 6144), "image/png");
    // next.jpg and /more/api answer with no picture, pixel.gif is a 1×1 tracker and /more/missing
    // is not served; none of them makes a row or a failure.
    m_server.serve(QStringLiteral("/more/next.jpg"), "<html>a page behind a picture's name</html>");
    m_server.serve(QStringLiteral("/more/pixel.gif"), pictureBytes("GIF", {1, 1}), "image/gif");
    m_server.serve(QStringLiteral("/more/full.jpg_60x60.jpg"), pictureBytes("JPEG", {60, 60}, 2048), "image/jpeg");
    m_server.serve(QStringLiteral("/more/full.jpg"), pictureBytes("JPEG", {900, 900}, 20480), "image/jpeg");
    // What scripts fetched from addresses that name no format: their answers' types decide.
    m_server.serve(QStringLiteral("/more/drawn"), pictureBytes("PNG", {300, 200}, 7168), "image/png");
    m_server.serve(QStringLiteral("/more/api"), "{\"stock\": 3}", "application/json");
    const QString thumb = m_server.url("/more/full.jpg_60x60.jpg");
    // The loopback host stands in for Alibaba's picture host.
    const OriginalRules rules = OriginalRules::standard().withHostAlias("127.0.0.1", "img.alicdn.com");
    // Builds a non-element entry for a path, with its source kind and, for script loads, what
    // started the request.
    const auto other = [this](PictureSource source, const QString& path, const QString& initiator = {}) {
        PageImage item{QString(), m_server.url(path)};
        item.source = source;
        item.initiator = initiator;
        return item;
    };
    FakeBrowser browser;
    browser.pictures = {other(PictureSource::Metadata, "/more/og-main.jpg"),
                        {"", m_server.url("/more/main.jpg")},
                        other(PictureSource::Background, "/more/bg.png"),
                        other(PictureSource::Link, "/more/next.jpg"),
                        other(PictureSource::Link, "/more/full.jpg_60x60.jpg"),
                        other(PictureSource::ScriptLoad, "/more/pixel.gif", "img"),
                        other(PictureSource::ScriptLoad, "/more/drawn", "fetch"),
                        other(PictureSource::ScriptLoad, "/more/api", "fetch"),
                        other(PictureSource::ScriptLoad, "/more/missing", "xmlhttprequest")};
    // The background entry arrives wrapped as a CSS url("...") value; its row shows the bare
    // address.
    browser.pictures[2].src = "url(\"" + browser.pictures[2].src + "\")";

    QTemporaryDir root;
    TestSurface surface;
    surface.path = m_scratch.path();
    surface.cache = root.filePath(QStringLiteral("cache"));
    surface.root = root.path();
    const auto row = [](const QString& caption, const QString& address, const QString& info, QSize pixels,
                        const QString& source, std::optional<bool> original = std::nullopt) {
        return ImageRow{caption, address, info, QStringLiteral("图片"), pixels, original, source};
    };

    // Off: the picture element alone, as ever; the browser is not asked for more.
    surface.parse(browser, boxes("0"), rules);
    // The plain parse never asks for more and lists only the element, with an empty source label.
    QVERIFY(!browser.askedForMore);
    QCOMPARE(surface.rows, (QList<ImageRow>{row("NO.01", m_server.url("/more/main.jpg"), "8K", {800, 600}, {})}));

    ParseRequest more = boxes("0");
    more.moreSources = true;
    surface.messages.clear();
    const RunOutcome& outcome = surface.parse(browser, more, rules);
    QVERIFY(browser.askedForMore);
    QVERIFY(outcome.failures().isEmpty());
    // The element comes first although the metadata entry was listed first; the extra rows are
    // labelled background, link and script, each with a matching mark after its size.
    QCOMPARE(surface.rows, (QList<ImageRow>{
        row("NO.01", m_server.url("/more/main.jpg"), "8K", {800, 600}, "img"),
        row("NO.02", m_server.url("/more/bg.png"), "6K（背景图）", {400, 300}, "background"),
        row("NO.03", thumb, "2K（链接）", {60, 60}, "link"),
        row("NO.04", m_server.url("/more/drawn"), "7K（脚本加载）", {300, 200}, "script")}));
    QCOMPARE(surface.messages.value(0), QStringLiteral("成功解析大于 0 KB, 的图片为 4 张！"));

    // The threshold and 原图 as for any row: the link's original stands in for it.
    more.threshold = QStringLiteral("5");
    more.originals = true;
    surface.parse(browser, more, rules);
    QCOMPARE(surface.rows, (QList<ImageRow>{
        row("NO.01", m_server.url("/more/main.jpg"), "8K", {800, 600}, "img"),
        row("NO.02", m_server.url("/more/bg.png"), "6K（背景图）", {400, 300}, "background"),
        row("NO.03", m_server.url("/more/full.jpg"), "20K（链接）", {900, 900}, "link", true),
        row("NO.04", m_server.url("/more/drawn"), "7K（脚本加载）", {300, 200}, "script")}));

    surface.save(QStringLiteral("saved"));
    // Saved names take the extension of the row's address, e.g. bg.png is saved as NO.02.png.
    QCOMPARE(QDir(root.filePath(QStringLiteral("saved"))).entryList(QDir::Files, QDir::Name),
             (QStringList{"NO.01.jpg", "NO.02.png", "NO.03.jpg"}));
}

void TestDynamicCollector::parseAgainRechecksCachedPictures()
{
    // A second ②解析 in the session asks whether each cached picture changed: with the
    // ETag it was given (answered 304, the copy stays), or afresh without one.
    TestSurface surface;
    surface.path = m_scratch.path();
    surface.cache = m_scratch.filePath(QStringLiteral("recheck-cache"));
    LoopbackServer::Answer tagged;
    tagged.contentType = "image/jpeg";
    tagged.body = pictureOfSize(4000, 't');
    // Only this picture sends an ETag, "t1".
    tagged.headers << qMakePair(QByteArray("ETag"), QByteArray("\"t1\""));
    m_server.answer(QStringLiteral("/recheck/tagged.jpg"), tagged);
    m_server.serve(QStringLiteral("/recheck/plain.jpg"), pictureOfSize(3000, 'p'), "image/jpeg");
    FakeBrowser browser;
    browser.pictures = {{"", m_server.url(QStringLiteral("/recheck/tagged.jpg"))},
                        {"", m_server.url(QStringLiteral("/recheck/plain.jpg"))}};
    surface.parse(browser, boxes("0"));
    // 3000 bytes show as 3K after the first parse.
    QCOMPARE(surface.rows.at(1).info, QStringLiteral("3K"));

    // The plain picture now serves 9000 bytes, so the second parse must fetch it again, while the
    // tagged one keeps its 4K copy.
    m_server.serve(QStringLiteral("/recheck/plain.jpg"), pictureOfSize(9000, 'p'), "image/jpeg");
    m_server.clearRequests();
    surface.parse(browser, boxes("0"));
    QCOMPARE(surface.rows.at(0).info, QStringLiteral("4K"));
    QCOMPARE(surface.rows.at(1).info, QStringLiteral("9K"));
    const QList<LoopbackServer::Request> asked = m_server.requests();
    // One request per picture: the tagged one carries its ETag in If-None-Match and the plain one
    // carries none.
    QCOMPARE(asked.size(), 2);
    for (const LoopbackServer::Request& r : asked)
        QCOMPARE(r.header("If-None-Match"), r.path.endsWith("tagged.jpg") ? QByteArray("\"t1\"") : QByteArray());
}

QTEST_GUILESS_MAIN(TestDynamicCollector)
#include "tst_dynamiccollector.moc"
