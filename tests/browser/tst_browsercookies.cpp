// The browser's cookies reach the collectors' requests to the site that set them, and
// no other, and are kept in a private cookie file.
#include <QNetworkCookie>
#include <QTemporaryDir>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QtTest>
#include <sys/stat.h>

#include "BrowserTestMain.h"
#include "LoopbackServer.h"
#include "browser/BrowserCookies.h"
#include "net/CookieJar.h"
#include "TransferHarness.h"
#include "net/Transfer.h"

class TestBrowserCookies : public QObject {
    Q_OBJECT

    LoopbackServer m_server;
    QTemporaryDir m_dir;
    QWebEnginePage m_page;   // the profile's cookie store answers once a page has loaded

    QWebEngineCookieStore* store() const { return QWebEngineProfile::defaultProfile()->cookieStore(); }
    QString file() const { return m_dir.filePath(QStringLiteral("Korvane/cookies.txt")); }

    // The Cookie header of a collector's request to `host` (the test server's port). The
    // browser's own requests (its page's icon) may come meanwhile: only the collector's counts.
    QByteArray cookieSent(const QString& host)
    {
        m_server.clearRequests();
        TransferSession net{NetworkLimits()};
        plainPage(net, m_server.url(QStringLiteral("/fetch")).replace(QStringLiteral("127.0.0.1"), host));
        for (const LoopbackServer::Request& request : m_server.requests())
            if (request.path == "/fetch") return request.header("Cookie");
        return QByteArray("(no request)");
    }

    QByteArray fileText() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static QNetworkCookie hostCookie(const QByteArray& name, const QByteArray& value)
    {
        QNetworkCookie c(name, value);
        c.setPath(QStringLiteral("/"));
        return c;   // no domain: host-only for the origin it is set for
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_server.fallback([](const QByteArray&) { return LoopbackServer::Answer{}; });
        // A login page: a host-only cookie, and one for its domain and subdomains.
        LoopbackServer::Answer login;
        login.body = "<html><body>signed in</body></html>";
        login.headers = {{"Set-Cookie", "host_sid=h1; Path=/"}, {"Set-Cookie", "dom_sid=d1; Domain=a.localhost; Path=/"}};
        m_server.answer(QStringLiteral("/login"), login);
        QSignalSpy loaded(&m_page, &QWebEnginePage::loadFinished);
        m_page.setUrl(QUrl(QStringLiteral("about:blank")));
        QVERIFY(loaded.wait(20000));
    }

    void init()
    {
        store()->deleteAllCookies();
        CookieJar::clear();
        QFile::remove(file());
    }

    void setAndDeletedThroughTheStore()
    {
        BrowserCookies mirror(store(), file());
        const QNetworkCookie sid = hostCookie("sid", "secret-1");
        store()->setCookie(sid, QUrl(m_server.url()));
        QTRY_COMPARE_WITH_TIMEOUT(cookieSent("127.0.0.1"), QByteArray("sid=secret-1"), 10000);
        QCOMPARE(cookieSent("localhost"), QByteArray());

        // Written a moment later: private, in the format libcurl reads.
        QTRY_VERIFY_WITH_TIMEOUT(fileText().contains("\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tsecret-1\n"), 5000);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(file()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));

        store()->deleteCookie(sid, QUrl(m_server.url()));
        QTRY_COMPARE_WITH_TIMEOUT(cookieSent("127.0.0.1"), QByteArray(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!fileText().contains("secret-1"), 5000);
        QVERIFY(fileText().startsWith("# Netscape HTTP Cookie File\n"));
    }

    // A page's Set-Cookie: the host-only cookie stays with its host, the domain cookie
    // goes to the subdomains too, neither to another site.
    void setByAPage()
    {
        BrowserCookies mirror(store(), file());
        QSignalSpy loaded(&m_page, &QWebEnginePage::loadFinished);
        m_page.setUrl(QUrl(m_server.url(QStringLiteral("/login")).replace(QStringLiteral("127.0.0.1"), QStringLiteral("a.localhost"))));
        QVERIFY(loaded.wait(20000));
        QVERIFY(loaded.first().first().toBool());

        QTRY_COMPARE_WITH_TIMEOUT(CookieJar::cookies().size(), 2, 10000);
        const QByteArray both = cookieSent("a.localhost");
        QVERIFY2(both.contains("host_sid=h1") && both.contains("dom_sid=d1"), both.constData());
        QCOMPARE(cookieSent("b.a.localhost"), QByteArray("dom_sid=d1"));
        QCOMPARE(cookieSent("localhost"), QByteArray());
        QCOMPARE(cookieSent("127.0.0.1"), QByteArray());
    }

    // The lasting cookies of the last session come back into the browser, and so to
    // the collectors; a session cookie does not outlive its session.
    void lastingCookiesComeBack()
    {
        Cookie lasting;
        lasting.domain = "127.0.0.1";
        lasting.name = "keep";
        lasting.value = "k1";
        lasting.expiry = QDateTime::currentSecsSinceEpoch() + 3600;
        Cookie session = lasting;
        session.name = "once";
        session.expiry = 0;
        QVERIFY(CookieJar::add(lasting) && CookieJar::add(session));
        QDir().mkpath(QFileInfo(file()).path());
        CookieJar::save(file());
        CookieJar::clear();

        BrowserCookies mirror(store(), file());
        QTRY_COMPARE_WITH_TIMEOUT(cookieSent("127.0.0.1"), QByteArray("keep=k1"), 10000);
        QCOMPARE(cookieSent("localhost"), QByteArray());
    }

    void savedWhenAskedAfterAChange()
    {
        BrowserCookies mirror(store(), file());
        mirror.save();
        QVERIFY(!QFile::exists(file()));   // nothing changed: nothing written
        QSignalSpy added(store(), &QWebEngineCookieStore::cookieAdded);
        store()->setCookie(hostCookie("sid", "s"), QUrl(m_server.url()));
        QVERIFY(added.wait(10000));
        mirror.save();   // at once, without the delay
        QVERIFY(fileText().contains("\tsid\ts\n"));
    }
};

KORVANE_BROWSER_TEST_MAIN(TestBrowserCookies)

#include "tst_browsercookies.moc"
