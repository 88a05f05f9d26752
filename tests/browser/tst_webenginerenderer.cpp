// Product pages shown by the engine for a collection: a page its script builds from a JSON
// request is read once built and scrolled, with the pictures it shows in page order;
// pages wait their turn beyond the limit; a cancelled page is never answered.
#include <QtTest>

#include "BrowserTestMain.h"
#include "LoopbackServer.h"
#include "PictureFixtures.h"
#include "browser/WebEngineRenderer.h"
#include "marketplaces/ProductPageData.h"

namespace {

// The page as today's shops send it: an empty app, and a script that asks for the product
// and builds the gallery, its JSON-LD and a lazy description; more description pictures
// come when the view reaches the end.
const char* kScriptPage = R"(<html><head><title>loading</title></head><body style="margin:0">
<div id="app"></div>
<script>
fetch('/api/item.json').then(function (r) { return r.json(); }).then(function (item) {
  var ld = document.createElement('script');
  ld.type = 'application/ld+json';
  ld.text = JSON.stringify({'@context': 'https://schema.org', '@type': 'Product', name: item.name, image: item.pictures});
  document.head.appendChild(ld);
  var app = document.getElementById('app');
  item.pictures.forEach(function (p) { var i = document.createElement('img'); i.src = p; app.appendChild(i); });
  var lazy = document.createElement('img');
  lazy.src = 'data:image/gif;base64,R0lGODlhAQABAAAAACw=';
  lazy.setAttribute('data-src', '/d/lazy.jpg');
  app.appendChild(lazy);
  var pixel = document.createElement('img');
  pixel.src = '/t/pixel.gif'; pixel.width = 1; pixel.height = 1;
  app.appendChild(pixel);
  var tall = document.createElement('div');
  tall.style.height = '4000px';
  app.appendChild(tall);
});
window.addEventListener('scroll', function () {
  if (window.more || window.scrollY + window.innerHeight < document.body.scrollHeight - 20) return;
  window.more = true;
  setTimeout(function () {
    var i = document.createElement('img'); i.src = '/d/after-scroll.jpg'; document.body.appendChild(i);
  }, 100);
});
</script></body></html>)";

const char* kItem = R"({"name": "Script Coat", "pictures": ["/p/coat1.jpg", "/p/coat2.jpg"]})";

// Every page shown, waited for on the event loop.
RenderedPage shownPage(WebEngineRenderer& renderer, const QString& address)
{
    return answerOf<RenderedPage>([&](auto answer) { renderer.render(address, answer); });
}

} // namespace

class TestWebEngineRenderer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pageBuiltByScript();
    void pageThatCannotBeOpened();
    void pagesWaitTheirTurnAndCancelled();

private:
    LoopbackServer m_server;
};

void TestWebEngineRenderer::initTestCase()
{
    m_server.serve("/script.html", kScriptPage);
    m_server.serve("/api/item.json", kItem, "application/json");
    for (const char* path : {"/p/coat1.jpg", "/p/coat2.jpg", "/d/lazy.jpg", "/d/after-scroll.jpg"})
        m_server.serve(path, pictureBytes("PNG", QSize(40, 30)), "image/png");
    m_server.serve("/t/pixel.gif", pictureBytes("GIF", QSize(1, 1)), "image/gif");
    LoopbackServer::Answer slow;
    slow.body = "<html><body><img src=\"/p/coat1.jpg\"></body></html>";
    slow.delayMs = 400;
    for (int i = 0; i < 4; ++i) m_server.answer(QStringLiteral("/slow/%1.html").arg(i), slow);
}

void TestWebEngineRenderer::pageBuiltByScript()
{
    WebEngineRenderer renderer;
    renderer.setPace({500, 100});
    const RenderedPage page = shownPage(renderer, m_server.url("/script.html"));
    QCOMPARE(page.problem, QString());
    QCOMPARE(page.address, m_server.url("/script.html"));
    const ProductPageData data = productPageData(page.html, page.address);
    QCOMPARE(data.name, QString("Script Coat"));
    QCOMPARE(data.pictures, (QStringList{m_server.url("/p/coat1.jpg"), m_server.url("/p/coat2.jpg")}));
    // In page order, the lazy one by its real address; the tracker is none.
    QCOMPARE(page.pictures, (QStringList{m_server.url("/p/coat1.jpg"), m_server.url("/p/coat2.jpg"),
                                         m_server.url("/d/lazy.jpg"), m_server.url("/d/after-scroll.jpg")}));
}

void TestWebEngineRenderer::pageThatCannotBeOpened()
{
    WebEngineRenderer renderer;
    const RenderedPage page = shownPage(renderer, "http://127.0.0.1:1/item.html");
    QCOMPARE(page.problem, QString("浏览器无法打开网页 http://127.0.0.1:1/item.html"));
    QCOMPARE(page.pictures, QStringList{});
}

void TestWebEngineRenderer::pagesWaitTheirTurnAndCancelled()
{
    WebEngineRenderer renderer(QString(), 2);
    renderer.setPace({500, 50});
    m_server.clearRequests();
    QStringList answered;
    QEventLoop loop;
    int tickets[4] = {};
    for (int i = 0; i < 4; ++i) {
        const QString address = m_server.url(QStringLiteral("/slow/%1.html").arg(i));
        tickets[i] = renderer.render(address, [&, address](const RenderedPage& page) {
            QCOMPARE(page.pictures, QStringList{m_server.url("/p/coat1.jpg")});
            answered << address;
            if (answered.size() == 3) loop.quit();
        });
    }
    renderer.cancel(tickets[1]);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    QTest::qWait(200);
    answered.sort();
    QCOMPARE(answered, (QStringList{m_server.url("/slow/0.html"), m_server.url("/slow/2.html"), m_server.url("/slow/3.html")}));

    // Two at once: the third page is asked for only once one of the first two is answered.
    QList<qint64> arrived;
    for (const LoopbackServer::Request& r : m_server.requests())
        if (r.path.startsWith("/slow/")) arrived << r.arrivedMs;
    QCOMPARE(arrived.size(), 3);
    QVERIFY2(arrived.at(2) - arrived.at(0) >= 400, qPrintable(QString::number(arrived.at(2) - arrived.at(0))));
}

KORVANE_BROWSER_TEST_MAIN(TestWebEngineRenderer)
#include "tst_webenginerenderer.moc"
