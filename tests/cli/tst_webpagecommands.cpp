/*
 * Runs the command-line program's static and page subcommands as separate processes against pages
 * and pictures served by one loopback server, and checks their JSON and text output, their stderr
 * lines, their exit statuses and how often the server was asked for each path. initTestCase
 * registers the shared fixture paths before any slot runs; some slots add paths of their own, or a
 * second server, and a few clear the request log first so that their counts start at zero. cli()
 * sets the offscreen platform, the sandbox switch when running as root, and a two-minute timeout,
 * because page runs start a browser engine. static finds picture names in the page's text, while
 * page lists what the loaded page actually fetched and filters it by byte size and pixel floors.
 */
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

#include "LoopbackServer.h"
#include "PictureFixtures.h"
#include "Ports.h"
#include "ProgramRun.h"
#include "text/CodePage.h"

namespace {

// The script adds /img/lazy-big.jpg only once a scroll comes within 20 pixels of the bottom, and
// the 3000-pixel div makes the page tall enough to need that scroll. The page command therefore
// lists it only after scrolling, while static finds the name in the script's text.
const char* kPage = R"html(<html><head><title> 本地 Fixture </title></head><body>
<img src="/img/photo-one.jpg"><img src="/img/s.jpg">
<div style="background-image: url(/bg/pattern-1.png)"></div>
<div style="height:3000px"></div>
<script>
window.addEventListener('scroll', function () {
  if (window.done || window.scrollY + window.innerHeight < document.body.scrollHeight - 20) return;
  window.done = true;
  var img = document.createElement('img');
  img.src = '/img/lazy-big.jpg';
  document.body.appendChild(img);
});
</script></body></html>)html";

// Pictures whose pixel sizes are known, one that no reader understands, one missing.
const char* kPixelsPage = R"html(<html><head><title>Pixels</title></head><body>
<img src="/px/wide-one.png"><img src="/px/small-one.gif"><img src="/px/broken-one.jpg">
</body></html>)html";

// Thumbnails named by an object store's image query and by an "@" rendition, one of
// whose originals is missing, and a lazy placeholder.
const char* kThumbsPage = R"html(<html><head><title>Thumbs</title></head><body>
<img src="/px/big-one.png?x-oss-process=image/resize,w_60">
<img src="data:image/gif;base64,R0lGODlhAQABAAAAACw=">
<img src="/px/gone.jpg@60w_60h">
</body></html>)html";

// A page that is not the site's index.html, its pictures below the site's root: one twice,
// one on a host of its own.
const char* kShopPage = "<html><head><title>Mixed</title></head><body>\n"
                        "<img src=\"/img/photo-one.jpg\"><img src=\"/img/photo-two.jpg\"><img src=\"/img/photo-two.jpg\">\n"
                        "<img src=\"http://cdn.example.com/p/abs-three.jpg\">\n"
                        "</body></html>";

// The manual's example page: pictures of the site, not of the page's "folder".
const char* kGalleryPage = R"html(<html><head><title>Gallery</title></head><body>
<img src="/img/photo-one.jpg"><img src="/img/lazy-big.jpg">
<div style="background-image: url(/px/wide-one.png)"></div>
</body></html>)html";

} // namespace

class TestWebpageCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void staticJson();
    void staticText();
    void staticMeasure();
    void pageThatCannotBeFetched_data();
    void pageThatCannotBeFetched();
    void staticSiteRoot_data();
    void staticSiteRoot();
    void staticVerboseSaysWhyNoRow();
    void manualsStaticSaveExample();
    void pageJson();
    void pagePixelMinimum();
    void pageOriginals();
    void pageMeasuresWhatTheBrowserLoaded();
    void pageDiagnosticsOnlyWhenVerbose();
    void saysWhatItDidOnce_data();
    void saysWhatItDidOnce();
    void badArguments_data();
    void badArguments();

private:
    ProgramRun cli(const QStringList& args);
    LoopbackServer m_server;
};

void TestWebpageCommands::initTestCase()
{
    // The index page is encoded by encodeAnsi with code page 936 instead of UTF-8, so the title
    // checks in staticJson and staticText depend on the program decoding that encoding.
    m_server.serve(QStringLiteral("/index.html"), encodeAnsi(QString::fromUtf8(kPage), 936));
    m_server.serve(QStringLiteral("/img/photo-one.jpg"), pictureOfSize(60000), "image/jpeg");
    m_server.serve(QStringLiteral("/img/s.jpg"), pictureOfSize(100), "image/jpeg");
    m_server.serve(QStringLiteral("/img/lazy-big.jpg"), pictureOfSize(70000), "image/jpeg");
    m_server.serve(QStringLiteral("/pixels.html"), kPixelsPage);
    // One piece for each reason a piece makes no row: a.jpg is too short to be a candidate,
    // img/pic.jpg is a short candidate, and p/first-one.jpg appears twice. This gives
    // staticVerboseSaysWhyNoRow one row out of four pieces.
    m_server.serve(QStringLiteral("/pieces.html"), "<img src=\"a.jpg\"><img src=\"/img/pic.jpg\">"
                                                   "<img src=\"/p/first-one.jpg\"><img src=\"/p/first-one.jpg\">");
    // The site root serves the pixels page plus one picture the server does not have, so static
    // --measure meets exactly one 404 among four rows.
    m_server.serve(QStringLiteral("/"), QByteArray(kPixelsPage) + "<img src=\"/px/gone-one.jpg\">");
    // pictureBytes writes real pictures of known dimensions, 800×600 here and 1000×200 below.
    // broken-one is only pictureOfSize bytes, so measuring gives it no size.
    m_server.serve(QStringLiteral("/px/wide-one.png"), pictureBytes("PNG", {800, 600}), "image/png");
    m_server.serve(QStringLiteral("/px/small-one.gif"), pictureBytes("GIF", {1000, 200}), "image/gif");
    m_server.serve(QStringLiteral("/px/broken-one.jpg"), pictureOfSize(3000), "image/jpeg");
    m_server.serve(QStringLiteral("/thumbs.html"), kThumbsPage);
    m_server.serve(QStringLiteral("/empty.html"), "<html><head><title>Empty</title></head><body>text</body></html>");
    m_server.serve(QStringLiteral("/shop/mixed.html"), kShopPage);
    m_server.serve(QStringLiteral("/shop/gallery.html"), kGalleryPage);
    // 5120 bytes, which pageOriginals expects to be shown as "5K".
    m_server.serve(QStringLiteral("/px/big-one.png"), pictureBytes("PNG", {800, 600}, 5120), "image/png");
    // Only the "@60w_60h" rendition exists. Its original /px/gone.jpg is never served, so
    // --originals must fall back to the thumbnail.
    m_server.serve(QStringLiteral("/px/gone.jpg@60w_60h"), pictureBytes("GIF", {60, 60}), "image/gif");
    // Stops the whole test case at once if the binary was not built in the expected folder,
    // instead of failing every slot one by one.
    QVERIFY(QFileInfo::exists(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli")));
}

ProgramRun TestWebpageCommands::cli(const QStringList& args)
{
    ProgramOptions options;
    // The offscreen platform lets the browser engine run without a display.
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The engine's sandbox does not run as root, so the sandbox is switched off only in that case.
    if (geteuid() == 0) options.environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    // Page runs start a browser engine, so they get two minutes before the run counts as hung.
    options.timeoutMs = 120000;
    return runProgram(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"), args, options);
}

void TestWebpageCommands::staticJson()
{
    const ProgramRun run = cli({"static", m_server.url("/index.html"), "--formats", "jpg,png", "--json"});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json.value("title").toString(), QStringLiteral("本地 Fixture"));
    const QString root = QStringLiteral("127.0.0.1:%1").arg(m_server.port());
    // siteRoot is host and port with no scheme and no path, since the page is the server's
    // index.html.
    QCOMPARE(json.value("siteRoot").toString(), root);
    // Pieces are every picture name in the page text in order, including the CSS background and
    // the name inside the script.
    QCOMPARE(json.value("pieces").toArray(),
             QJsonArray({"img/photo-one.jpg", "img/s.jpg", "bg/pattern-1.png", "img/lazy-big.jpg"}));
    const QJsonArray rows = json.value("rows").toArray();
    QCOMPARE(rows.size(), 3);   // img/s.jpg is too short to make a row
    // Captions follow piece positions. img/s.jpg is piece 2 and makes no row, so the rows are
    // NO.1, NO.3 and NO.4, and the gap shows that numbers are not closed up.
    QCOMPARE(rows.at(0).toObject(), (QJsonObject{{"caption", "NO.1"}, {"address", "http://" + root + "/img/photo-one.jpg"},
                                                 {"info", "图片"}, {"site", "网站"}}));
    QCOMPARE(rows.at(1).toObject().value("caption").toString(), QStringLiteral("NO.3"));
    QCOMPARE(rows.at(1).toObject().value("address").toString(), "http://" + root + "/bg/pattern-1.png");
    QCOMPARE(rows.at(2).toObject().value("caption").toString(), QStringLiteral("NO.4"));

    // No rule rewrites these rows: --originals leaves them as they are.
    QCOMPARE(cli({"static", m_server.url("/index.html"), "--formats", "jpg,png", "--json", "--originals"}).out, run.out);
}

void TestWebpageCommands::staticText()
{
    const ProgramRun run = cli({"static", m_server.url("/index.html")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith(QStringLiteral("title: 本地 Fixture\n")));
    QVERIFY(run.out.contains(QStringLiteral("NO.1\thttp://127.0.0.1:%1/img/photo-one.jpg\t图片\t网站\n").arg(m_server.port())));
    // Without --formats the background PNG makes no row, whereas staticJson lists it with
    // --formats jpg,png.
    QVERIFY(!run.out.contains(QStringLiteral("pattern-1.png")));
}

// --measure downloads the listed pictures: rows get their width and height where the
// bytes are a picture; a picture that cannot be fetched is a failure (exit 3).
void TestWebpageCommands::staticMeasure()
{
    const QStringList args{"static", m_server.url("/"), "--formats", "png,gif,jpg", "--measure"};
    const ProgramRun run = cli(args + QStringList{"--json"});
    // Status 3 because gone-one.jpg answers 404, yet all four rows are still listed.
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains("failed: " + m_server.url("/px/gone-one.jpg") + ": 服务器回答 404（找不到文件）"), qPrintable(run.err));
    QList<QVariantList> rows;   // address, width, height
    for (const QJsonValue& row : QJsonDocument::fromJson(run.out.toUtf8()).object().value("rows").toArray())
        rows.append({row["address"].toString(), row["width"].toVariant(), row["height"].toVariant()});
    // The undecodable picture and the missing one carry no size. They are compared as empty
    // QVariants, while the others carry their real dimensions.
    QCOMPARE(rows, (QList<QVariantList>{{m_server.url("/px/wide-one.png"), 800, 600},
                                        {m_server.url("/px/small-one.gif"), 1000, 200},
                                        {m_server.url("/px/broken-one.jpg"), QVariant(), QVariant()},
                                        {m_server.url("/px/gone-one.jpg"), QVariant(), QVariant()}}));

    // The text rows end in the pixel size where it is known.
    const QString out = cli(args).out;
    QVERIFY2(out.contains(m_server.url("/px/wide-one.png") + QStringLiteral("\t图片\t网站\t800×600\n")), qPrintable(out));
    QVERIFY(out.contains(m_server.url("/px/broken-one.jpg") + QStringLiteral("\t图片\t网站\n")));
}

// A page that cannot be fetched is a failure of the run, not an empty page, for static
// and page alike: named with its reason on stderr, status 3, and in --json.
void TestWebpageCommands::pageThatCannotBeFetched_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("word");
    // closedPort gives a port with no listener, so the fetch is refused instead of answered.
    const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
    // Each failure case runs for both commands, which must report it the same way.
    for (const char* command : {"static", "page"}) {
        QTest::addRow("%s, 404", command) << command << m_server.url("/gone.html")
                                          << QString::fromUtf8("服务器回答 404（找不到文件）") << "http_404";
        QTest::addRow("%s, refused", command) << command << refused << QString::fromUtf8("无法连接服务器") << "refused";
    }
}

void TestWebpageCommands::pageThatCannotBeFetched()
{
    QFETCH(QString, command);
    QFETCH(QString, address);
    QFETCH(QString, reason);
    QFETCH(QString, word);
    const ProgramRun text = cli({command, address});
    QCOMPARE(text.exitCode, 3);
    QVERIFY2(text.err.contains("failed: " + address + ": 无法打开网页（" + reason + "）\n"), qPrintable(text.err));
    // Text mode still prints the "rows:" heading, with nothing after it.
    QVERIFY2(text.out.endsWith("rows:\n"), qPrintable(text.out));   // and none under it

    const ProgramRun run = cli({command, address, "--json"});
    QCOMPARE(run.exitCode, 3);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // Comparing with QJsonValue(false) requires the key to be present and false; a missing key
    // would read as undefined and fail.
    QCOMPARE(json.value("stopped"), QJsonValue(false));
    QCOMPARE(json.value("rows").toArray(), QJsonArray());
    QCOMPARE(json.value("pagesFailed").toInt(), 1);
    const QJsonObject page = json.value("pages").toArray().at(0).toObject();
    QCOMPARE(page.value("address").toString(), address);
    QCOMPARE(page.value("error").toString(), word);
    QCOMPARE(page.value("reason").toString(), QString::fromUtf8("无法打开网页（") + reason + QString::fromUtf8("）"));
}

// --site-root: the rows are made again from the pieces against the root given, as the
// window's correction box makes them (every piece a row, repeats kept, a host of its own
// kept). Without it they stay as the page's address makes them. {host} is the server's.
void TestWebpageCommands::staticSiteRoot_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("siteRoot");
    QTest::addColumn<QStringList>("rows");   // caption and address
    const QString cdn = "http://cdn.example.com/p/abs-three.jpg";
    // Without --site-root the page's full address, mixed.html included, acts as the root. The
    // pieces join under it and the second photo-two makes no row, which leaves three rows.
    QTest::newRow("no site root") << QStringList{} << "{host}/shop/mixed.html"
        << QStringList{"NO.1 http://{host}/shop/mixed.html/img/photo-one.jpg",
                       "NO.2 http://{host}/shop/mixed.html/img/photo-two.jpg", "NO.3 " + cdn};
    // With a root given, every piece becomes a row and the repeat is kept, which gives four rows.
    // The address on its own host is left unchanged.
    const QStringList atHost{"NO.1 http://{host}/img/photo-one.jpg", "NO.2 http://{host}/img/photo-two.jpg",
                             "NO.3 http://{host}/img/photo-two.jpg", "NO.4 " + cdn};
    QTest::newRow("host") << QStringList{"--site-root", "{host}"} << "{host}" << atHost;
    // The scheme and the trailing slash are dropped, so the reported root equals the plain host
    // form.
    QTest::newRow("scheme and slash left out") << QStringList{"--site-root=http://{host}/"} << "{host}" << atHost;
    QTest::newRow("host and folder") << QStringList{"--site-root", "{host}/shop"} << "{host}/shop"
        << QStringList{"NO.1 http://{host}/shop/img/photo-one.jpg", "NO.2 http://{host}/shop/img/photo-two.jpg",
                       "NO.3 http://{host}/shop/img/photo-two.jpg", "NO.4 " + cdn};
}

void TestWebpageCommands::staticSiteRoot()
{
    QFETCH(QStringList, options);
    QFETCH(QString, siteRoot);
    QFETCH(QStringList, rows);
    const QString host = QStringLiteral("127.0.0.1:%1").arg(m_server.port());
    // The port is known only at run time, so {host} is filled in here, in the options, the
    // expected root and the rows alike.
    options.replaceInStrings("{host}", host);
    m_server.clearRequests();
    const ProgramRun run = cli(QStringList{"static", m_server.url("/shop/mixed.html"), "--json"} + options);
    QCOMPARE(run.exitCode, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json.value("siteRoot").toString(), siteRoot.replace("{host}", host));
    QStringList listed;
    for (const QJsonValue& row : json.value("rows").toArray())
        listed << row["caption"].toString() + ' ' + row["address"].toString();
    QCOMPARE(listed, rows.replaceInStrings("{host}", host));
    // One request in total: static rebuilds the rows without fetching any picture.
    QCOMPARE(m_server.requests().size(), 1);   // the page alone
}

// The manual's `static | sed | save` example, on a page like the one it shows: every
// picture is saved.
// --verbose says why each piece that made no row made none: too short to be a candidate,
// a repeat, or a candidate of 12 characters or fewer (which keeps its number).
void TestWebpageCommands::staticVerboseSaysWhyNoRow()
{
    const ProgramRun quiet = cli({"static", m_server.url("/pieces.html")});
    QCOMPARE(quiet.exitCode, 0);
    QVERIFY2(!quiet.err.contains("no row"), qPrintable(quiet.err));
    const ProgramRun run = cli({"static", m_server.url("/pieces.html"), "--verbose"});
    QCOMPARE(run.exitCode, 0);
    // --verbose changes stderr alone; stdout must match the quiet run byte for byte.
    QCOMPARE(run.out, quiet.out);
    for (const char* line : {"piece a.jpg: no row: 5 characters or fewer\n",
                             "piece img/pic.jpg: no row: 12 characters or fewer (NO.1 left out)\n",
                             "piece p/first-one.jpg: no row: the same as NO.2\n",
                             "1 rows from the 4 pieces of the page\n"})
        QVERIFY2(run.err.contains(QString::fromUtf8(line)), qPrintable(run.err));
}

void TestWebpageCommands::manualsStaticSaveExample()
{
    QTemporaryDir root;
    // pipefail makes a failure in any stage fail the pipeline. sed keeps only the caption and
    // address columns, because save rejects the four-column rows that static prints (see
    // refusesBadInput).
    const QString script = "set -o pipefail; \"$1\" static --formats jpg,png --site-root \"$2\" \"$3\" |"
                           " sed -n 's/^\\(NO\\.[0-9]*\\)\\t\\([^\\t]*\\).*/\\1\\t\\2/p' |"
                           " \"$1\" save --folder gallery --save-root \"$4\"";
    // "bash" fills $0; $1 to $4 are the binary, the site root, the page address and the save root.
    const ProgramRun run = runProgram("bash", {"-c", script, "bash", KORVANE_BIN_DIR "/korvane-cli",
                                               QStringLiteral("127.0.0.1:%1").arg(m_server.port()),
                                               m_server.url("/shop/gallery.html"), root.path()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.err.contains("3 saved, 0 passed over, 0 failed"), qPrintable(run.err));
    // NO.2.jpg and NO.3.png exist only because --site-root joined /img and /px to the host, not to
    // /shop.
    QCOMPARE(QDir(root.filePath("gallery")).entryList(QDir::Files, QDir::Name),
             (QStringList{"NO.1.jpg", "NO.2.jpg", "NO.3.png"}));
}

void TestWebpageCommands::pageJson()
{
    // Threshold 50 drops the 100-byte img/s.jpg. The lazy picture appears only because the run
    // scrolled to the bottom.
    const ProgramRun run = cli({"page", m_server.url("/index.html"), "--threshold", "50", "--period", "100", "--json"});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json.value("title").toString(), QStringLiteral("本地 Fixture"));
    // Sizes are rounded to the nearest KB: 60000/1024 ≈ 58.6 gives 59K, and 70000/1024 ≈ 68.4
    // gives 68K. Captions here have two digits.
    QCOMPARE(json.value("rows").toArray(), QJsonArray({
        QJsonObject{{"caption", "NO.01"}, {"address", m_server.url("/img/photo-one.jpg")}, {"info", "59K"}, {"site", "图片"}},
        QJsonObject{{"caption", "NO.02"}, {"address", m_server.url("/img/lazy-big.jpg")}, {"info", "68K"}, {"site", "图片"}},
    }));
}

void TestWebpageCommands::pagePixelMinimum()
{
    // The 800-wide PNG fails the 900 width floor, and the undecodable JPEG has no size to pass
    // either floor. Only the 1000×200 GIF clears both.
    const ProgramRun run = cli({"page", m_server.url("/pixels.html"), "--threshold", "0", "--min-width", "900",
                                "--min-height", "150", "--period", "100", "--json"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).object().value("rows").toArray(), QJsonArray({
        QJsonObject{{"caption", "NO.01"}, {"address", m_server.url("/px/small-one.gif")}, {"info", "34B"},
                    {"site", "图片"}, {"width", 1000}, {"height", 200}},
    }));
}

// --originals lists the originals where they can be fetched, the thumbnail as found
// ("original": false) where not; the placeholder is no failure.
void TestWebpageCommands::pageOriginals()
{
    const ProgramRun run = cli({"page", m_server.url("/thumbs.html"), "--threshold", "0", "--period", "100",
                                "--originals", "--json"});
    QCOMPARE(run.exitCode, 0);
    // The object-store query is stripped to reach /px/big-one.png, whose 5120 bytes show as 5K.
    // The data: placeholder makes no row and no failure.
    QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).object().value("rows").toArray(), QJsonArray({
        QJsonObject{{"caption", "NO.01"}, {"address", m_server.url("/px/big-one.png")}, {"info", "5K"},
                    {"site", "图片"}, {"width", 800}, {"height", 600}, {"original", true}},
        QJsonObject{{"caption", "NO.02"}, {"address", m_server.url("/px/gone.jpg@60w_60h")},
                    {"info", "34B（原图不可用）"}, {"site", "图片"}, {"width", 60}, {"height", 60}, {"original", false}},
    }));
    // The missing original is asked for exactly once before the thumbnail is kept.
    QCOMPARE(m_server.hits(QStringLiteral("/px/gone.jpg")), 1);
}

// A picture the browser loaded is measured from its copy, not asked for again: one of the
// page's own origin, and one of another whose server lets any page read it. One that the
// page may not read is fetched again. The rows are the same either way.
void TestWebpageCommands::pageMeasuresWhatTheBrowserLoaded()
{
    LoopbackServer other;
    LoopbackServer::Answer readable;
    readable.contentType = "image/png";
    readable.body = pictureBytes("PNG", {640, 480}, 30000);
    // The wildcard CORS header lets a page of another origin read these bytes, so the browser's
    // own copy can be measured.
    readable.headers << QPair<QByteArray, QByteArray>("Access-Control-Allow-Origin", "*");
    other.answer(QStringLiteral("/p/readable.png"), readable);
    other.serve(QStringLiteral("/p/closed.jpg"), pictureBytes("JPEG", {300, 200}, 40000), "image/jpeg");
    m_server.serve(QStringLiteral("/px/shown-own.png"), pictureBytes("PNG", {120, 90}, 20000), "image/png");
    m_server.serve(QStringLiteral("/shown.html"),
                   QStringLiteral("<html><head><title>Shown</title></head><body><img src=\"/px/shown-own.png\">"
                                  "<img src=\"%1\"><img src=\"%2\"></body></html>")
                       .arg(other.url("/p/readable.png"), other.url("/p/closed.jpg")).toUtf8());
    const ProgramRun run = cli({"page", m_server.url("/shown.html"), "--threshold", "0", "--period", "100", "--json"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).object().value("rows").toArray(), QJsonArray({
        QJsonObject{{"caption", "NO.01"}, {"address", m_server.url("/px/shown-own.png")}, {"info", "20K"},
                    {"site", "图片"}, {"width", 120}, {"height", 90}},
        QJsonObject{{"caption", "NO.02"}, {"address", other.url("/p/readable.png")}, {"info", "29K"},
                    {"site", "图片"}, {"width", 640}, {"height", 480}},
        QJsonObject{{"caption", "NO.03"}, {"address", other.url("/p/closed.jpg")}, {"info", "39K"},
                    {"site", "图片"}, {"width", 300}, {"height", 200}},
    }));
    // The own-origin and readable pictures are fetched once, by the browser alone. The closed one
    // is fetched twice because its bytes were not readable from the page.
    QCOMPARE(m_server.hits(QStringLiteral("/px/shown-own.png")), 1);
    QCOMPARE(other.hits(QStringLiteral("/p/readable.png")), 1);
    QCOMPARE(other.hits(QStringLiteral("/p/closed.jpg")), 2);
}

// The browser engine's own diagnostics (its set-up, the sandbox, graphics) stay off
// stderr, where a script reads the run's own lines, unless --verbose asks for them.
void TestWebpageCommands::pageDiagnosticsOnlyWhenVerbose()
{
    ProgramOptions options;
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The sandbox is always off here, so the engine prints its sandbox notice, which only the
    // verbose run may show.
    options.environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    // An inherited QT_LOGGING_RULES could change what the engine logs, so it is removed for both
    // runs.
    options.environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    options.timeoutMs = 120000;
    const QStringList args{"page", m_server.url("/pixels.html"), "--quiet", "--threshold", "0", "--period", "50"};
    const ProgramRun quiet = runProgram(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"), args, options);
    const ProgramRun verbose = runProgram(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"), args + QStringList{"--verbose"},
                                          options);
    QCOMPARE(quiet.exitCode, verbose.exitCode);
    QCOMPARE(quiet.out, verbose.out);
    QVERIFY2(verbose.err.contains("Sandboxing disabled by user."), qPrintable(verbose.err));
    // Quiet: the run's own lines alone, each also among the verbose run's.
    QVERIFY2(!quiet.err.contains("Sandboxing") && !quiet.err.contains("qt."), qPrintable(quiet.err));
    // Every line the quiet run prints must also appear in the verbose run, so --verbose only adds
    // lines.
    for (const QString& line : quiet.err.split('\n', Qt::SkipEmptyParts))
        QVERIFY2(verbose.err.contains(line), qPrintable(line));
}

// Away from a terminal, stderr has a line per picture fetched and one line that says
// what was listed, in the command line's own words (not the window's click instructions,
// nor a count of the rows as they are made); with --quiet, only what failed.
void TestWebpageCommands::saysWhatItDidOnce_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err");
    QTest::newRow("static") << QStringList{"static", m_server.url("/index.html"), "--formats", "jpg,png"}
                            << "3 rows from the 4 pieces of the page\n";
    QTest::newRow("static, nothing named") << QStringList{"static", m_server.url("/empty.html")}
                                           << "no pictures named in the page's text\n";
    // One progress line per measured picture, then the failure, then the summary; all of it goes
    // to stderr.
    QTest::newRow("static --measure, one missing")
        << QStringList{"static", m_server.url("/"), "--formats", "png,gif,jpg", "--measure", "--json"}
        << "picture 1 of 4\npicture 2 of 4\npicture 3 of 4\npicture 4 of 4\n"
           "failed: " + m_server.url("/px/gone-one.jpg") + ": 服务器回答 404（找不到文件）\n"
           "4 rows from the 4 pieces of the page\n";
    // No --threshold is given, yet the summary says 50 KB, so 50 is the default.
    QTest::newRow("page") << QStringList{"page", m_server.url("/index.html"), "--period", "100"}
                          << "picture 1 of 3\npicture 2 of 3\npicture 3 of 3\n"
                             "2 of the 3 pictures on the page listed (larger than 50 KB)\n";
    QTest::newRow("page, pixel floors")
        << QStringList{"page", m_server.url("/pixels.html"), "--threshold", "0", "--min-width", "900", "--min-height",
                       "150", "--period", "100", "--json"}
        << "picture 1 of 3\npicture 2 of 3\npicture 3 of 3\n"
           "1 of the 3 pictures on the page listed (larger than 0 KB, at least 900×150 pixels)\n";
    QTest::newRow("page --originals: counted once, as they are fetched")
        << QStringList{"page", m_server.url("/thumbs.html"), "--threshold", "0", "--period", "100", "--originals", "--json"}
        << "picture 1 of 2\npicture 2 of 2\n2 of the 2 pictures on the page listed (larger than 0 KB)\n";
    QTest::newRow("page without pictures") << QStringList{"page", m_server.url("/empty.html"), "--period", "100"}
                                           << "no pictures on the page\n";
}

void TestWebpageCommands::saysWhatItDidOnce()
{
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    const ProgramRun run = cli(args);
    // stderr is compared whole, so no other line may appear when stderr is not a terminal.
    QCOMPARE(run.err, err);
    const ProgramRun quiet = cli(args + QStringList{"--quiet"});
    QCOMPARE(quiet.exitCode, run.exitCode);
    QCOMPARE(quiet.out, run.out);
    // Only the "failed: " lines survive --quiet. The expected quiet stderr is those lines joined
    // with newlines, or empty when there are none.
    QStringList failures = err.split('\n').filter(QRegularExpression("^failed: "));
    QCOMPARE(quiet.err, failures.isEmpty() ? QString() : failures.join('\n') + '\n');
}

void TestWebpageCommands::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("static without URL") << QStringList{"static"};
    QTest::newRow("unknown format") << QStringList{"static", "http://127.0.0.1:1/", "--formats", "bmp"};
    QTest::newRow("format twice") << QStringList{"static", "http://127.0.0.1:1/", "--formats", "jpg,jpg"};
    QTest::newRow("unknown option") << QStringList{"static", "http://127.0.0.1:1/", "--size"};
    QTest::newRow("page without URL") << QStringList{"page"};
    QTest::newRow("threshold not a number") << QStringList{"page", "http://127.0.0.1:1/", "--threshold", "5k"};
    // A period of zero is refused, as is a negative pixel floor below.
    QTest::newRow("period zero") << QStringList{"page", "http://127.0.0.1:1/", "--period", "0"};
    QTest::newRow("min-width not a number") << QStringList{"page", "http://127.0.0.1:1/", "--min-width", "5px"};
    QTest::newRow("min-height below zero") << QStringList{"page", "http://127.0.0.1:1/", "--min-height", "-1"};
}

void TestWebpageCommands::badArguments()
{
    QFETCH(QStringList, args);
    const ProgramRun run = cli(args);
    // Every bad argument is a usage error: status 2, nothing on stdout, and the help hint on
    // stderr.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains("--help' for more information."));
}

// Builds a main that creates a QCoreApplication and runs the private slots in declaration order,
// each _data slot feeding its test.
QTEST_GUILESS_MAIN(TestWebpageCommands)
#include "tst_webpagecommands.moc"
