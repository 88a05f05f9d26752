/*
 * Drives a live engine view against a loopback server. init() gives each test a fresh view and
 * SilentPage, and openAndWait() loads a page into it through a short-lived WebEngineBrowser. The
 * test then reads that same page through a second WebEngineBrowser. initTestCase() registers the
 * fixed pages and pictures once for all tests, and productPageOriginals adds its own paths to the
 * same server. The tests check what the page reader extracts: lazy attributes, srcsets and
 * declared sizes. They also check that scroll ticks make page scripts add pictures that a later
 * parse lists, that dialogs and popups open nothing, that a page still loading can be read, and
 * that originals rules reduce a product page to its full-size pictures.
 */
#include <QtTest>
#include <QApplication>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <unistd.h>

#include "BrowserTestMain.h"
#include "LoopbackServer.h"
#include "PictureFixtures.h"
#include "RunHarness.h"
#include "browser/SilentPage.h"
#include "browser/WebEngineBrowser.h"
#include "webpages/DynamicCollector.h"
#include "webpages/PageImages.h"

namespace {

// The scroll timer as the scrolling sets it.
struct ScrollTimerRecord : ScrollTimer {
    // Only the on/off state is kept and the period is dropped, because the tests check just that
    // scrolling left the timer enabled.
    void setEnabled(bool on) override { enabled = on; }
    void setPeriod(int) override {}
    bool enabled = false;
};

// Pictures that the page's script adds only when the view reaches the bottom.
const char* kLazyPage = R"(<html><body style="margin:0">
<img name="" src="/pic/first.jpg" width="10" height="10">
<div style="height:4000px">top</div>
<script>
window.addEventListener('scroll', function () {
  if (window.loaded || window.scrollY + window.innerHeight < document.body.scrollHeight - 20) return;
  window.loaded = true;
  for (var i = 1; i <= 3; ++i) {
    var img = document.createElement('img');
    img.src = '/pic/lazy' + i + '.jpg';
    document.body.appendChild(img);
  }
});
</script></body></html>)";

// A product page as marketplaces build them today: a gallery of thumbnails that a
// script fills in behind data: placeholders when the page is scrolled, a main view and a
// larger view offered as WebP through <picture>, colour swatches as thumbnails, and a
// description loaded into a same-origin frame after scrolling. Beside them a logo and a
// tracking pixel.
const char* kProductPage = R"(<html><head><title>商品</title></head><body style="margin:0">
<img src="/tps/logo.png">
<img src="/t/p.gif" width="1" height="1">
<ul id="gallery"></ul>
<picture><source type="image/webp" srcset="/bao/O1CN01m1.jpg_400x400.jpg_.webp 1x, /bao/O1CN01m1.jpg_800x800.jpg_.webp 2x">
<img src="/bao/O1CN01m1.jpg_400x400.jpg"></picture>
<picture><source type="image/webp" srcset="/bao/O1CN01m4.jpg_.webp"><img src="data:image/gif;base64,R0lGODlhAQABAAAAACw="></picture>
<dl id="colours"><dd><img src="/bao/O1CN01red.jpg_30x30.jpg"></dd><dd><img src="/bao/O1CN01blue.jpg_30x30.jpg"></dd></dl>
<div style="height:3000px"></div>
<div id="description"></div>
<script>
var blank = 'data:image/gif;base64,R0lGODlhAQABAAAAACw=';
['O1CN01m1', 'O1CN01m2', 'O1CN01m3'].forEach(function (name) {
  var img = document.createElement('img');
  img.src = blank;
  img.setAttribute('data-src', '/bao/' + name + '.jpg_60x60q90.jpg');
  document.getElementById('gallery').appendChild(document.createElement('li')).appendChild(img);
});
window.addEventListener('scroll', function () {
  document.querySelectorAll('#gallery img').forEach(function (img) { img.src = img.getAttribute('data-src'); });
  if (window.described || window.scrollY + window.innerHeight < document.body.scrollHeight - 20) return;
  window.described = true;
  var frame = document.createElement('iframe');
  frame.src = '/desc.html';
  document.getElementById('description').appendChild(frame);
});
</script></body></html>)";

// Loaded into the frame that kProductPage's scroll handler adds. One picture sits in src; the
// other is only in data-ks-lazyload behind a data: placeholder. productPageOriginals expects both,
// in that order, after the product's own pictures.
const char* kDescription = R"(<html><body>
<img src="/desc/O1CN01d1.webp">
<img src="data:image/gif;base64,R0lGODlhAQABAAAAACw=" data-ks-lazyload="/desc/O1CN01d2.jpg_.webp">
</body></html>)";

// window.pastDialogs is set between the dialog calls and window.open, so the test can tell that
// the script ran on past the dialogs without waiting for an answer.
const char* kRudePage = R"(<html><body><p>rude</p>
<script>alert('hello'); confirm('sure?'); window.pastDialogs = true; window.open('/popup.html');</script>
</body></html>)";

} // namespace

// One LoopbackServer and one scratch folder serve the whole run. The view and page are rebuilt for
// each test, so no test sees another's document or signal connections.
class TestWebEngineBrowser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readsTheDocument();
    void lazyPicturesAfterScrolling();
    void dialogsAndNewWindowsOpenNothing();
    void pageStillLoadingAnswers();
    void productPageOriginals();

private:
    // Navigates the shared page silently and waits up to 20 s for the load. The browser made here
    // is gone on return, but the loaded document stays on m_page for the caller to read through a
    // new browser.
    bool openAndWait(const QString& path);

    LoopbackServer m_server;
    QTemporaryDir m_scratch;
    // Created in init() and deleted in cleanup(). m_page is made with the view as its argument and
    // is never deleted on its own.
    QWebEngineView* m_view = nullptr;
    SilentPage* m_page = nullptr;
};

void TestWebEngineBrowser::initTestCase()
{
    // These paths stay served for every test; productPageOriginals adds its product paths later on
    // the same server.
    m_server.serve(QStringLiteral("/lazy.html"), kLazyPage);
    m_server.serve(QStringLiteral("/rude.html"), kRudePage);
    m_server.serve(QStringLiteral("/popup.html"), "<p>popup</p>");
    m_server.serve(QStringLiteral("/text.html"),
                   "<html><body><p>hello</p><img name=\"n1\" src=\"pic/a.jpg\" width=\"1\" height=\"1\">"
                   "<img src=\"/pic/b.jpg\"><picture><source srcset=\"/s/1.webp 2x\">"
                   "<img src=\"\" data-original=\"/lazy.jpg\" data-src=\"\" srcset=\"/s/2.jpg 1x\" width=\"10\"></picture>"
                   "</body></html>");
    // A page whose second picture arrives only after the test has looked: it keeps loading.
    m_server.serve(QStringLiteral("/slow.html"),
                   "<html><body><img src=\"/pic/early.jpg\"><img src=\"/hang.jpg\"></body></html>");
    // hang.jpg answers 404 only after 5 s. This keeps /slow.html loading past
    // pageStillLoadingAnswers's 1.5 s and 100 ms waits, while early.jpg is already in the
    // document.
    LoopbackServer::Answer hang;
    hang.status = 404;
    hang.delayMs = 5000;
    m_server.answer(QStringLiteral("/hang.jpg"), hang);
    // Each picture is served as pictureOfSize(3000). The lazy test expects the fourth row's info
    // to read 3K from this fixture.
    for (const char* name : {"a", "b", "first", "early", "lazy1", "lazy2", "lazy3"})
        m_server.serve(QStringLiteral("/pic/%1.jpg").arg(QLatin1String(name)), pictureOfSize(3000), "image/jpeg");
    QVERIFY(m_scratch.isValid());
}

void TestWebEngineBrowser::init()
{
    // The view is shown at 800x600 so the page has a viewport. The pages' scripts compare scrollY
    // + innerHeight with the document height, and that needs a real viewport.
    m_view = new QWebEngineView;
    m_page = new SilentPage(m_view);
    m_view->setPage(m_page);
    m_view->resize(800, 600);
    m_view->show();
}

void TestWebEngineBrowser::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

bool TestWebEngineBrowser::openAndWait(const QString& path)
{
    WebEngineBrowser browser(m_page);
    browser.setSilent(true);
    browser.navigate(m_server.url(path));
    return loadedWithin(browser, 20000);
}

void TestWebEngineBrowser::readsTheDocument()
{
    QVERIFY(openAndWait(QStringLiteral("/text.html")));
    WebEngineBrowser browser(m_page);
    // The page's only text is "hello", five characters, hence the lower bound.
    QVERIFY(textLengthOf(browser) >= 5);
    const QList<PageImage> images = imagesOf(browser);
    // There are three img elements, counting the one inside <picture>. The <source> is not an
    // image of its own; it only feeds that image's srcsets.
    QCOMPARE(images.size(), 3);
    QCOMPARE(images.at(0).name, QStringLiteral("n1"));
    // The relative src pic/a.jpg comes back resolved against /text.html to the server's
    // /pic/a.jpg.
    QCOMPARE(images.at(0).src, m_server.url("/pic/a.jpg"));
    QCOMPARE(images.at(0).declared, QSize(1, 1));
    QCOMPARE(images.at(1).src, m_server.url("/pic/b.jpg"));
    // With no width or height attributes, both sides read -1.
    QCOMPARE(images.at(1).declared, QSize(-1, -1));
    // What modern markup says beside src, as written; pictureAddressOf() resolves it.
    const PageImage& lazy = images.at(2);
    // The values are kept as written, empty ones included. data-src's empty value comes before
    // data-original's, which is not their order in the markup.
    QCOMPARE(lazy.lazy, (QStringList{"", "/lazy.jpg"}));
    // The <source>'s srcset is listed before the img's own.
    QCOMPARE(lazy.srcsets, (QStringList{"/s/1.webp 2x", "/s/2.jpg 1x"}));
    QCOMPARE(lazy.base, m_server.url("/text.html"));
    // Only width is declared, so height stays -1 on its own.
    QCOMPARE(lazy.declared, QSize(10, -1));
    // src and data-src are both empty, and the address resolves to data-original's /lazy.jpg
    // rather than to either srcset entry.
    QCOMPARE(pictureAddressOf(lazy), m_server.url("/lazy.jpg"));
    QCOMPARE(imageCountOf(browser), 3);
}

void TestWebEngineBrowser::lazyPicturesAfterScrolling()
{
    QVERIFY(openAndWait(QStringLiteral("/lazy.html")));
    WebEngineBrowser browser(m_page);
    Recording<DynamicPageObserver> surface;
    ParseRequest request;
    request.threshold = QStringLiteral("1");
    request.currentPath = m_scratch.path();
    // Each call runs a fresh PageParse over the same browser into the same surface. After the
    // second call, rows hold four addresses, not five, so first.jpg is not listed twice.
    const auto parse = [&] {
        PageParse run(request, browser, RunStart(), &surface);
        surface.finish(run);
    };

    parse();
    // Before any scrolling, only first.jpg is in the document.
    QCOMPARE(surface.rows.size(), 1);
    QCOMPARE(surface.rows.at(0).address, m_server.url("/pic/first.jpg"));

    // "自动滚屏" and the ticks that follow it, until the script has added its pictures.
    ScrollTimerRecord timer;
    // At most 40 ticks 100 ms apart, about 4 s plus the steps themselves. The loop stops as soon
    // as the script's three pictures join first.jpg, making 4 images.
    for (int tick = 0; tick < 40 && imageCountOf(browser) < 4; ++tick) {
        // The step takes the timer, two values given as strings the way options are typed, and the
        // browser.
        scrollStep(timer, QStringLiteral("500"), QStringLiteral("200"), browser);
        QTest::qWait(100);
    }
    // Scrolling must have switched the recording timer on.
    QVERIFY(timer.enabled);
    parse();
    QStringList addresses;
    for (const ImageRow& row : surface.rows) addresses << row.address;
    QCOMPARE(addresses, (QStringList{m_server.url("/pic/first.jpg"), m_server.url("/pic/lazy1.jpg"),
                                     m_server.url("/pic/lazy2.jpg"), m_server.url("/pic/lazy3.jpg")}));
    // The fourth row's caption carries a two-digit number, 04, and its info 3K comes from the
    // pictureOfSize(3000) fixture.
    QCOMPARE(surface.rows.at(3).caption, QStringLiteral("NO.04"));
    QCOMPARE(surface.rows.at(3).info, QStringLiteral("3K"));
}

void TestWebEngineBrowser::dialogsAndNewWindowsOpenNothing()
{
    // The page's window.open reaches the page as a request for a new window, and the
    // page answers it (refuses) before the signal returns: once it has come, nothing
    // more is going to open.
    QList<QUrl> asked;
    // Connected before the load, so the request raised while the page's script runs is not missed.
    connect(m_page, &QWebEnginePage::newWindowRequested, this,
            [&asked](QWebEngineNewWindowRequest& request) { asked << request.requestedUrl(); });
    QVERIFY(openAndWait(QStringLiteral("/rude.html")));
    WebEngineBrowser browser(m_page);
    // The script went on past its dialogs: none of them waited for an answer.
    QCOMPARE(evaluated(browser, QStringLiteral("window.pastDialogs === true"), QWebEngineScript::MainWorld), QVariant(true));
    // The request arrives asynchronously, so the test waits up to 10 s for it.
    QTRY_VERIFY_WITH_TIMEOUT(!asked.isEmpty(), 10000);
    QCOMPARE(asked, QList<QUrl>{QUrl(m_server.url("/popup.html"))});
    // The popup was refused: its address was never fetched.
    QCOMPARE(m_server.hits(QStringLiteral("/popup.html")), 0);
    // The test's view is the only top-level widget, so no dialog or second window was made.
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);
    QVERIFY(!QApplication::activeModalWidget());
    // The view did not navigate away from the page that asked.
    QCOMPARE(m_view->url(), QUrl(m_server.url("/rude.html")));
}

void TestWebEngineBrowser::pageStillLoadingAnswers()
{
    // The browser is built here with a second argument of 2000, unlike the one-argument form the
    // other tests use.
    WebEngineBrowser browser(m_page, 2000);
    browser.setSilent(true);
    browser.navigate(m_server.url(QStringLiteral("/slow.html")));
    // hang.jpg keeps the load open for 5 s, so the load cannot finish within 1.5 s.
    QVERIFY(!loadedWithin(browser, 1500));
    // The document can be read even while it loads: both img elements are listed before the load
    // ends.
    QTRY_COMPARE_WITH_TIMEOUT(imageCountOf(browser), 2, 5000);
    QCOMPARE(imagesOf(browser).value(0).src, m_server.url("/pic/early.jpg"));
    // The load has still not finished, so the reads above happened during it.
    QVERIFY(!loadedWithin(browser, 100));
}

// With 原图 and a pixel minimum, the list holds exactly the product's originals: each
// once, in the order the page shows them, the description's included; no logo, no
// tracker, no placeholder, no thumbnail whose original is out of reach.
void TestWebEngineBrowser::productPageOriginals()
{
    // These paths are registered by this test only.
    m_server.serve(QStringLiteral("/item.htm"), kProductPage);
    m_server.serve(QStringLiteral("/desc.html"), kDescription);
    m_server.serve(QStringLiteral("/tps/logo.png"), pictureBytes("PNG", {120, 40}), "image/png");
    m_server.serve(QStringLiteral("/t/p.gif"), pictureBytes("GIF", {1, 1}), "image/gif");
    // Every thumbnail and WebP variant is served as the same 60x60 JPEG. That is below the 400x400
    // minimum, so none of them passes on its own size.
    const QByteArray thumb = pictureBytes("JPEG", {60, 60});
    for (const char* name : {"m1.jpg_60x60q90.jpg", "m2.jpg_60x60q90.jpg", "m3.jpg_60x60q90.jpg", "m1.jpg_400x400.jpg",
                             "m1.jpg_400x400.jpg_.webp", "m1.jpg_800x800.jpg_.webp", "m4.jpg_.webp",
                             "red.jpg_30x30.jpg", "blue.jpg_30x30.jpg"})
        m_server.serve(QStringLiteral("/bao/O1CN01") + QLatin1String(name), thumb, "image/jpeg");
    // Full-size 800x800 originals are served for m1 to m4 and for red only. blue has none, so its
    // swatch must not appear in the list.
    for (const char* name : {"m1", "m2", "m3", "m4", "red"})
        m_server.serve(QStringLiteral("/bao/O1CN01%1.jpg").arg(QLatin1String(name)),
                       pictureBytes("JPEG", {800, 800}), "image/jpeg");
    // The description pictures are 750x1000, above the 400x400 minimum, so they are kept as they
    // are.
    m_server.serve(QStringLiteral("/desc/O1CN01d1.webp"), pictureBytes("WEBP", {750, 1000}), "image/webp");
    m_server.serve(QStringLiteral("/desc/O1CN01d2.jpg"), pictureBytes("JPEG", {750, 1000}), "image/jpeg");

    QVERIFY(openAndWait(QStringLiteral("/item.htm")));
    WebEngineBrowser browser(m_page);
    Recording<DynamicPageObserver> surface;
    ScrollTimerRecord timer;
    // The page holds eleven images once the gallery is filled and the description frame has
    // loaded. They are the logo, the pixel, three gallery images, two <picture> imgs, two swatches
    // and two description pictures. The loop allows up to 60 ticks.
    for (int tick = 0; tick < 60 && imageCountOf(browser) < 11; ++tick) {
        scrollStep(timer, QStringLiteral("500"), QStringLiteral("200"), browser);
        QTest::qWait(100);
    }
    QCOMPARE(imageCountOf(browser), 11);

    // The loopback host stands in for Alibaba's picture host.
    const OriginalRules rules = OriginalRules::standard().withHostAlias("127.0.0.1", "img.alicdn.com");
    ParseRequest request;
    // Threshold 0 with a 400x400 minimum removes the 120x40 logo, the 1x1 pixel and the 60x60
    // thumbnails. originals asks for each thumbnail's full-size address instead.
    request.threshold = QStringLiteral("0");
    request.minWidth = QStringLiteral("400");
    request.minHeight = QStringLiteral("400");
    request.originals = true;
    request.currentPath = m_scratch.path();
    request.rules = &rules;
    PageParse run(request, browser, RunStart(), &surface);
    const RunOutcome outcome = surface.finish(run);
    // The run must report no failures, so the unreachable blue original did not count as one.
    QVERIFY(outcome.failures().isEmpty());
    QStringList addresses;
    for (const ImageRow& row : surface.rows) addresses << row.address;
    // m1 appears once, although three of its variants are on the page. m4 comes from a WebP
    // <source> whose img is a data: placeholder. red is kept, blue is absent, and the two
    // description pictures follow.
    QCOMPARE(addresses, (QStringList{m_server.url("/bao/O1CN01m1.jpg"), m_server.url("/bao/O1CN01m2.jpg"),
                                     m_server.url("/bao/O1CN01m3.jpg"), m_server.url("/bao/O1CN01m4.jpg"),
                                     m_server.url("/bao/O1CN01red.jpg"), m_server.url("/desc/O1CN01d1.webp"),
                                     m_server.url("/desc/O1CN01d2.jpg")}));
    // The pixel size is read from the served WEBP picture, 750x1000.
    QCOMPARE(surface.rows.at(5).pixels, QSize(750, 1000));
    // d2 was reached through data-ks-lazyload's .jpg_.webp address and reduced to
    // /desc/O1CN01d2.jpg. Its row is marked as an original.
    QCOMPARE(surface.rows.at(6).original, std::optional<bool>(true));
}

KORVANE_BROWSER_TEST_MAIN(TestWebEngineBrowser)

#include "tst_webenginebrowser.moc"
