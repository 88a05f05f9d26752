// The embedded browser trusts the CA of [network] ca_file as the transfers do, and no
// certificate beyond it: a page over HTTPS from a real server on loopback.
#include <QApplication>
#include <QWebEngineView>
#include <QtTest>

#include "BrowserTestMain.h"
#include "H2TestServer.h"
#include "browser/SilentPage.h"
#include "browser/WebEngineBrowser.h"

class TestBrowserTls : public QObject {
    Q_OBJECT

    QTemporaryDir m_site;
    TestCa m_ca;
    TestCa m_other;

private slots:
    void initTestCase()
    {
        if (const QString why = H2TestServer::unavailableReason(); !why.isEmpty()) QSKIP(qPrintable(why));
        QVERIFY2(m_ca.create(), qPrintable(m_ca.error()));
        QVERIFY2(m_other.create(), qPrintable(m_other.error()));
        QFile page(m_site.filePath("page.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><head><title>signed</title></head><body><p>hello</p></body></html>");
    }

    // Not silent (as the window's browser mostly is): what the CA does not vouch for is
    // refused all the same.
    void trustsTheSettingsCaOnly_data()
    {
        QTest::addColumn<QString>("caFile");   // "own": the CA that signed the server's certificate
        QTest::addColumn<bool>("loads");
        QTest::newRow("the settings' CA") << "own" << true;
        QTest::newRow("another CA") << "other" << false;
        QTest::newRow("no extra CA") << "" << false;
    }
    void trustsTheSettingsCaOnly()
    {
        QFETCH(QString, caFile);
        QFETCH(bool, loads);
        H2TestServer server;
        QVERIFY2(server.start(m_site.path(), m_ca), qPrintable(server.error()));
        QWebEngineView view;
        auto* page = new SilentPage(caFile == "own" ? m_ca.certificateFile()
                                    : caFile == "other" ? m_other.certificateFile() : QString(), &view);
        view.setPage(page);
        view.resize(800, 600);
        view.show();
        WebEngineBrowser browser(page);
        browser.navigate(server.url("/page.html"));
        QVERIFY(loadedWithin(browser, 30000));
        QCOMPARE(browser.lastLoadOk(), loads);
        QCOMPARE(evaluated(browser, "document.title").toString() == "signed", loads);
        QCOMPARE(server.requests().isEmpty(), !loads);   // a refused server is asked for nothing
    }
};

KORVANE_BROWSER_TEST_MAIN(TestBrowserTls)
#include "tst_browsertls.moc"
