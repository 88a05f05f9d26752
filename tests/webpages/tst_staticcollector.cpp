/*
 * Tests the static-page collector: siteRootOf, cleanPiece, toggledFormats and correctedRows as
 * plain functions, and StaticPageCollection end to end against a LoopbackServer that serves pages
 * encoded in code page 936. StaticRecording stores what a run shows through the StaticPageObserver
 * callbacks; its collect builds a StaticPageRequest, runs it through finish and keeps the
 * RunOutcome. Collect rows check the title, the root, the memo lines, the numbered rows, the
 * counter and the closing message. Other slots cover pages that cannot be fetched and the 原图 path,
 * where a host alias lets the standard rules apply to loopback addresses so originals are fetched
 * from the same server.
 */
#include <QtTest>

#include "LoopbackServer.h"
#include "PictureFixtures.h"
#include "RunHarness.h"
#include "text/CodePage.h"
#include "webpages/StaticCollector.h"

// Registered so that lists of ImageRow can be table columns and QFETCH targets.
Q_DECLARE_METATYPE(QList<ImageRow>)

namespace {

// What the static page's run told, recorded.
struct StaticRecording : Recording<StaticPageObserver> {
    // Each callback overwrites its field, so only the last text shown is kept.
    void webNameShown(const QString& text) override { webName = text; }
    void siteRootShown(const QString& text) override { root = text; }
    void piecesShown(const QStringList& lines) override { memo = lines; }

    // "开始" on `address` with the format boxes `formats`.
    const RunOutcome& collect(const QString& address, const QString& formats = QStringLiteral(".jpg,"),
                              bool originals = false, const OriginalRules& rules = OriginalRules::standard())
    {
        // rules is passed by pointer; the run ends before collect returns, so the pointer never
        // outlives the argument, even a default temporary.
        StaticPageRequest request;
        request.address = address;
        request.formats = formats;
        request.originals = originals;
        request.rules = &rules;
        StaticPageCollection run(request, RunStart(), this);
        // Keeping the outcome in a member lets collect return a reference that stays valid after
        // the local run is destroyed.
        m_outcome = finish(run);
        return m_outcome;
    }

    // Starts non-empty so unreachablePage can tell that a failed run cleared the web name.
    QString webName = QStringLiteral("当前未操作");
    QString root;
    QStringList memo;

private:
    RunOutcome m_outcome;
};

// Builds an expected row from caption and address with the fixed info and type texts; pixels and
// the original flag keep their defaults.
ImageRow row(const QString& caption, const QString& address)
{
    return {caption, address, QStringLiteral("图片"), QStringLiteral("网站")};
}

} // namespace

class TestStaticCollector : public QObject {
    Q_OBJECT
private slots:

    void siteRoot_data();
    void siteRoot();
    void cleaning_data();
    void cleaning();
    void collect_data();
    void collect();
    void unreachablePage_data();
    void unreachablePage();
    void formatBoxes_data();
    void formatBoxes();
    void correction_data();
    void correction();
    void collectOriginals();

private:
    // One server serves every slot; collect_data reads its port to build expected addresses.
    LoopbackServer m_server;
};

void TestStaticCollector::siteRoot_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("root");
    // index.html or index.htm, the scheme and a trailing slash are removed; only one trailing
    // slash goes, so "a.com//" keeps "a.com/".
    QTest::newRow("index.html") << "http://www.example.com/index.html" << "www.example.com";
    QTest::newRow("https path") << "https://www.example.com/shop/" << "www.example.com/shop";
    QTest::newRow("index.htm") << "http://a.example.cn/index.htm" << "a.example.cn";
    QTest::newRow("no scheme") << "www.example.com" << "www.example.com";
    QTest::newRow("one slash only") << "http://a.com//" << "a.com/";
}

void TestStaticCollector::siteRoot()
{
    QFETCH(QString, address);
    QFETCH(QString, root);
    QCOMPARE(siteRootOf(address), root);
}

void TestStaticCollector::cleaning_data()
{
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QString>("cleaned");
    // Leading "/", "../", "./", schemes, "//" and style text up to url( are removed, leaving a
    // path or host-led piece.
    QTest::newRow("root path") << "/img/a.jpg" << "img/a.jpg";
    QTest::newRow("parent path") << "../img/a.jpg" << "img/a.jpg";
    QTest::newRow("dot path") << "./pic/a.jpg" << "pic/a.jpg";
    QTest::newRow("http") << "http://img.example.com/a.jpg" << "img.example.com/a.jpg";
    QTest::newRow("https") << "https://img.example.com/a.jpg" << "img.example.com/a.jpg";
    QTest::newRow("protocol relative") << "//cdn.example.net/a.jpg" << "cdn.example.net/a.jpg";
    QTest::newRow("style") << "background-image: url(/bg/b.png" << "bg/b.png";
    QTest::newRow("style shorthand") << "  background:url(../bg/c.png" << "bg/c.png";
    QTest::newRow("plain") << "img/a.jpg" << "img/a.jpg";
    // Only the leading prefix goes, never a later piece of the path.
    QTest::newRow("repeated folder") << "/pics/pics/a1.jpg" << "pics/pics/a1.jpg";
    QTest::newRow("text before url(") << "a url(/x.png" << "a \r\n/x.png";
    // A srcset's later candidates come with the descriptor of the one before.
    QTest::newRow("srcset candidate") << " 640w, /img/b-large.jpg" << "img/b-large.jpg";
    // The density descriptor and its comma go together with the protocol-relative prefix.
    QTest::newRow("srcset density") << "1.5x,//cdn.example.net/b.jpg" << "cdn.example.net/b.jpg";
}

void TestStaticCollector::cleaning()
{
    QFETCH(QString, piece);
    QFETCH(QString, cleaned);
    QCOMPARE(cleanPiece(piece), cleaned);
}

void TestStaticCollector::collect_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("formats");
    QTest::addColumn<QStringList>("memo");
    QTest::addColumn<QList<ImageRow>>("rows");

    // The page is served under /shop/, so relative pieces resolve under this root on the server's
    // port.
    const QString root = QStringLiteral("http://%1/shop/").arg(QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
    // The memo shows the cleaned piece and the row resolves it under the root.
    QTest::newRow("quoted root path")
        << "<img src=\"/images/photo01.jpg\">" << ".jpg,"
        << QStringList{"images/photo01.jpg"}
        << QList<ImageRow>{row("NO.1", root + "images/photo01.jpg")};
    // img/a.jpg (9 characters) stays in the memo and takes number NO.1 but gets no row, so the
    // banner is NO.2.
    QTest::newRow("short path makes no row")
        << "<img src='/img/a.jpg'><img src='../img/banner-1.jpg'>" << ".jpg,"
        << QStringList{"img/a.jpg", "img/banner-1.jpg"}
        << QList<ImageRow>{row("NO.2", root + "img/banner-1.jpg")};
    // Only .png is checked, so the jpg img is neither in the memo nor a row.
    QTest::newRow("style piece with png")
        << "<div style=\"background-image: url(/bg/pattern.png)\"></div><img src=\"/p/photo.jpg\">"
        << ".png,"
        << QStringList{"bg/pattern.png"}
        << QList<ImageRow>{row("NO.1", root + "bg/pattern.png")};
    // Pieces that name a host become http addresses of that host, even when written as https or
    // protocol-relative.
    QTest::newRow("own hosts")
        << "<img src=\"https://cdn.example.com/p/big.jpg\"><img src=\"http://img.example.cn/a/b.jpg\">"
           "<img src=\"//static.example.net/pic/x.jpg\">"
        << ".jpg,"
        << QStringList{"cdn.example.com/p/big.jpg", "img.example.cn/a/b.jpg", "static.example.net/pic/x.jpg"}
        << QList<ImageRow>{row("NO.1", "http://cdn.example.com/p/big.jpg"),
                           row("NO.2", "http://img.example.cn/a/b.jpg"),
                           row("NO.3", "http://static.example.net/pic/x.jpg")};
    // A 12-character piece gets no row; 13 characters is enough.
    QTest::newRow("12 and 13 characters")
        << "<img src=\"ab/cdefg.jpg\"><img src=\"ab/cdefgh.jpg\">" << ".jpg,"
        << QStringList{"ab/cdefg.jpg", "ab/cdefgh.jpg"}
        << QList<ImageRow>{row("NO.2", root + "ab/cdefgh.jpg")};
    // The repeated piece stays in the memo but gets one row, and the next row is NO.3, not NO.4.
    QTest::newRow("repeat listed once, numbers close up")
        << "<img src=\"/p/first-one.jpg\"><img src=\"/p/second-1.jpg\"><img src=\"/p/first-one.jpg\">"
           "<img src=\"/p/third-one.jpg\">"
        << ".jpg,"
        << QStringList{"p/first-one.jpg", "p/second-1.jpg", "p/first-one.jpg", "p/third-one.jpg"}
        << QList<ImageRow>{row("NO.1", root + "p/first-one.jpg"), row("NO.2", root + "p/second-1.jpg"),
                           row("NO.3", root + "p/third-one.jpg")};
    // a.jpg and ab.jpg stay in the memo yet make no row; pictures/ab.jpg is numbered NO.2.
    QTest::newRow("memo keeps short lines, candidates drop them")
        << "<img src=\"a.jpg\"><img src=\"/ab.jpg\"><img src=\"/pictures/ab.jpg\">" << ".jpg,"
        << QStringList{"a.jpg", "ab.jpg", "pictures/ab.jpg"}
        << QList<ImageRow>{row("NO.2", root + "pictures/ab.jpg")};
    QTest::newRow("gif only")
        << "<img src=\"/p/photo-one.jpg\"><img src=\"/p/anim-one.gif\">" << ".gif,"
        << QStringList{"p/anim-one.gif"}
        << QList<ImageRow>{row("NO.1", root + "p/anim-one.gif")};
    QTest::newRow("two formats in check order")
        << "<img src=\"/p/photo-one.jpg\"><img src=\"/p/anim-one.gif\">" << ".gif,.jpg,"
        << QStringList{"p/photo-one.jpg", "p/anim-one.gif"}
        << QList<ImageRow>{row("NO.1", root + "p/photo-one.jpg"), row("NO.2", root + "p/anim-one.gif")};
    // With no format checked nothing is listed.
    QTest::newRow("no format checked")
        << "<img src=\"/p/photo-one.jpg\">" << ""
        << QStringList{} << QList<ImageRow>{};
}

void TestStaticCollector::collect()
{
    QFETCH(QString, page);
    QFETCH(QString, formats);
    QFETCH(QStringList, memo);
    QFETCH(QList<ImageRow>, rows);

    // The title is padded and encoded in code page 936, so webName checks both decoding and
    // trimming.
    m_server.serve(QStringLiteral("/shop/index.html"),
                   encodeAnsi(QStringLiteral("<html><head><title>  小店 图片 </title></head><body>") + page
                              + QStringLiteral("</body></html>"), 936));
    StaticRecording surface;
    // A stale row shows that the run replaces existing rows rather than appending.
    surface.rows << row("NO.9", "old");
    surface.collect(m_server.url(QStringLiteral("/shop/index.html")), formats);

    QCOMPARE(surface.webName, QStringLiteral("小店 图片"));
    // The root drops the scheme and index.html.
    QCOMPARE(surface.root, QStringLiteral("127.0.0.1:%1/shop").arg(m_server.port()));
    QCOMPARE(surface.memo, memo);
    QCOMPARE(surface.rows, rows);
    // The counter shows the row count as text.
    QCOMPARE(surface.counter, QString::number(rows.size()));
    QCOMPARE(surface.messages, QStringList{QStringLiteral("页面主图采集完毕！")});
}

// A page that cannot be fetched lists nothing, not even what an error page's body names,
// and it is the run's failure.
void TestStaticCollector::unreachablePage_data()
{
    // {H} is replaced with the server's host and port in the test slot.
    QTest::addColumn<QString>("address");   // {H}: the server
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("word");
    // Nothing is expected to listen on port 1, so the fetch is refused and the failure word is
    // "refused".
    QTest::newRow("refused") << "http://127.0.0.1:1/index.html" << "127.0.0.1:1" << "refused";
    // A 404 page fails with "http_404" even though its body names a picture.
    QTest::newRow("an error page") << "http://{H}/gone/index.html" << "{H}/gone" << "http_404";
}

void TestStaticCollector::unreachablePage()
{
    QFETCH(QString, address);
    QFETCH(QString, root);
    QFETCH(QString, word);
    const QString host = QStringLiteral("127.0.0.1:%1").arg(m_server.port());
    address.replace(QStringLiteral("{H}"), host);
    root.replace(QStringLiteral("{H}"), host);
    LoopbackServer::Answer gone;
    gone.status = 404;
    gone.body = "<html><head><title>Gone</title></head><body><img src=\"/gone/a.jpg\"></body></html>";
    m_server.answer(QStringLiteral("/gone/index.html"), gone);
    StaticRecording surface;
    const RunOutcome& outcome = surface.collect(address);
    // The error page's title is not shown; the web name is emptied.
    QCOMPARE(surface.webName, QString());
    QCOMPARE(surface.root, root);
    QVERIFY(surface.rows.isEmpty());
    QCOMPARE(outcome.failures().size(), 1);
    QCOMPARE(outcome.failures().first().kind, FailureKind::WebPage);
    QCOMPARE(outcome.failures().first().address, address);
    QCOMPARE(outcome.failures().first().word, word);
    // The closing message adds a line counting the pages that could not be opened.
    QCOMPARE(surface.messages, QStringList{QStringLiteral("页面主图采集完毕！\n其中 1 个网页无法打开")});
}

void TestStaticCollector::formatBoxes_data()
{
    QTest::addColumn<QStringList>("clicks");   // entry, then "+" checked or "-" unchecked
    QTest::addColumn<QString>("formats");
    QTest::newRow("uncheck jpg, check gif") << QStringList{".jpg,-", ".gif,+"} << ".gif,";
    // Checked formats are appended in click order after the existing ones.
    QTest::newRow("check order kept") << QStringList{".png,+", ".jpeg,+"} << ".jpg,.png,.jpeg,";
    // Unchecking .jpeg leaves .jpg, so removal matches the whole entry, not a prefix.
    QTest::newRow("jpeg leaves jpg") << QStringList{".jpeg,+", ".jpeg,-"} << ".jpg,";
    QTest::newRow("all off") << QStringList{".jpg,-"} << "";
}

void TestStaticCollector::formatBoxes()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, formats);
    // Each row starts from the default checked box, .jpg.
    QString text = QStringLiteral(".jpg,");
    // chopped(1) drops the +/- mark, leaving the entry such as ".png,".
    for (const QString& click : clicks) text = toggledFormats(text, click.chopped(1), click.endsWith(QLatin1Char('+')));
    QCOMPARE(text, formats);
}

void TestStaticCollector::correction_data()
{
    QTest::addColumn<QStringList>("memo");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QList<ImageRow>>("rows");
    // Memo lines are joined under the root as edited, not under the page's own address.
    QTest::newRow("path under edited root")
        << QStringList{"img/a.jpg"} << "shop.example.org/shop"
        << QList<ImageRow>{row("NO.1", "http://shop.example.org/shop/img/a.jpg")};
    QTest::newRow(".com and .cn name their host")
        << QStringList{"cdn.example.com/a.jpg", "img.example.cn/b.jpg"} << "root.example.org"
        << QList<ImageRow>{row("NO.1", "http://cdn.example.com/a.jpg"), row("NO.2", "http://img.example.cn/b.jpg")};
    // Unlike a collected page, a .net piece is put under the root here.
    QTest::newRow(".net gets the root")
        << QStringList{"cdn.example.net/a.jpg"} << "root.example.org"
        << QList<ImageRow>{row("NO.1", "http://root.example.org/cdn.example.net/a.jpg")};
    // The empty line and the 5-character one are dropped and numbering closes up: ab.jpg is NO.1.
    QTest::newRow("5 characters dropped, 6 kept, no gaps")
        << QStringList{"a.jpg", "ab.jpg", "", "abc.jpg"} << "r.org"
        << QList<ImageRow>{row("NO.1", "http://r.org/ab.jpg"), row("NO.2", "http://r.org/abc.jpg")};
    // Unlike a collect run, repeated memo lines each keep a row.
    QTest::newRow("repeats stay")
        << QStringList{"img/a.jpg", "img/a.jpg"} << "r.org"
        << QList<ImageRow>{row("NO.1", "http://r.org/img/a.jpg"), row("NO.2", "http://r.org/img/a.jpg")};
    // An empty root still yields the joined address, with nothing between the slashes.
    QTest::newRow("empty root") << QStringList{"img/a.jpg"} << ""
        << QList<ImageRow>{row("NO.1", "http:///img/a.jpg")};
    QTest::newRow("empty memo") << QStringList{} << "r.org" << QList<ImageRow>{};
}

void TestStaticCollector::correction()
{
    QFETCH(QStringList, memo);
    QFETCH(QString, root);
    QFETCH(QList<ImageRow>, rows);
    QCOMPARE(correctedRows(memo, root), rows);
}

// With 原图, rows carry the originals the rules name where they can be fetched; a row
// whose original is out of reach keeps its address and says so; rows whose addresses
// come out the same are one row.
void TestStaticCollector::collectOriginals()
{
    // The first two pictures are size variants that the rules map to the same original; the
    // third's original is never served.
    m_server.serve(QStringLiteral("/index.html"),
                   "<img src=\"/n5/s54x54_jfs/t1/a.jpg\"><img src=\"/n1/jfs/t1/a.jpg\">"
                   "<img src=\"/n5/jfs/t1/gone.jpg\"><img src=\"/p/plain-one.jpg\">");
    // Only this original exists, as an 800x800 JPEG, so its row can carry pixels.
    m_server.serve(QStringLiteral("/n0/jfs/t1/a.jpg"), pictureBytes("JPEG", {800, 800}), "image/jpeg");
    const QString root = m_server.url(QStringLiteral("/"));
    // The loopback host stands in for JD's picture host.
    const OriginalRules rules = OriginalRules::standard().withHostAlias("127.0.0.1", "img10.360buyimg.com");

    StaticRecording surface;
    surface.collect(m_server.url(QStringLiteral("/index.html")), QStringLiteral(".jpg,"), true, rules);

    // Both variants become this one row NO.1, with pixels measured from the fetched original.
    ImageRow original = row("NO.1", root + "n0/jfs/t1/a.jpg");
    original.pixels = QSize(800, 800);
    original.original = true;
    // Its original cannot be fetched, so the row keeps the page's address, marks its info and
    // stays NO.3.
    ImageRow gone = row("NO.3", root + "n5/jfs/t1/gone.jpg");
    gone.info = QStringLiteral("图片（原图不可用）");
    gone.original = false;
    QCOMPARE(surface.rows, (QList<ImageRow>{original, gone, row("NO.4", root + "p/plain-one.jpg")}));
    QCOMPARE(surface.counter, QStringLiteral("3"));
    // The plain picture is never requested; only rows whose originals the rules name are fetched.
    QCOMPARE(m_server.hits(QStringLiteral("/p/plain-one.jpg")), 0);
    // The memo still lists all four pieces, including both variants.
    QCOMPARE(surface.memo.size(), 4);
}

QTEST_GUILESS_MAIN(TestStaticCollector)
#include "tst_staticcollector.moc"
