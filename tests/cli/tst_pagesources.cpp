#include <QtTest>
#include <unistd.h>

#include "LoopbackServer.h"
#include "PictureFixtures.h"
#include "ProgramRun.h"

namespace {

// A product page as shops write them today, showing its pictures every way but one:
// picture elements (a tracking pixel and a data: placeholder among them), a share picture
// in og:image, a banner of two background layers over a gradient, thumbnails wrapped in
// links to their full-size pictures, a gallery of tiles whose backgrounds a script sets
// when the page is scrolled to them, and pictures a script fetches and draws on a canvas
// (one from an address that names no format, which only its answer's type says).
// Beside them what is no picture of the page: the shop's icon (as the page's icon and as
// the logo's background), a tracker a script loads, a data: background and what the page
// fetches that is no picture.
const char* kSourcesPage = R"html(<html><head><title>Sources</title>
<meta property="og:image" content="/og/share.jpg">
<link rel="icon" href="/icon.png">
<style>
.banner { height: 200px; background: url(/bg/layer-top.png), url("/bg/layer-bottom.jpg"), linear-gradient(#fff, #eee); }
.logo { display: block; width: 32px; height: 32px; background-image: url(/icon.png); }
.tile { display: inline-block; width: 300px; height: 300px; }
</style></head>
<body style="margin:0">
<a class="logo" href="/"></a>
<img src="/img/main.jpg">
<img src="/t/p.gif" width="1" height="1">
<img src="data:image/gif;base64,R0lGODlhAQABAAAAACw=">
<div class="banner" style="background-color: #abc"></div>
<ul>
<li><a href="/big/one.jpg"><img src="/thumb/one.jpg"></a></li>
<li><a href="/big/two.jpg"><img src="/thumb/two.jpg"></a></li>
<li><a href="/img/main.jpg">main</a> <a href="/help.html">help</a></li>
</ul>
<div style="width:10px;height:10px;background-image:url(data:image/gif;base64,R0lGODlhAQABAAAAACw=)"></div>
<canvas id="art" width="200" height="100"></canvas>
<div style="height:3000px"></div>
<div id="gallery">
<div class="tile" data-bg="/tiles/1.jpg"></div><div class="tile" data-bg="/tiles/2.jpg"></div><div class="tile" data-bg="/tiles/3.jpg"></div>
</div>
<script>
new Image().src = '/t/beacon.gif?e=view';
fetch('/api/stock.json').then(function (r) { return r.text(); });
fetch('/canvas/art.jpg').then(function (r) { return r.blob(); }).then(createImageBitmap)
  .then(function (bitmap) { document.getElementById('art').getContext('2d').drawImage(bitmap, 0, 0); });
fetch('/canvas/drawn').then(function (r) { return r.blob(); }).then(createImageBitmap)
  .then(function (bitmap) { document.getElementById('art').getContext('2d').drawImage(bitmap, 0, 0); });
window.addEventListener('scroll', function () {
  if (window.filled || window.scrollY + window.innerHeight < document.body.scrollHeight - 20) return;
  window.filled = true;
  document.querySelectorAll('.tile').forEach(function (tile) {
    tile.style.backgroundImage = 'url(' + tile.getAttribute('data-bg') + ')';
  });
});
</script></body></html>)html";

} // namespace

// `korvane-cli page --more-sources`: the pictures a page shows other than by picture
// elements, through the embedded browser.
class TestPageSources : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everySourceOnce();
    void withoutTheOptionTheRowsAreTodays();

private:
    QJsonArray rowsOf(const QStringList& options);
    LoopbackServer m_server;
};

void TestPageSources::initTestCase()
{
    m_server.serve(QStringLiteral("/sources.html"), kSourcesPage);
    // Each picture its own pixel size, so that no two have the same bytes.
    int side = 100;
    for (const char* path : {"/img/main.jpg", "/thumb/one.jpg", "/thumb/two.jpg", "/og/share.jpg",
                             "/bg/layer-bottom.jpg", "/big/one.jpg", "/big/two.jpg", "/tiles/1.jpg", "/tiles/2.jpg",
                             "/tiles/3.jpg", "/canvas/art.jpg"}) {
        m_server.serve(QString::fromLatin1(path), pictureBytes("JPEG", QSize(side, side), 2048), "image/jpeg");
        ++side;
    }
    m_server.serve(QStringLiteral("/bg/layer-top.png"), pictureBytes("PNG", {640, 200}, 3072), "image/png");
    m_server.serve(QStringLiteral("/canvas/drawn"), pictureBytes("PNG", {320, 160}, 4096), "image/png");
    m_server.serve(QStringLiteral("/icon.png"), pictureBytes("PNG", {32, 32}), "image/png");
    m_server.serve(QStringLiteral("/t/p.gif"), pictureBytes("GIF", {1, 1}), "image/gif");
    m_server.serve(QStringLiteral("/t/beacon.gif"), pictureBytes("GIF", {1, 1}), "image/gif");
    m_server.serve(QStringLiteral("/api/stock.json"), "{\"stock\": 3}", "application/json");
    m_server.serve(QStringLiteral("/help.html"), "<p>help</p>");
}

QJsonArray TestPageSources::rowsOf(const QStringList& options)
{
    ProgramOptions run;
    run.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (geteuid() == 0) run.environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    run.timeoutMs = 120000;
    const ProgramRun page = runProgram(
        QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"),
        QStringList{"page", m_server.url("/sources.html"), "--threshold", "0", "--period", "100", "--json"} + options, run);
    if (page.exitCode != 0) qWarning().noquote() << page.err;
    return QJsonDocument::fromJson(page.out.toUtf8()).object().value("rows").toArray();
}

// Every source's pictures after the elements', in page order, each once: none an element
// names again, no tracker, no icon, no data: address, nothing that is no picture.
void TestPageSources::everySourceOnce()
{
    const QJsonArray rows = rowsOf({"--more-sources"});
    QStringList listed;   // caption, source and address
    for (const QJsonValue& row : rows)
        listed << row["caption"].toString() + ' ' + row["source"].toString() + ' '
                      + row["address"].toString().remove(m_server.url(QString()));
    QCOMPARE(listed, (QStringList{"NO.01 img /img/main.jpg", "NO.02 img /thumb/one.jpg", "NO.03 img /thumb/two.jpg",
                                  "NO.04 metadata /og/share.jpg", "NO.05 background /bg/layer-top.png",
                                  "NO.06 background /bg/layer-bottom.jpg", "NO.07 link /big/one.jpg",
                                  "NO.08 link /big/two.jpg", "NO.09 background /tiles/1.jpg",
                                  "NO.10 background /tiles/2.jpg", "NO.11 background /tiles/3.jpg",
                                  "NO.12 script /canvas/art.jpg", "NO.13 script /canvas/drawn"}));

    // 商品信息 says where the picture was found; the element's row reads as ever.
    QCOMPARE(rows.at(0)["info"].toString(), QStringLiteral("2K"));
    QCOMPARE(rows.at(3)["info"].toString(), QStringLiteral("2K（页面元数据）"));
    QCOMPARE(rows.at(4)["info"].toString(), QStringLiteral("3K（背景图）"));
    QCOMPARE(rows.at(6)["info"].toString(), QStringLiteral("2K（链接）"));
    QCOMPARE(rows.at(11)["info"].toString(), QStringLiteral("2K（脚本加载）"));
    QCOMPARE(rows.at(4)["width"].toInt(), 640);
}

void TestPageSources::withoutTheOptionTheRowsAreTodays()
{
    const QJsonArray rows = rowsOf({});
    QStringList listed;
    for (const QJsonValue& row : rows) {
        QVERIFY(!row.toObject().contains("source"));
        listed << row["caption"].toString() + ' ' + row["address"].toString().remove(m_server.url(QString())) + ' '
                      + row["info"].toString();
    }
    QCOMPARE(listed, (QStringList{"NO.01 /img/main.jpg 2K", "NO.02 /thumb/one.jpg 2K", "NO.03 /thumb/two.jpg 2K"}));
}

QTEST_GUILESS_MAIN(TestPageSources)
#include "tst_pagesources.moc"
