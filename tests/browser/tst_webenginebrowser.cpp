#include <QtTest>
#include <QApplication>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <unistd.h>

#include "BrowserTestMain.h"
#include "DynamicCollector.h"
#include "LoopbackServer.h"
#include "RecordingSurface.h"
#include "MemoryWebpageSurfaces.h"
#include "SilentPage.h"
#include "WebEngineBrowser.h"

namespace {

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

const char* kRudePage = R"(<html><body><p>rude</p>
<script>alert('hello'); confirm('sure?'); window.pastDialogs = true; window.open('/popup.html');</script>
</body></html>)";

} // namespace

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

private:
    bool openAndWait(const QString& path);

    LoopbackServer m_server;
    QTemporaryDir m_scratch;
    QWebEngineView* m_view = nullptr;
    SilentPage* m_page = nullptr;
};

void TestWebEngineBrowser::initTestCase()
{
    m_server.serve(QStringLiteral("/lazy.html"), kLazyPage);
    m_server.serve(QStringLiteral("/rude.html"), kRudePage);
    m_server.serve(QStringLiteral("/popup.html"), "<p>popup</p>");
    m_server.serve(QStringLiteral("/text.html"),
                   "<html><body><p>hello</p><img name=\"n1\" src=\"pic/a.jpg\"><img src=\"/pic/b.jpg\"></body></html>");
    // A page whose second picture arrives only after the test has looked: it keeps loading.
    m_server.serve(QStringLiteral("/slow.html"),
                   "<html><body><img src=\"/pic/early.jpg\"><img src=\"/hang.jpg\"></body></html>");
    LoopbackServer::Answer hang;
    hang.status = 404;
    hang.delayMs = 5000;
    m_server.answer(QStringLiteral("/hang.jpg"), hang);
    for (const char* name : {"a", "b", "first", "early", "lazy1", "lazy2", "lazy3"})
        m_server.serve(QStringLiteral("/pic/%1.jpg").arg(QLatin1String(name)), QByteArray(3000, 'x'), "image/jpeg");
    QVERIFY(m_scratch.isValid());
}

void TestWebEngineBrowser::init()
{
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
    return browser.waitForLoad(20000);
}

void TestWebEngineBrowser::readsTheDocument()
{
    QVERIFY(openAndWait(QStringLiteral("/text.html")));
    WebEngineBrowser browser(m_page);
    QVERIFY(browser.rootTextLength() >= 5);
    QCOMPARE(browser.images(), (QList<PageImage>{{"n1", m_server.url("/pic/a.jpg")}, {"", m_server.url("/pic/b.jpg")}}));
    QCOMPARE(browser.imageCount(), 2);
}

void TestWebEngineBrowser::lazyPicturesAfterScrolling()
{
    QVERIFY(openAndWait(QStringLiteral("/lazy.html")));
    WebEngineBrowser browser(m_page);
    RecordingSurface surface;
    surface.path = m_scratch.path();
    MemoryDynamicPage tab;
    tab.daxiao = QStringLiteral("1");

    parsePictures(surface, tab, browser);
    QCOMPARE(surface.rows.size(), 1);
    QCOMPARE(surface.rows.at(0).address, m_server.url("/pic/first.jpg"));

    // "自动滚屏" and the ticks that follow it, until the script has added its pictures.
    for (int tick = 0; tick < 40 && browser.imageCount() < 4; ++tick) {
        scrollStep(tab, browser);
        QTest::qWait(100);
    }
    QVERIFY(tab.timerEnabled);
    parsePictures(surface, tab, browser);
    QStringList addresses;
    for (const ImageRow& row : surface.rows) addresses << row.address;
    QCOMPARE(addresses, (QStringList{m_server.url("/pic/first.jpg"), m_server.url("/pic/lazy1.jpg"),
                                     m_server.url("/pic/lazy2.jpg"), m_server.url("/pic/lazy3.jpg")}));
    QCOMPARE(surface.rows.at(3).caption, QStringLiteral("NO.04"));
    QCOMPARE(surface.rows.at(3).info, QStringLiteral("3K"));
}

void TestWebEngineBrowser::dialogsAndNewWindowsOpenNothing()
{
    // The page's window.open reaches the page as a request for a new window, and the
    // page answers it (refuses) before the signal returns: once it has come, nothing
    // more is going to open.
    QList<QUrl> asked;
    connect(m_page, &QWebEnginePage::newWindowRequested, this,
            [&asked](QWebEngineNewWindowRequest& request) { asked << request.requestedUrl(); });
    QVERIFY(openAndWait(QStringLiteral("/rude.html")));
    WebEngineBrowser browser(m_page);
    // The script went on past its dialogs: none of them waited for an answer.
    QCOMPARE(browser.evaluate(QStringLiteral("window.pastDialogs === true"), QWebEngineScript::MainWorld), QVariant(true));
    QTRY_VERIFY_WITH_TIMEOUT(!asked.isEmpty(), 10000);
    QCOMPARE(asked, QList<QUrl>{QUrl(m_server.url("/popup.html"))});
    QCOMPARE(m_server.hits(QStringLiteral("/popup.html")), 0);
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_view->url(), QUrl(m_server.url("/rude.html")));
}

void TestWebEngineBrowser::pageStillLoadingAnswers()
{
    WebEngineBrowser browser(m_page, 2000);
    browser.setSilent(true);
    browser.navigate(m_server.url(QStringLiteral("/slow.html")));
    QVERIFY(!browser.waitForLoad(1500));
    QTRY_COMPARE_WITH_TIMEOUT(browser.imageCount(), 2, 5000);
    QCOMPARE(browser.images().value(0).src, m_server.url("/pic/early.jpg"));
    QVERIFY(!browser.waitForLoad(100));
}

KORVANE_BROWSER_TEST_MAIN(TestWebEngineBrowser)

#include "tst_webenginebrowser.moc"
