#include <QtTest>
#include <unistd.h>

#include "LoopbackServer.h"
#include "PictureFixtures.h"
#include "ProgramRun.h"
#include "text/CodePage.h"

namespace {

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

} // namespace

class TestWebpageCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void staticJson();
    void staticText();
    void staticMeasure();
    void pageJson();
    void pagePixelMinimum();
    void pageOriginals();
    void pageNotLoaded();
    void pageDiagnosticsOnlyWhenVerbose();
    void badArguments_data();
    void badArguments();

private:
    ProgramRun cli(const QStringList& args);
    LoopbackServer m_server;
};

void TestWebpageCommands::initTestCase()
{
    m_server.serve(QStringLiteral("/index.html"), encodeAnsi(QString::fromUtf8(kPage), 936));
    m_server.serve(QStringLiteral("/img/photo-one.jpg"), QByteArray(60000, 'x'), "image/jpeg");
    m_server.serve(QStringLiteral("/img/s.jpg"), QByteArray(100, 'x'), "image/jpeg");
    m_server.serve(QStringLiteral("/img/lazy-big.jpg"), QByteArray(70000, 'x'), "image/jpeg");
    m_server.serve(QStringLiteral("/pixels.html"), kPixelsPage);
    m_server.serve(QStringLiteral("/"), QByteArray(kPixelsPage) + "<img src=\"/px/gone-one.jpg\">");
    m_server.serve(QStringLiteral("/px/wide-one.png"), pictureBytes("PNG", {800, 600}), "image/png");
    m_server.serve(QStringLiteral("/px/small-one.gif"), pictureBytes("GIF", {1000, 200}), "image/gif");
    m_server.serve(QStringLiteral("/px/broken-one.jpg"), QByteArray(3000, 'x'), "image/jpeg");
    m_server.serve(QStringLiteral("/thumbs.html"), kThumbsPage);
    m_server.serve(QStringLiteral("/px/big-one.png"), pictureBytes("PNG", {800, 600}, 5120), "image/png");
    m_server.serve(QStringLiteral("/px/gone.jpg@60w_60h"), pictureBytes("GIF", {60, 60}), "image/gif");
    QVERIFY(QFileInfo::exists(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli")));
}

ProgramRun TestWebpageCommands::cli(const QStringList& args)
{
    ProgramOptions options;
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (geteuid() == 0) options.environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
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
    QCOMPARE(json.value("siteRoot").toString(), root);
    QCOMPARE(json.value("pieces").toArray(),
             QJsonArray({"img/photo-one.jpg", "img/s.jpg", "bg/pattern-1.png", "img/lazy-big.jpg"}));
    const QJsonArray rows = json.value("rows").toArray();
    QCOMPARE(rows.size(), 3);   // img/s.jpg is too short to make a row
    QCOMPARE(rows.at(0).toObject(), (QJsonObject{{"caption", "NO.1"}, {"address", "http://" + root + "/img/photo-one.jpg"},
                                                 {"info", "图片"}, {"site", "网站"}}));
    QCOMPARE(rows.at(1).toObject().value("caption").toString(), QStringLiteral("NO.3"));
    QCOMPARE(rows.at(1).toObject().value("address").toString(), "http://" + root + "/bg/pattern-1.png");
    QCOMPARE(rows.at(2).toObject().value("caption").toString(), QStringLiteral("NO.4"));
    QVERIFY(run.err.contains("页面主图采集完毕！"));

    // No rule rewrites these rows: --originals leaves them as they are.
    QCOMPARE(cli({"static", m_server.url("/index.html"), "--formats", "jpg,png", "--json", "--originals"}).out, run.out);
}

void TestWebpageCommands::staticText()
{
    const ProgramRun run = cli({"static", m_server.url("/index.html")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith(QStringLiteral("title: 本地 Fixture\n")));
    QVERIFY(run.out.contains(QStringLiteral("NO.1\thttp://127.0.0.1:%1/img/photo-one.jpg\t图片\t网站\n").arg(m_server.port())));
    QVERIFY(!run.out.contains(QStringLiteral("pattern-1.png")));
}

// --measure downloads the listed pictures: rows get their width and height where the
// bytes are a picture; a picture that cannot be fetched is a failure (exit 3).
void TestWebpageCommands::staticMeasure()
{
    const QStringList args{"static", m_server.url("/"), "--formats", "png,gif,jpg", "--measure"};
    const ProgramRun run = cli(args + QStringList{"--json"});
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains("failed: " + m_server.url("/px/gone-one.jpg") + ": HTTP 404"), qPrintable(run.err));
    QList<QVariantList> rows;   // address, width, height
    for (const QJsonValue& row : QJsonDocument::fromJson(run.out.toUtf8()).object().value("rows").toArray())
        rows.append({row["address"].toString(), row["width"].toVariant(), row["height"].toVariant()});
    QCOMPARE(rows, (QList<QVariantList>{{m_server.url("/px/wide-one.png"), 800, 600},
                                        {m_server.url("/px/small-one.gif"), 1000, 200},
                                        {m_server.url("/px/broken-one.jpg"), QVariant(), QVariant()},
                                        {m_server.url("/px/gone-one.jpg"), QVariant(), QVariant()}}));

    // The text rows end in the pixel size where it is known.
    const QString out = cli(args).out;
    QVERIFY2(out.contains(m_server.url("/px/wide-one.png") + QStringLiteral("\t图片\t网站\t800×600\n")), qPrintable(out));
    QVERIFY(out.contains(m_server.url("/px/broken-one.jpg") + QStringLiteral("\t图片\t网站\n")));
}

void TestWebpageCommands::pageJson()
{
    const ProgramRun run = cli({"page", m_server.url("/index.html"), "--threshold", "50", "--period", "100", "--json"});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(json.value("title").toString(), QStringLiteral("本地 Fixture"));
    QCOMPARE(json.value("rows").toArray(), QJsonArray({
        QJsonObject{{"caption", "NO.01"}, {"address", m_server.url("/img/photo-one.jpg")}, {"info", "59K"}, {"site", "图片"}},
        QJsonObject{{"caption", "NO.02"}, {"address", m_server.url("/img/lazy-big.jpg")}, {"info", "68K"}, {"site", "图片"}},
    }));
    QVERIFY(run.err.contains("成功解析大于 50 KB, 的图片为 2 张！"));
}

void TestWebpageCommands::pagePixelMinimum()
{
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
    QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).object().value("rows").toArray(), QJsonArray({
        QJsonObject{{"caption", "NO.01"}, {"address", m_server.url("/px/big-one.png")}, {"info", "5K"},
                    {"site", "图片"}, {"width", 800}, {"height", 600}, {"original", true}},
        QJsonObject{{"caption", "NO.02"}, {"address", m_server.url("/px/gone.jpg@60w_60h")},
                    {"info", "34B（原图不可用）"}, {"site", "图片"}, {"width", 60}, {"height", 60}, {"original", false}},
    }));
    QCOMPARE(m_server.hits(QStringLiteral("/px/gone.jpg")), 1);
}

void TestWebpageCommands::pageNotLoaded()
{
    const ProgramRun run = cli({"page", "http://127.0.0.1:1/", "--json"});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains("could not be loaded"));
}

// The browser engine's own diagnostics (its set-up, the sandbox, graphics) stay off
// stderr, where a script reads the run's own lines, unless --verbose asks for them.
void TestWebpageCommands::pageDiagnosticsOnlyWhenVerbose()
{
    ProgramOptions options;
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    options.environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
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
    for (const QString& line : quiet.err.split('\n', Qt::SkipEmptyParts))
        QVERIFY2(verbose.err.contains(line), qPrintable(line));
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
    QTest::newRow("period zero") << QStringList{"page", "http://127.0.0.1:1/", "--period", "0"};
    QTest::newRow("min-width not a number") << QStringList{"page", "http://127.0.0.1:1/", "--min-width", "5px"};
    QTest::newRow("min-height below zero") << QStringList{"page", "http://127.0.0.1:1/", "--min-height", "-1"};
}

void TestWebpageCommands::badArguments()
{
    QFETCH(QStringList, args);
    const ProgramRun run = cli(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains("--help' for more information."));
}

QTEST_GUILESS_MAIN(TestWebpageCommands)
#include "tst_webpagecommands.moc"
