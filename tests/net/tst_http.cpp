#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "FailingPages.h"
#include "FileContents.h"
#include "LoopbackServer.h"
#include "PictureFixtures.h"
#include "Ports.h"
#include "TransferHarness.h"
#include "net/Transfer.h"
#include "text/CodePage.h"

namespace {

const QByteArray kGbkTitle("\xc9\xcc\xc6\xb7\xb1\xea\xcc\xe2", 8);   // 商品标题
// The same title as text; each successful decode of kGbkTitle in these tests should produce this.
const QString kTitle = QString::fromUtf8("商品标题");
// The smallest body that is a picture.
const QByteArray kPicture = pictureWith({});

// A port on loopback with nothing listening.
QString refusedUrl()
{
    return QStringLiteral("http://127.0.0.1:1/x");
}

// Writes bytes to path and fails the running test if the file can't be opened; the file is closed
// when it goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// The tests in this class run in order against one server, so a route registered by one test is
// still served in the tests after it.
class TestHttp : public QObject {
    Q_OBJECT

    LoopbackServer m_server;
    TransferSession m_net{NetworkLimits()};   // the run every call below is part of

private slots:
    // Runs once, before any test.
    void initTestCase()
    {
        // Clears the proxy variables so that no proxy setting from the environment can stand
        // between the session and the loopback server.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        m_server.serve("/gbk.html", "<title>" + kGbkTitle + "</title>", "text/html");
        // The 404 answer still has a body, so the row that fetches it shows that an error page's
        // body is never returned as the page.
        m_server.serve("/missing.html", "<h1>gone</h1>", "text/html", 404);
        m_server.redirect("/moved", "/gbk.html");
    }

    // The plain fetch

    void plainFetch_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        // On every failure row the expected text is an empty string, which is all plainPage gives
        // back when a fetch fails.
        QTest::newRow("empty address") << QString() << QString();
        QTest::newRow("unknown host") << unknownHostUrl() << QString();
        QTest::newRow("connection refused") << refusedUrl() << QString();
        QTest::newRow("not an address") << "::nonsense::" << QString();
        QTest::newRow("other scheme refused") << "file:///etc/hostname" << QString();
        QTest::newRow("404 gives nothing") << m_server.url("/missing.html") << QString();
        QTest::newRow("gbk page") << m_server.url("/gbk.html") << "<title>" + kTitle + "</title>";
        QTest::newRow("redirect followed") << m_server.url("/moved") << "<title>" + kTitle + "</title>";
    }
    void plainFetch()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QCOMPARE(plainPage(m_net, address, 936), expected);
    }

    void plainFetchSendsItsAgent()
    {
        plainPage(m_net, m_server.url("/gbk.html"), 936);
        // last() is the most recent request the server logged, and that request came from the
        // fetch just above.
        QCOMPARE(m_server.requests().last().userAgent, QByteArray("Internet Explorer 6.0"));
        QCOMPARE(m_server.requests().last().method, QByteArray("GET"));
    }

    // The address as it goes on the wire: what the server saw on the request line.
    // %1 stands for the server's root.
    void addressOnTheWire_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("plain") << "%1/p/a.jpg" << QByteArray("/p/a.jpg");
        QTest::newRow("no path") << "%1" << QByteArray("/");
        QTest::newRow("space") << "%1/p/a b.jpg" << QByteArray("/p/a%20b.jpg");
        QTest::newRow("tab") << "%1/p/a\tb.jpg" << QByteArray("/p/a%09b.jpg");
        QTest::newRow("non-ASCII as UTF-8") << "%1/图片/商品.jpg"
                                            << QByteArray("/%E5%9B%BE%E7%89%87/%E5%95%86%E5%93%81.jpg");
        QTest::newRow("escapes not escaped again") << "%1/p/a%20b%E5%9B%BE.jpg" << QByteArray("/p/a%20b%E5%9B%BE.jpg");
        QTest::newRow("escapes kept, in upper case (the same address)") << "%1/p/a%2fb.jpg" << QByteArray("/p/a%2Fb.jpg");
        QTest::newRow("a stray percent escaped") << "%1/p/100%.jpg" << QByteArray("/p/100%25.jpg");
        QTest::newRow("escaped and raw side by side") << "%1/p/a%20b c.jpg" << QByteArray("/p/a%20b%20c.jpg");
        QTest::newRow("query kept, blanks and non-ASCII escaped")
            << "%1/s?q=商品 x&n=1" << QByteArray("/s?q=%E5%95%86%E5%93%81%20x&n=1");
        QTest::newRow("escaped query as written") << "%1/s?u=http%3A%2F%2Fx%2Fy" << QByteArray("/s?u=http%3A%2F%2Fx%2Fy");
        QTest::newRow("query without a path") << "%1?a=1" << QByteArray("/?a=1");
        QTest::newRow("fragment not sent") << "%1/p/a.jpg#top" << QByteArray("/p/a.jpg");
        QTest::newRow("fragment after a query") << "%1/s?q=1#商品 x" << QByteArray("/s?q=1");
        QTest::newRow("blanks at the ends dropped") << " \t%1/p/a.jpg \r\n" << QByteArray("/p/a.jpg");
        QTest::newRow("dot segments resolved") << "%1/p/../q/./a.jpg" << QByteArray("/q/a.jpg");
    }
    void addressOnTheWire()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, target);
        // Clearing the log first lets the size check below prove that one address cost exactly one
        // request, with no retry and no extra hop.
        m_server.clearRequests();
        // QString::arg replaces only the lowest-numbered marker, %1, so escapes such as %20 or %2f
        // in the rows are left as written.
        plainPage(m_net, address.arg(m_server.url(QString())), 936);
        QCOMPARE(m_server.requests().size(), 1);
        QCOMPARE(m_server.requests().first().target, target);
    }

    // A page that failed yields no text, only why: an error page, a body cut short, one too
    // slow or past the page cap holds nothing a run could take for the page.
    void failedPageYieldsNothing_data() { addFailingPageRows(); }
    void failedPageYieldsNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, word);
        // The page the server answers with is a title padded with 20000 bytes of filler; the kind
        // of failure decides what the server sends and which limits the session below runs under.
        const FailingPage failing = failingPage(kind, "<title>" + kGbkTitle + "</title>" + QByteArray(20000, 'a'));
        m_server.answer("/failing/" + kind + ".html", failing.answer);
        // Each row gets its own session built with the failing limits, so those limits never reach
        // the shared m_net.
        TransferSession net(failing.limits);
        const PageText page = pageTextOf(fetch(net, pageTextRequest(m_server.url("/failing/" + kind + ".html"))), 936);
        QCOMPARE(page.text, QString());
        QCOMPARE(wordOf(page.error), word);
    }

    // The browser-like fetch

    void browserLikeFetch_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        const QByteArray utf8 = kTitle.toUtf8();
        QTest::newRow("charset in the header")
            << QByteArray("text/html; charset=GBK") << kGbkTitle << kTitle;
        QTest::newRow("quoted utf-8 in the header")
            << QByteArray("text/html; charset=\"utf-8\"") << utf8 << kTitle;
        QTest::newRow("meta charset")
            << QByteArray("text/html") << "<meta charset=\"gb2312\"><p>" + kGbkTitle
            << "<meta charset=\"gb2312\"><p>" + kTitle;
        QTest::newRow("meta http-equiv")
            << QByteArray("text/html")
            << "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">" + utf8
            << "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">" + kTitle;
        // The header declares utf-8 and the meta tag declares gbk, and the body decodes as UTF-8,
        // so the header takes precedence.
        QTest::newRow("header wins over meta")
            << QByteArray("text/html; charset=utf-8") << "<meta charset=gbk>" + utf8
            << "<meta charset=gbk>" + kTitle;
        QTest::newRow("unknown charset: byte by byte")
            << QByteArray("text/html; charset=x-klingon") << QByteArray("\xe9t\xe9")
            << QString::fromLatin1("\xe9t\xe9");
        QTest::newRow("none declared: byte by byte")
            << QByteArray("text/plain") << kGbkTitle << QString::fromLatin1(kGbkTitle);
    }
    void browserLikeFetch()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        m_server.serve("/page", body, contentType);
        QCOMPARE(browserPage(m_net, m_server.url("/page")), expected);
        // The browser-like fetch announces itself as Mozilla/5.0, where the plain fetch sends an
        // Internet Explorer agent.
        QCOMPARE(m_server.requests().last().userAgent, QByteArray("Mozilla/5.0"));
    }

    void browserLikeFetchFollowsRedirects()
    {
        m_server.serve("/gbk-declared", kGbkTitle, "text/html; charset=gbk");
        // The first hop is a 301 to an absolute address and the second uses the default status
        // with a relative path, so both kinds of Location are followed.
        m_server.redirect("/hop1", m_server.url("/hop2"), 301);
        m_server.redirect("/hop2", "/gbk-declared");
        QCOMPARE(browserPage(m_net, m_server.url("/hop1")), kTitle);
    }

    void browserLikeFetchErrors_data()
    {
        QTest::addColumn<QString>("address");
        // An empty expected text accepts any message as long as the message isn't empty.
        QTest::addColumn<QString>("text");   // empty: any non-empty text
        QTest::newRow("404") << m_server.url("/missing.html")
                             << "无法打开网页 " + m_server.url("/missing.html") + "（服务器回答 404（找不到文件））";
        QTest::newRow("connection refused") << refusedUrl() << QString();
        QTest::newRow("unknown host") << unknownHostUrl() << QString();
        QTest::newRow("empty address") << QString() << QString();
    }
    void browserLikeFetchErrors()
    {
        QFETCH(QString, address);
        QFETCH(QString, text);
        try {
            browserPage(m_net, address);
            // Reached only when browserPage returns normally; any failure to fetch must throw
            // instead.
            QFAIL("no error");
        } catch (const ClientError& e) {
            if (text.isEmpty())
                QVERIFY(!e.text().isEmpty());
            else
                QCOMPARE(e.text(), text);
        }
    }

    void browserLikeFetchRedirectLoop()
    {
        // The path redirects to itself, so following it never ends on its own; the fetch has to
        // give up and throw.
        m_server.redirect("/loop", "/loop");
        QVERIFY_THROWS_EXCEPTION(ClientError, browserPage(m_net, m_server.url("/loop")));
    }

    // Pictures

    void pictureDownload()
    {
        QTemporaryDir dir;
        const QByteArray picture = pictureOfSize(70000, '\x89');
        m_server.serve("/a.jpg", picture, "image/jpeg");
        m_server.redirect("/go.jpg", "/a.jpg");
        const QString dest = dir.filePath("0.jpg");
        // The picture is 70000 bytes, enough that it cannot arrive in one tiny answer.
        QVERIFY(savePicture(m_net, m_server.url("/a.jpg"), dest));
        QCOMPARE(readFile(dest), picture);
        QVERIFY(savePicture(m_net, m_server.url("/go.jpg"), dir.filePath("1.jpg")));
        QCOMPARE(readFile(dir.filePath("1.jpg")), picture);
        // Hidden is in the filter so that a dot-named temporary file would also show up; only the
        // two pictures may be there.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"0.jpg", "1.jpg"}));
    }

    // The picture is written through a private temporary file, but ends up with the
    // mode of an ordinary new file, or keeps the mode of the file it replaces. A new
    // file's mode follows the umask the program started with: it is read once, never
    // set and reset while other threads create files.
    void pictureDownloadMode()
    {
        QTemporaryDir dir;
        m_server.serve("/a.jpg", kPicture, "image/jpeg");
        // umask returns the previous mask, which is the one the program started with. Setting 077
        // here checks that savePicture does not read the umask again on each call.
        const mode_t mask = ::umask(077);   // the umask at start; the change comes too late
        const QString fresh = dir.filePath("0.jpg");
        QVERIFY(savePicture(m_net, m_server.url("/a.jpg"), fresh));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &info), 0);
        // Worked case: with a starting umask of 022 the new file must be 0644, however strict the
        // current mask is.
        QCOMPARE(info.st_mode & 0777, 0666 & ~mask);
        const QString kept = dir.filePath("1.jpg");
        writeFile(kept, "earlier");
        QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QVERIFY(savePicture(m_net, m_server.url("/a.jpg"), kept));
        ::umask(mask);
        QCOMPARE(readFile(kept), kPicture);
        // The 0x0777 mask keeps Qt's User, Group and Other flags and drops the separate Owner
        // ones, so the old 0600 file must still be user read/write only.
        QCOMPARE(QFileInfo(kept).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
    }

    void pictureDownloadIntoMissingFolder()
    {
        QTemporaryDir dir;
        m_server.serve("/a.jpg", kPicture, "image/jpeg");
        // A target in a folder that doesn't exist fails, and no folder is made along the way.
        QVERIFY(!savePicture(m_net, m_server.url("/a.jpg"), dir.filePath("no/such/0.jpg")));
        QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    void downloadFailureKeepsEarlierFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("404") << "/missing.html";
        QTest::newRow("cut off") << "/cut.jpg";
        QTest::newRow("refused") << "refused";
    }
    void downloadFailureKeepsEarlierFile()
    {
        QFETCH(QString, path);
        // This answer is 100000 bytes long and has cutAfter set to 30000; it serves the "cut off"
        // row.
        LoopbackServer::Answer cut;
        cut.body = QByteArray(100000, 'p');
        cut.cutAfter = 30000;
        m_server.answer("/cut.jpg", cut);
        QTemporaryDir dir;
        const QString dest = dir.filePath("0.jpg");
        writeFile(dest, "earlier");
        // "refused" is not a path on the server; it stands for the loopback port with nothing
        // listening.
        const QString source = path == "refused" ? refusedUrl() : m_server.url(path);
        QVERIFY(!savePicture(m_net, source, dest));
        QCOMPARE(readFile(dest), QByteArray("earlier"));
        // Whatever the reason for the failure, the earlier file keeps its bytes and no temporary
        // file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"0.jpg"});
    }

    void pictureDownloadOddTargets()
    {
        QTemporaryDir dir;
        m_server.serve("/a.jpg", kPicture, "image/jpeg");
        QVERIFY(!savePicture(m_net, m_server.url("/a.jpg"), dir.path()));   // a folder
        QVERIFY(!savePicture(m_net, m_server.url("/a.jpg"), QString()));
        // An empty source address fails before anything is written, so x.jpg must not exist
        // afterwards.
        QVERIFY(!savePicture(m_net, QString(), dir.filePath("x.jpg")));
        QVERIFY(!QFile::exists(dir.filePath("x.jpg")));
    }

    // A transfer waits without holding the event loop: what else the program has to do
    // goes on meanwhile.
    void eventLoopTurnsWhileTransfersWait()
    {
        LoopbackServer::Answer slow;
        slow.body = "late";
        slow.delayMs = 300;
        m_server.answer("/slow", slow);
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        // Over the 300 ms delay a 10 ms timer would tick about 30 times if the loop kept turning;
        // the check below asks for only 10, which leaves room for a busy machine.
        tick.start(10);
        QCOMPARE(plainPage(m_net, m_server.url("/slow")), QString("late"));
        // The tick count is printed when the check fails.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    }
};

// A QCoreApplication is enough here: the timers and sockets need an event loop but no GUI.
QTEST_GUILESS_MAIN(TestHttp)
#include "tst_http.moc"
