// The transfers' cookie store: a cookie goes only where its domain, host-only flag and
// path let it, and its file is private, written in one step and read back whole or not
// at all.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "FileContents.h"
#include "LoopbackServer.h"
#include "net/CookieJar.h"
#include "TransferHarness.h"
#include "net/Transfer.h"
#include "text/Errors.h"

// Registers Cookie as a metatype so data rows can carry a whole Cookie in one column.
Q_DECLARE_METATYPE(Cookie)

namespace {

// Builds the cookie the rows vary; the defaults give sid=secret-1 on path "/", and every field not
// set here keeps Cookie's own default.
Cookie cookie(const QByteArray& domain, bool hostOnly, const QByteArray& name = "sid",
              const QByteArray& value = "secret-1", const QByteArray& path = "/")
{
    Cookie c;
    c.domain = domain;
    c.hostOnly = hostOnly;
    c.name = name;
    c.value = value;
    c.path = path;
    return c;
}

// Gives only the permission bits of the file, or 0 when stat fails, so a missing file never
// compares equal to 0600.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

// Sets the mode with chmod after writing, so the file gets exactly that mode whatever the umask;
// false on a failed open, a short write or a failed chmod.
bool writeFile(const QString& path, const QByteArray& bytes, mode_t mode)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) return false;
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

class tst_cookiejar : public QObject {
    Q_OBJECT

    LoopbackServer m_server;
    // Holds the files the save and load tests write and the folders they make.
    QTemporaryDir m_dir;

    // The Cookie header a GET of `path` on the test server sent, asked for by `host`.
    QByteArray cookieSent(const QString& host, const QString& path = QStringLiteral("/"))
    {
        // Cleared first, so the last request seen is the one this call made.
        m_server.clearRequests();
        TransferSession net{NetworkLimits()};
        plainPage(net, m_server.url(path).replace(QStringLiteral("127.0.0.1"), host));
        // "(no request)" equals neither an empty header nor a cookie string, so a request that
        // never arrived fails the comparison instead of passing as "no cookie sent".
        return m_server.requests().isEmpty() ? QByteArray("(no request)") : m_server.requests().last().header("Cookie");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Every path gets a default answer, so any page asked for arrives and only the request's
        // headers matter.
        m_server.fallback([](const QByteArray&) { return LoopbackServer::Answer{}; });
    }

    // The jar is shared by the whole process; clearing it before each test keeps one test's
    // cookies out of the next.
    void init() { CookieJar::clear(); }

    // Lines of a cookie file as libcurl writes them: read and written back alike.
    void fileLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("domain");
        QTest::addColumn<bool>("hostOnly");
        QTest::addColumn<bool>("httpOnly");
        QTest::addColumn<QByteArray>("value");
        // Fields in order: domain, subdomain flag, path, secure flag, expiry, name, value; FALSE
        // in the second field reads as host-only.
        QTest::newRow("host-only") << QByteArray("127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tabc")
                                   << QByteArray("127.0.0.1") << true << false << QByteArray("abc");
        // The leading dot is taken off the domain and TRUE reads as not host-only; writing back
        // puts both again, along with the secure flag and the expiry.
        QTest::newRow("domain, secure, expiring") << QByteArray(".example.com\tTRUE\t/shop\tTRUE\t1999999999\tsid\tabc")
                                                  << QByteArray("example.com") << false << false << QByteArray("abc");
        // A line starting "#HttpOnly_" is a cookie, not a comment: the prefix sets httpOnly and is
        // removed from the domain.
        QTest::newRow("http-only") << QByteArray("#HttpOnly_.example.com\tTRUE\t/\tFALSE\t0\tsid\tabc")
                                   << QByteArray("example.com") << false << true << QByteArray("abc");
        // A trailing tab with nothing after it is an empty value, not a missing field.
        QTest::newRow("empty value") << QByteArray("www.example.com\tFALSE\t/\tFALSE\t0\tsid\t")
                                     << QByteArray("www.example.com") << true << false << QByteArray();
    }
    void fileLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, domain);
        QFETCH(bool, hostOnly);
        QFETCH(bool, httpOnly);
        QFETCH(QByteArray, value);
        // The CR LF added here must not reach the value: netscapeLine gives back the line without
        // it, byte for byte.
        const std::optional<Cookie> c = Cookie::fromNetscapeLine(line + "\r\n");
        QVERIFY(c);
        QCOMPARE(c->domain, domain);
        QCOMPARE(c->hostOnly, hostOnly);
        QCOMPARE(c->httpOnly, httpOnly);
        QCOMPARE(c->name, QByteArray("sid"));
        QCOMPARE(c->value, value);
        QCOMPARE(c->netscapeLine(), line);
    }

    void notCookies_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("comment") << QByteArray("# Netscape HTTP Cookie File");
        // Each row must give no Cookie at all, never a partly filled one.
        QTest::newRow("blank") << QByteArray("   ");
        QTest::newRow("too few fields") << QByteArray("example.com\tFALSE\t/\tFALSE\t0");
        QTest::newRow("too many fields") << QByteArray("example.com\tFALSE\t/\tFALSE\t0\ta\tb\tc");
        QTest::newRow("flag not TRUE or FALSE") << QByteArray("example.com\tYES\t/\tFALSE\t0\tsid\tabc");
        QTest::newRow("expiry not a number") << QByteArray("example.com\tFALSE\t/\tFALSE\tsoon\tsid\tabc");
        QTest::newRow("expiry negative") << QByteArray("example.com\tFALSE\t/\tFALSE\t-5\tsid\tabc");
        QTest::newRow("no name") << QByteArray("example.com\tFALSE\t/\tFALSE\t0\t\tabc");
        QTest::newRow("path not absolute") << QByteArray("example.com\tFALSE\tshop\tFALSE\t0\tsid\tabc");
        // No tabs at all, so no fields.
        QTest::newRow("Set-Cookie header") << QByteArray("Set-Cookie: sid=abc; Domain=example.com");
    }
    void notCookies()
    {
        QFETCH(QByteArray, line);
        QVERIFY(!Cookie::fromNetscapeLine(line));
    }

    // A field that would split the line, or start a second one, makes no line at all:
    // the value could otherwise plant a cookie for another site.
    void unwritableCookies_data()
    {
        QTest::addColumn<Cookie>("c");
        // The value carries a line break followed by a whole second line for evil.test.
        QTest::newRow("line break in value") << cookie("a.test", true, "sid", "x\nevil.test\tFALSE\t/\tFALSE\t0\tsid\ty");
        QTest::newRow("tab in name") << cookie("a.test", true, "s\tid");
        QTest::newRow("NUL in value") << cookie("a.test", true, "sid", QByteArray("x\0y", 3));
        QTest::newRow("no domain") << cookie("", true);
        QTest::newRow("no name") << cookie("a.test", true, "");
        // A leading dot is refused in the domain field itself, though the written line puts one
        // there for domain cookies.
        QTest::newRow("domain with a dot") << cookie(".a.test", false);
    }
    void unwritableCookies()
    {
        QFETCH(Cookie, c);
        // An unwritable cookie gives an empty line, add refuses it, and the jar stays empty.
        QCOMPARE(c.netscapeLine(), QByteArray());
        QVERIFY(!CookieJar::add(c));
        QVERIFY(CookieJar::cookies().isEmpty());
    }

    // libcurl's matching decides; what matters is that a host-only cookie stays host-only.
    // *.localhost names reach this machine without a resolver.
    void sentOnlyWhereItBelongs_data()
    {
        QTest::addColumn<Cookie>("c");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("sent");
        QTest::newRow("host-only, its host") << cookie("127.0.0.1", true) << "127.0.0.1" << "/" << true;
        QTest::newRow("host-only, another host") << cookie("127.0.0.1", true) << "localhost" << "/" << false;
        QTest::newRow("host-only, a subdomain") << cookie("a.localhost", true) << "b.a.localhost" << "/" << false;
        QTest::newRow("domain, itself") << cookie("a.localhost", false) << "a.localhost" << "/" << true;
        QTest::newRow("domain, a subdomain") << cookie("a.localhost", false) << "b.a.localhost" << "/" << true;
        QTest::newRow("domain, a sibling") << cookie("a.localhost", false) << "c.localhost" << "/" << false;
        // "/shop/item" lies below the path "/shop", so the cookie goes; "/other" does not.
        QTest::newRow("path, below it") << cookie("127.0.0.1", true, "sid", "secret-1", "/shop") << "127.0.0.1"
                                        << "/shop/item" << true;
        QTest::newRow("path, elsewhere") << cookie("127.0.0.1", true, "sid", "secret-1", "/shop") << "127.0.0.1"
                                         << "/other" << false;
    }
    void sentOnlyWhereItBelongs()
    {
        QFETCH(Cookie, c);
        QFETCH(QString, host);
        QFETCH(QString, path);
        QFETCH(bool, sent);
        QVERIFY(CookieJar::add(c));
        // A cookie not sent leaves the Cookie header empty, which is the expected QByteArray().
        QCOMPARE(cookieSent(host, path), sent ? QByteArray("sid=secret-1") : QByteArray());
    }

    void addReplacesRemoveAndClearTakeAway()
    {
        QVERIFY(CookieJar::add(cookie("127.0.0.1", true, "a", "1")));
        QVERIFY(CookieJar::add(cookie("127.0.0.1", true, "b", "2")));
        QVERIFY(CookieJar::add(cookie("127.0.0.1", true, "a", "3")));   // replaces a=1
        // Same host, host-only flag, name and path: adding a=3 took the place of a=1, so two
        // cookies remain.
        QCOMPARE(CookieJar::cookies().size(), 2);
        QVERIFY(cookieSent("127.0.0.1").contains("a=3"));
        QVERIFY(!cookieSent("127.0.0.1").contains("a=1"));

        CookieJar::remove(cookie("127.0.0.1", true, "a", "3"));
        // With a gone, only b is sent.
        QCOMPARE(cookieSent("127.0.0.1"), QByteArray("b=2"));
        QCOMPARE(CookieJar::cookies(), QList<Cookie>{cookie("127.0.0.1", true, "b", "2")});
        // Only the cookie with the same host-only flag goes: these are two cookies.
        CookieJar::remove(cookie("127.0.0.1", false, "b", "2"));
        QCOMPARE(cookieSent("127.0.0.1"), QByteArray("b=2"));

        CookieJar::clear();
        QCOMPARE(cookieSent("127.0.0.1"), QByteArray());
        QVERIFY(CookieJar::cookies().isEmpty());
    }

    void savedFileIsPrivateAndReadsBack()
    {
        const QString path = m_dir.filePath("data/Korvane/cookies.txt");   // its folder made
        QVERIFY(QDir().mkpath(m_dir.filePath("data/Korvane")));
        // The old file is 0644 and the umask is set to 022, so a save that kept the old mode or
        // followed the umask would show 0644, not 0600.
        QVERIFY(writeFile(path, "old", 0644));
        // umask returns the earlier mask, put back after the save so later tests are unaffected.
        const mode_t mask = ::umask(022);
        Cookie session = cookie("127.0.0.1", true, "sid", "secret-1");
        session.httpOnly = true;
        Cookie lasting = cookie("example.com", false, "pref", "zh", "/shop");
        lasting.expiry = 1999999999;
        lasting.secure = true;
        QVERIFY(CookieJar::add(session));
        QVERIFY(CookieJar::add(lasting));
        CookieJar::save(path);
        ::umask(mask);

        QCOMPARE(modeOf(path), mode_t(0600));   // not the old file's mode, nor the umask's
        // Only cookies.txt stands in the folder: no temporary or second file is left beside it.
        QCOMPARE(QDir(m_dir.filePath("data/Korvane")).entryList(QDir::Files | QDir::Hidden), QStringList{"cookies.txt"});
        const QByteArray text = readFile(path);
        QVERIFY(text.startsWith("# Netscape HTTP Cookie File\n"));
        // A host-only httpOnly session cookie: HttpOnly_ prefix, FALSE subdomain flag, expiry 0.
        QVERIFY(text.contains("\n#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tsecret-1\n"));
        // A domain cookie is written with a leading dot and TRUE, keeping its path, secure flag
        // and expiry.
        QVERIFY(text.contains("\n.example.com\tTRUE\t/shop\tTRUE\t1999999999\tpref\tzh\n"));

        CookieJar::clear();
        // Both cookies come back from the saved file, and the session cookie is sent again.
        CookieJar::load(path);
        QCOMPARE(cookieSent("127.0.0.1"), QByteArray("sid=secret-1"));
        QCOMPARE(CookieJar::cookies().size(), 2);
    }

    void expiredCookiesAreNotLoaded()
    {
        const QString path = m_dir.filePath("expired.txt");
        // Expiry 1000 seconds after the epoch is long past, so old=gone is dropped; expiry 0 marks
        // a session cookie, which is kept.
        QVERIFY(writeFile(path, "127.0.0.1\tFALSE\t/\tFALSE\t1000\told\tgone\n"
                                "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tsecret-1\n", 0600));
        CookieJar::load(path);
        QCOMPARE(cookieSent("127.0.0.1"), QByteArray("sid=secret-1"));
    }

    void saveFailureNamesTheFile()
    {
        QVERIFY(writeFile(m_dir.filePath("plain"), "x", 0600));
        const QString path = m_dir.filePath("plain/cookies.txt");   // its folder is a file
        try {
            CookieJar::save(path);
            QFAIL("saved under a file");
        } catch (const FileError& error) {
            // The message names the path in the platform's own separators.
            QVERIFY2(error.text().contains(QDir::toNativeSeparators(path)), qPrintable(error.text()));
        }
    }

    // Refused before anything goes in, naming the file and never a cookie's value.
    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");   // -1: no file
        QTest::addColumn<QString>("why");
        const QByteArray good = "127.0.0.1\tFALSE\t/\tFALSE\t0\tfrom_file\tsecret-2\n";
        QTest::newRow("missing") << good << -1 << "找不到";
        // A mode with any group or other bit is refused; the message shows it in octal, here 0640.
        QTest::newRow("group-readable") << good << 0640 << "不是私有文件（权限 0640）";
        QTest::newRow("world-readable") << good << 0604 << "不是私有文件";
        QTest::newRow("group-writable") << good << 0620 << "不是私有文件";
        QTest::newRow("a line that is not a cookie") << good + "127.0.0.1\tFALSE\t/\tsecret-3\n" << 0600 << "第 2 行不是 Cookie";
    }
    void refusedFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(QString, why);
        const QString path = m_dir.filePath(QStringLiteral("refused-%1.txt").arg(QTest::currentDataTag()));
        if (mode >= 0) QVERIFY(writeFile(path, content, mode_t(mode)));
        // Added before the load; the final check shows a refused file neither adds from_file nor
        // empties the jar.
        QVERIFY(CookieJar::add(cookie("127.0.0.1", true)));
        try {
            CookieJar::load(path);
            QFAIL("loaded");
        } catch (const FileError& error) {
            QVERIFY2(error.text().contains(QDir::toNativeSeparators(path)), qPrintable(error.text()));
            QVERIFY2(error.text().contains(why), qPrintable(error.text()));
            // The values secret-1, secret-2 and secret-3 all contain "secret", so this covers
            // cookies from both the jar and the file.
            QVERIFY(!error.text().contains("secret"));
        }
        QCOMPARE(cookieSent("127.0.0.1"), QByteArray("sid=secret-1"));
    }
};

QTEST_GUILESS_MAIN(tst_cookiejar)
#include "tst_cookiejar.moc"
