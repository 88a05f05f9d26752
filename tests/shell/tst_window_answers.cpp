// The window keeps answering a screen reader while a run works: nothing in a run blocks
// the window's thread, so every question over the accessibility bus is answered quickly,
// from the click to the closing box.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWebEngineView>

#include "AccessibilityProbe.h"
#include "LoopbackServer.h"
#include "MarketPages.h"
#include "OwnDisplay.h"
#include "PictureFixtures.h"
#include "WindowFixture.h"

namespace {

// Forty pictures are served by each server. The marketplace run must save exactly this many files,
// and the parse must list exactly this many rows.
constexpr int kPictures = 40;
// This is the bound on longestOwnMs, the part of the longest wait that the window itself spent. It
// is checked only in builds without the address sanitizer.
constexpr qint64 kLongestWaitMs = 200;

} // namespace

class TestWindowAnswers : public QObject, WindowFixture {
    Q_OBJECT

    WindowManager m_windowManager;
    MarketServer m_market;
    LoopbackServer m_pages;
    AccessibilityProbe m_probe;
    QString m_busAddress;

    // Runs `work` (which clicks and waits for the run's end) while the probe asks.
    void answeredThroughout(const std::function<void()>& work)
    {
        // The probe starts before `work`, so the questions cover the whole run from the click
        // onward. If it cannot start, the test fails with the probe's own problem text.
        if (!m_probe.start(m_busAddress)) QFAIL(qPrintable(m_probe.problem));
        work();
        // The count is read before the probe stops. A run that drew fewer than ten questions fails
        // here, so the timing check never rests on a handful of samples.
        const int during = m_probe.rounds();
        m_probe.stop();
        QVERIFY2(during >= 10, qPrintable(QStringLiteral("only %1 questions asked during the run").arg(during)));
        qInfo("%d questions, the longest wait %lld ms, %lld ms of it the window's own", during,
              m_probe.longestMs(), m_probe.longestOwnMs());
#ifndef __SANITIZE_ADDRESS__   // a checked build is several times slower: the bound is the plain build's
        // The check uses longestOwnMs rather than longestMs, so only the window's share of a wait
        // counts against the 200 ms bound.
        QVERIFY2(m_probe.longestOwnMs() <= kLongestWaitMs,
                 qPrintable(QStringLiteral("a screen reader waited %1 ms").arg(m_probe.longestOwnMs())));
#endif
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_windowManager.start());
        m_busAddress = AccessibilityProbe::busAddress();
        QVERIFY2(!m_busAddress.isEmpty(), "no accessibility bus (make deps installs at-spi2-core)");

        // The marketplace item page lists kPictures img tags in a ul inside the imgzoom-thumb-main
        // div. Each carries a src2 address on the market host, numbered a0 to a39.
        QString html = "<html><head><meta charset=\"utf-8\"><title>answers</title></head><body>"
                       "<div class=\"imgzoom-thumb-main\"><ul>";
        for (int i = 0; i < kPictures; ++i)
            html += QStringLiteral("<li><img src2=\"http://%1/size/102400/a%2_800x800.jpg\"></li>").arg(m_market.host()).arg(i);
        m_market.setUtf8Page("/item/answers.html", html + "</ul></div></body></html>");

        // The gallery for the parse test has kPictures img tags. Each path /pic/N.jpg is served
        // with pictureBytes output as image/jpeg.
        QByteArray page = "<html><head><title>Gallery</title></head><body>";
        for (int i = 0; i < kPictures; ++i) {
            const QByteArray path = "/pic/" + QByteArray::number(i) + ".jpg";
            m_pages.serve(QString::fromLatin1(path), pictureBytes("JPEG", {800, 800}, 100 * 1024), "image/jpeg");
            page += "<img src=\"" + path + "\">";
        }
        m_pages.serve(QStringLiteral("/gallery.html"), page + "</body></html>");
    }

    void cleanupTestCase()
    {
        m_windowManager.stop();
        removeOwnRuntimeFolder();
    }

    void init() { QVERIFY(enterTempFolder() && showWindow(windowSettingsWith(marketSettings(m_market)))); }
    void cleanup()
    {
        // The probe is stopped again here because a failed check in answeredThroughout can return
        // before its own stop call. Latencies go back to zero so the next test starts unslowed.
        m_probe.stop();
        closeWindow();
        m_market.setLatency(0);
        m_pages.setLatency(0);
    }

    void duringAMarketplaceRun()
    {
        m_frmsave->setSaveRoot(QDir::currentPath() + "/");
        find<QPlainTextEdit>("mmosuning")->setPlainText("http://" + m_market.host() + "/item/answers.html");
        // Each market response waits 150 ms, which stretches the run so the probe gets many rounds
        // in.
        m_market.setLatency(150);
        answeredThroughout([&] { clickAndWait(find<QToolButton>("btn5")); });
        // After a failed probe check, the result checks below are skipped.
        if (QTest::currentTestFailed()) return;
        QCOMPARE(m_errors, QStringList{});
        QCOMPARE(m_boxes, QStringList{"采集完毕！"});
        // The save root is the current temp folder, so every picture lands under answers/主图 there.
        QCOMPARE(QDir("answers/主图").entryList(QDir::Files).size(), kPictures);
    }

    void duringAParse()
    {
        find<QLineEdit>("edturl")->setText(m_pages.url("/gallery.html"));
        clickAndWait(find<QPushButton>("btn1"));
        // The gallery must be loaded in wb1 before btn3 can parse it. Loading waits up to 10 s for
        // the page title.
        QTRY_COMPARE_WITH_TIMEOUT(find<QWebEngineView>("wb1")->page()->title(), QStringLiteral("Gallery"), 10000);
        m_boxes.clear();
        // The parse is slowed by 50 ms per response, and m_boxes has just been cleared so it holds
        // only boxes raised after this point.
        m_pages.setLatency(50);
        answeredThroughout([&] { clickAndWait(find<QPushButton>("btn3")); });
        if (QTest::currentTestFailed()) return;
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        QCOMPARE(m_window->rows().size(), kPictures);
    }
};

int main(int argc, char** argv) { return runOnOwnDisplayAndBus<TestWindowAnswers>(argc, argv); }

#include "tst_window_answers.moc"
