/*
 * Tests OriginalRules, which turns a resized or re-encoded image address back into its original.
 * For Alibaba CDN hosts it drops '_...' renditions after the real extension. For JD hosts it moves
 * the size folder to n0 and drops suffixes after the extension. On any host it strips
 * image-processing query items and '@' renditions. withHostAlias gives a copy of the rules in
 * which another host counts as an Alibaba host.
 */
#include <QtTest>

#include "text/OriginalRules.h"

// The rule table on addresses as the services write them; nothing is fetched.
class TestOriginalRules : public QObject {
    Q_OBJECT
private slots:
    void originals_data();
    void originals();
    void hostAlias();
};

void TestOriginalRules::originals_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("original");

    // Alibaba CDN: each '_...' rendition after the image's own extension is dropped, so
    // 'x.jpg_60x60q90.jpg' becomes 'x.jpg'.
    const QString ali = QStringLiteral("https://img.alicdn.com/imgextra/i1/2200/");
    QTest::newRow("alicdn size and quality") << ali + "O1CN01x_!!2200.jpg_60x60q90.jpg" << ali + "O1CN01x_!!2200.jpg";
    QTest::newRow("alicdn webp") << ali + "O1CN01x.jpg_.webp" << ali + "O1CN01x.jpg";
    // Renditions stack, and the address goes back to the first extension: png_400x400.jpg_.webp
    // ends as .png.
    QTest::newRow("alicdn png, two renditions") << ali + "O1CN01x.png_400x400.jpg_.webp" << ali + "O1CN01x.png";
    // Subdomains are matched, and the extension keeps its capitals.
    QTest::newRow("alicdn subdomain, upper case")
        << "http://gw.alicdn.com/bao/A.JPG_310x310.jpg" << "http://gw.alicdn.com/bao/A.JPG";
    // The query string survives the cut.
    QTest::newRow("alicdn query kept") << ali + "x.jpg_60x60.jpg?v=2" << ali + "x.jpg?v=2";
    QTest::newRow("alicdn original") << ali + "O1CN01x.jpg" << ali + "O1CN01x.jpg";
    // The last segment c.png has no rendition, so the '_b' in the folder name is left alone.
    QTest::newRow("alicdn folder with extension") << ali + "a.jpg_b/c.png" << ali + "a.jpg_b/c.png";

    // JD: the size folder (n1, n5, n12) becomes n0, the 's54x54_' prefix goes, and '!q70', '.dpg',
    // '.webp' and '.avif' after the extension go.
    const QString jd = QStringLiteral("https://img10.360buyimg.com/");
    QTest::newRow("jd size folder and prefix") << jd + "n5/s54x54_jfs/t1/123/4/5/abc.jpg" << jd + "n0/jfs/t1/123/4/5/abc.jpg";
    QTest::newRow("jd quality, dpg and webp") << jd + "n1/jfs/t1/abc.jpg!q70.dpg.webp" << jd + "n0/jfs/t1/abc.jpg";
    QTest::newRow("jd avif") << jd + "n12/jfs/t1/abc.png.avif" << jd + "n0/jfs/t1/abc.png";
    // Other first folders are left as they are.
    QTest::newRow("jd other folder") << jd + "imgzone/jfs/t1/abc.jpg" << jd + "imgzone/jfs/t1/abc.jpg";
    // A host that only starts with the JD name but lies under another domain is not matched.
    QTest::newRow("jd host only") << "https://img.360buyimg.com.example.org/n5/a.jpg.webp"
                                  << "https://img.360buyimg.com.example.org/n5/a.jpg.webp";

    // Only the x-oss-process item leaves the query; v=1 stays.
    QTest::newRow("oss process, other items kept")
        << "https://b.oss-cn-hangzhou.aliyuncs.com/p/a.jpg?x-oss-process=image/resize,w_60&v=1"
        << "https://b.oss-cn-hangzhou.aliyuncs.com/p/a.jpg?v=1";
    // imageView2 and imageMogr2 queries are removed on any host, and a fragment stays.
    QTest::newRow("imageView2, on any host") << "http://cdn.example.org/a.png?imageView2/2/w/200/h/200"
                                             << "http://cdn.example.org/a.png";
    QTest::newRow("imageMogr2, fragment kept") << "http://cdn.example.org/a.png?imageMogr2/thumbnail/60x#top"
                                               << "http://cdn.example.org/a.png#top";
    // An '@' rendition after the extension is dropped, but an '@' before the extension is part of
    // the name.
    QTest::newRow("@ rendition") << "http://img.example.org/p/a.jpg@100w_100h_1e" << "http://img.example.org/p/a.jpg";
    QTest::newRow("@ before the extension stays") << "http://img.example.org/p/logo@2x.png"
                                                  << "http://img.example.org/p/logo@2x.png";

    // The '_60x60.jpg' rule needs an Alibaba CDN host.
    QTest::newRow("alicdn rendition elsewhere") << "http://img.example.org/x.jpg_60x60.jpg"
                                                << "http://img.example.org/x.jpg_60x60.jpg";
    // Text with no scheme or host comes back unchanged.
    QTest::newRow("not an address") << "x.jpg_60x60.jpg" << "x.jpg_60x60.jpg";
}

void TestOriginalRules::originals()
{
    QFETCH(QString, address);
    QFETCH(QString, original);
    QCOMPARE(OriginalRules::standard().originalOf(address), original);
}

void TestOriginalRules::hostAlias()
{
    const OriginalRules rules = OriginalRules::standard().withHostAlias(QStringLiteral("127.0.0.1"),
                                                                         QStringLiteral("img.alicdn.com"));
    QCOMPARE(rules.originalOf(QStringLiteral("http://127.0.0.1:8080/bao/a.jpg_60x60.jpg")),
             QStringLiteral("http://127.0.0.1:8080/bao/a.jpg"));
    // The alias follows the Alibaba rows only.
    QCOMPARE(rules.originalOf(QStringLiteral("http://127.0.0.1:8080/n5/a.jpg.webp")),
             QStringLiteral("http://127.0.0.1:8080/n5/a.jpg.webp"));
    // withHostAlias returns new rules; standard() itself still does not know the alias.
    QCOMPARE(OriginalRules::standard().originalOf(QStringLiteral("http://127.0.0.1:8080/bao/a.jpg_60x60.jpg")),
             QStringLiteral("http://127.0.0.1:8080/bao/a.jpg_60x60.jpg"));
}

QTEST_GUILESS_MAIN(TestOriginalRules)
#include "tst_originalrules.moc"
