// The shared flow's edge cases, on Taobao pages (the one shop with a size test) unless
// a row names another shop: folders, numbering, the size test, and the errors that end
// a run.
#include <QTemporaryDir>
#include <QtTest>

#include "FailingPages.h"
#include "FileContents.h"
#include "MarketPages.h"
#include "run/Manifest.h"

// Lets QFETCH carry a list of Failure values in the failures column of
// pagesApartFromPictures_data.
Q_DECLARE_METATYPE(QList<Failure>)

namespace {

// A Taobao product page: thumbnails (paths on the fixture server, or "//host/…"), one
// colour picture, and a script naming the description text when `descPath` is given.
QString taobaoPage(const QString& title, const QStringList& thumbs, const QString& descPath = {})
{
    // {H} stays in the text until fill replaces it with the server's host. Pages built here must
    // therefore pass through fill before they are served, which edgeCases does for every row page.
    QString html = "<html><head><title>" + title + "</title></head><body>"
                   "<ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">";
    for (const QString& t : thumbs)
        html += "<li><img src=\"" + (t.startsWith("//") ? t : "//{H}" + t) + "_50x50.jpg\"></li>";
    html += "</ul><script>";
    // Only a page given a descPath carries a descUrl in its script.
    if (!descPath.isEmpty()) html += "var c={descUrl:'//{H}" + descPath + "'};";
    // Every page built here has the same colour picture, /p/colour.jpg, which is why most expected
    // trees end with kColour.
    html += "</script><dl class=\"J_Prop tb-prop tb-clear  J_Prop_Color\"><dd>"
            "<a style=\"background:url(//{H}/p/colour.jpg)\"></a></dd></dl></body></html>";
    return html;
}

// The tree entry for that colour picture: the file below the save root, then after '=' the server
// path whose body the file holds, as treeOf reports it.
const QString kColour = "Shoe/颜色图/0.jpg=/p/colour.jpg";

} // namespace

class tst_flow : public QObject {
    Q_OBJECT

private:
    // One server for all test functions. Pages set by one test stay served for the next, so tests
    // that count requests clear the log first.
    MarketServer m_server;

    QString fill(QString text) const { return text.replace(QLatin1String("{H}"), m_server.host()); }

private slots:
    // Pages that several rows use. /e/shoe.html is a product titled Shoe with one 60000-byte main
    // picture, and /dsc/e.js is a description script naming one picture.
    void initTestCase()
    {
        m_server.setGbkPage("/dsc/e.js", fill("var desc='<img src=\"http://{H}/p/d.jpg\">';"));
        m_server.setGbkPage("/e/shoe.html", fill(taobaoPage("Shoe", {"/size/60000/a.jpg"})));
    }

    void edgeCases_data()
    {
        QTest::addColumn<QString>("market");
        QTest::addColumn<QStringList>("pages");     // "path|html" served (GBK, or UTF-8 for browser-like shops)
        QTest::addColumn<QStringList>("lines");     // memo lines; "/x" stands for "http://{H}/x"
        QTest::addColumn<QString>("root");          // "{T}" is the temporary folder
        QTest::addColumn<bool>("main");
        QTest::addColumn<bool>("desc");
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<QStringList>("existing");  // made before the run: folders, "file:name" files
        QTest::addColumn<QStringList>("tree");      // below {T}
        QTest::addColumn<QString>("error");         // the word of the error that ends the run, or empty
        QTest::addColumn<QStringList>("requests");  // requests the run must have made
        QTest::addColumn<int>("failed");            // pictures the closing message reports as failed

        // T ends in a separator because the save root is joined to the product title without
        // adding one; the "save root without separator" row shows this with picsShoe.
        const QString T = "{T}/";
        // Folders every Shoe product makes: the product folder, the main stage and the colour
        // stage.
        const QStringList shoe = {"Shoe/", "Shoe/主图/", "Shoe/颜色图/"};
        // Fixes the market column for every row made through it. Only the last row names another
        // market, by calling QTest::newRow directly.
        auto row = [&](const char* name, const QStringList& pages, const QStringList& lines) -> QTestData& {
            return QTest::newRow(name) << "taobao" << pages << lines;
        };

        // With no lines, edgeCases checks that no request was made at all, and the closing message
        // is still shown.
        row("empty memo", {}, {}) << T << true << false << "50" << QStringList{} << QStringList{} << ""
            << QStringList{} << 0;
        // The same address twice fetches the page twice and writes the same files, so the tree
        // holds each file once.
        row("same address twice", {}, {"/e/shoe.html", "/e/shoe.html"}) << T << true << false << "50"
            << QStringList{} << shoe + QStringList{"Shoe/主图/0.jpg=/size/60000/a.jpg", kColour} << ""
            << QStringList{"GET /e/shoe.html", "GET /e/shoe.html"} << 0;
        // The folder made beforehand already holds the main stage. The row requires the
        // description script to be fetched and the text file to be written beside it.
        row("existing folder with only 主图", {"/a.html|" + taobaoPage("Shoe", {"/size/60000/a.jpg"}, "/dsc/e.js")},
            {"/a.html"}) << T << true << true << "50" << QStringList{"Shoe/主图"}
            << QStringList{"Shoe/", "Shoe/主图/", "Shoe/主图/0.jpg=/size/60000/a.jpg", "Shoe/[源描述].txt"} << ""
            << QStringList{"GET /dsc/e.js"} << 0;
        // With the main box unchecked, the tree holds only the product folder, yet the main
        // picture is still requested.
        row("main box unchecked", {}, {"/e/shoe.html"}) << T << false << false << "50" << QStringList{}
            << QStringList{"Shoe/"} << "" << QStringList{"GET /size/60000/a.jpg"} << 0;
        // The threshold "50" means 50 × 1024 = 51,200 bytes, and a picture must be larger to pass.
        // a.jpg (index 0) is passed over; b.jpg, at 52,224 bytes, passes and keeps index 1.
        row("51,200 bytes is not above 50 KB, 52,224 is",
            {"/a.html|" + taobaoPage("Shoe", {"/size/51200/a.jpg", "/size/52224/b.jpg"})}, {"/a.html"})
            << T << true << false << "50" << QStringList{} << shoe + QStringList{"Shoe/主图/1.jpg=/size/52224/b.jpg", kColour}
            << "" << QStringList{} << 0;
        // /nolen/ answers without Content-Length. That picture is requested but not saved, and its
        // index 0 is left unused.
        row("size unknown without Content-Length",
            {"/a.html|" + taobaoPage("Shoe", {"/nolen/a.jpg", "/size/60000/b.jpg"})}, {"/a.html"})
            << T << true << false << "50" << QStringList{} << shoe + QStringList{"Shoe/主图/1.jpg=/size/60000/b.jpg", kColour}
            << "" << QStringList{"GET /nolen/a.jpg"} << 0;
        // The repeated a.jpg is dropped before numbering, so b.jpg becomes 1.jpg, not 2.jpg.
        row("duplicate main address leaves no gap",
            {"/a.html|" + taobaoPage("Shoe", {"/size/60000/a.jpg", "/size/60000/a.jpg", "/size/60000/b.jpg"})}, {"/a.html"})
            << T << true << false << "50" << QStringList{}
            << shoe + QStringList{"Shoe/主图/0.jpg=/size/60000/a.jpg", "Shoe/主图/1.jpg=/size/60000/b.jpg", kColour}
            << "" << QStringList{} << 0;
        // a.webp is requested and takes index 0 but leaves no file, so b.jpg is 1.jpg.
        row("address without extension uses up its index",
            {"/a.html|" + taobaoPage("Shoe", {"/size/60000/a.webp", "/size/60000/b.jpg"})}, {"/a.html"})
            << T << true << false << "50" << QStringList{} << shoe + QStringList{"Shoe/主图/1.jpg=/size/60000/b.jpg", kColour}
            << "" << QStringList{"GET /size/60000/a.webp"} << 0;
        // The file is named .jpg and holds the body of /size/60000/a.png; the query plays no part
        // in the path served.
        row("jpg only in the query", {"/a.html|" + taobaoPage("Shoe", {"/size/60000/a.png?fmt=jpg"})}, {"/a.html"})
            << T << true << false << "50" << QStringList{} << shoe + QStringList{"Shoe/主图/0.jpg=/size/60000/a.png", kColour}
            << "" << QStringList{} << 0;
        // Each of '/' and '*' in the title becomes '-' in the folder name.
        row("title A/B*C", {"/a.html|" + taobaoPage("A/B*C", {})}, {"/a.html"}) << T << true << false << "50"
            << QStringList{} << QStringList{"A-B-C/", "A-B-C/主图/", "A-B-C/颜色图/", "A-B-C/颜色图/0.jpg=/p/colour.jpg"}
            << "" << QStringList{} << 0;
        // The root is prefixed as plain text, so {T}/pics plus Shoe gives {T}/picsShoe.
        row("save root without separator", {}, {"/e/shoe.html"}) << "{T}/pics" << true << false << "50"
            << QStringList{} << QStringList{"picsShoe/", "picsShoe/主图/", "picsShoe/主图/0.jpg=/size/60000/a.jpg",
                                            "picsShoe/颜色图/", "picsShoe/颜色图/0.jpg=/p/colour.jpg"}
            << "" << QStringList{} << 0;
        // The title " .. " yields a folder "--" under root, not a reference to root's parent: the
        // spaces are dropped and each dot becomes '-'.
        row("title of dots names no parent", {"/a.html|" + taobaoPage(" .. ", {})}, {"/a.html"})
            << "{T}/root/" << false << false << "50" << QStringList{} << QStringList{"root/", "root/--/"} << ""
            << QStringList{} << 0;
        // Second names no description address, so its description folder stays empty. This shows
        // that First's address was not reused for it.
        row("description address not carried over",
            {"/a.html|" + taobaoPage("First", {}, "/dsc/e.js"), "/b.html|" + taobaoPage("Second", {})},
            {"/a.html", "/b.html"}) << T << false << true << "50" << QStringList{}
            << QStringList{"First/", "First/描述/", "First/描述/0.jpg=/p/d.jpg", "First/[源描述].txt",
                           "Second/", "Second/描述/", "Second/[源描述].txt"}
            << "" << QStringList{} << 0;
        // A file named Taken stops the Taken product folder from being made. With the description
        // box unchecked, this counts as one failure and the run goes on to Shoe.
        row("folder refused, description unchecked", {"/a.html|" + taobaoPage("Taken", {})},
            {"/a.html", "/e/shoe.html"}) << T << true << false << "50" << QStringList{"file:Taken"}
            << shoe + QStringList{"Shoe/主图/0.jpg=/size/60000/a.jpg", kColour, "Taken"} << "" << QStringList{} << 1;
        const QString longName(85, QChar(0x957F));   // 255 bytes in UTF-8
        // 100 characters of three UTF-8 bytes each would be 300 bytes. The name is cut to 85
        // characters, exactly 255 bytes, never in the middle of a character.
        row("long title cut to 255 bytes", {"/a.html|" + taobaoPage(QString(100, QChar(0x957F)), {})}, {"/a.html"})
            << T << true << false << "50" << QStringList{}
            << QStringList{longName + "/", longName + "/主图/", longName + "/颜色图/", longName + "/颜色图/0.jpg=/p/colour.jpg"}
            << "" << QStringList{} << 0;

        // A size test without an answer, or answered with an error, is that picture's
        // failure, as a failed download is: the batch goes on.
        row("size test on an unreachable server", {"/a.html|" + taobaoPage("Dead", {"//127.0.0.1:1/a.jpg"})},
            {"/e/shoe.html", "/a.html", "/e/shoe.html"}) << T << true << false << "50" << QStringList{}
            << shoe + QStringList{"Shoe/主图/0.jpg=/size/60000/a.jpg", kColour, "Dead/", "Dead/主图/", "Dead/颜色图/",
                                  "Dead/颜色图/0.jpg=/p/colour.jpg"}
            << "" << QStringList{} << 1;
        // /404/ answers 404 to the GET that carries the size test. c.jpg is one failure, its index
        // 2 stays unused, and d.jpg becomes 3.jpg.
        row("size test answered 404 at the third picture: those after it are saved",
            {"/a.html|" + taobaoPage("Shoe", {"/size/60000/a.jpg", "/size/60000/b.jpg", "/404/c.jpg", "/size/60000/d.jpg"})},
            {"/a.html"}) << T << true << false << "50" << QStringList{}
            << shoe + QStringList{"Shoe/主图/0.jpg=/size/60000/a.jpg", "Shoe/主图/1.jpg=/size/60000/b.jpg",
                                  "Shoe/主图/3.jpg=/size/60000/d.jpg", kColour}
            << "" << QStringList{"GET /404/c.jpg"} << 1;

        // Errors that end the run: what came before stays, the closing message is not shown.
        row("invalid threshold", {}, {"/e/shoe.html"}) << T << true << false << "5O" << QStringList{} << shoe
            << "bad_number" << QStringList{"GET /size/60000/a.jpg"} << 0;
        // The existing file Taken makes writing the description text fail. This ends the run
        // before Shoe is fetched, so only that file remains.
        row("description text not writable", {"/a.html|" + taobaoPage("Taken", {}, "/dsc/e.js")},
            {"/a.html", "/e/shoe.html"}) << T << true << true << "50" << QStringList{"file:Taken"} << QStringList{"Taken"}
            << "cannot_write" << QStringList{} << 0;
        // With an empty root and a page with no title, the product folder path is empty, and
        // making it fails with cannot_write.
        row("empty product folder path", {"/a.html|<html><body>no title</body></html>"}, {"/a.html"}) << "" << true
            << false << "50" << QStringList{} << QStringList{} << "cannot_write" << QStringList{} << 0;
        // Browser-like shops get their product from serveProduct and are served as UTF-8. Here a
        // 404 product page ends the run with http_404, keeping the first product's pictures; in
        // pagesApartFromPictures the same status on the row helper's market is only a page
        // failure.
        QTest::newRow("page that cannot be fetched ends a browser-like fetching run") << "suning" << QStringList{}
            << QStringList{"/item/suning.html", "/404/gone.html", "/item/vip.html"} << T << true << false << "50"
            << QStringList{} << QStringList{"苏宁 电视/", "苏宁 电视/主图/", "苏宁 电视/主图/0.jpg=/p/s1_800x800.jpg",
                                            "苏宁 电视/主图/1.jpg=/p/s4_800x800.jpg"}
            << "http_404" << QStringList{} << 0;
    }

    void edgeCases()
    {
        QFETCH(QString, market);
        QFETCH(QStringList, pages);
        QFETCH(QStringList, lines);
        QFETCH(QString, root);
        QFETCH(bool, main);
        QFETCH(bool, desc);
        QFETCH(QString, threshold);
        QFETCH(QStringList, existing);
        QFETCH(QStringList, tree);
        QFETCH(QString, error);
        QFETCH(QStringList, requests);
        QFETCH(int, failed);

        // Any market other than the row helper's is served as a browser-like shop: its fixture
        // product is set up and its pages go out as UTF-8 instead of GBK.
        const bool webPage = market != QLatin1String("taobao");
        if (webPage) serveProduct(m_server, fixtureProduct(market));
        for (const QString& page : pages) {
            // The text before the first '|' is the path; the rest is the page, with {H} filled.
            const QString path = page.section('|', 0, 0);
            const QString html = fill(page.section('|', 1));
            webPage ? m_server.setUtf8Page(path, html) : m_server.setGbkPage(path, html);
        }
        QTemporaryDir dir;
        for (const QString& entry : existing) {
            // An entry starting with "file:" becomes an empty file that blocks a folder of that
            // name. Any other entry becomes a folder, made with its parents.
            if (entry.startsWith("file:")) QVERIFY(QFile(dir.filePath(entry.mid(5))).open(QIODevice::WriteOnly));
            else QVERIFY(QDir(dir.path()).mkpath(entry));
        }

        // The replacement is done on a copy, so root keeps the row's {T} form.
        CollectionRequest request = collectionRequest(market, {}, QString(root).replace("{T}", dir.path()));
        request.threshold = threshold;
        for (const QString& line : lines) request.lines << "http://" + m_server.host() + line;
        request.mainBox = main;
        request.descBox = desc;
        // Clearing here keeps requests from earlier tests and setup out of the request checks
        // below.
        m_server.clearRequests();

        CollectionRecording shown;
        const RunOutcome outcome = collectRecorded(request, shown);
        // A run without an error compares as an empty word, matching rows whose error is "".
        QCOMPARE(outcome.error ? outcome.error->word : QString(), error);
        // Either text is accepted, since cannot_write comes both from writing a file and from
        // creating the product folder.
        if (error == "cannot_write")
            QVERIFY2(outcome.error->text.startsWith(QString::fromUtf8("无法创建文件“"))
                         || outcome.error->text.startsWith(QString::fromUtf8("无法创建商品文件夹")),
                     qPrintable(outcome.error->text));

        QStringList expected = tree;
        expected.sort();
        // Both sides are joined with " | " so that a mismatch prints the whole tree in the failure
        // message.
        QCOMPARE(treeOf(dir.path()).join(" | "), expected.join(" | "));
        const QStringList made = m_server.requests();
        for (const QString& expectedRequest : requests) QVERIFY2(made.contains(expectedRequest), qPrintable(expectedRequest));
        // The size test is decided on the picture's own GET: one request per picture.
        QVERIFY2(made.filter(QRegularExpression("^HEAD ")).isEmpty(), qPrintable(made.join(", ")));
        // An empty memo must make no request at all.
        if (lines.isEmpty()) QVERIFY(made.isEmpty());
        // Each repeated line must be fetched again. This is checked only for runs without an
        // error, since an error may end the run before later lines.
        if (lines.contains("/e/shoe.html") && error.isEmpty())
            QCOMPARE(made.count("GET /e/shoe.html"), lines.count("/e/shoe.html"));
        // The failed count is added to the closing text only when it is nonzero, for example "其中 1
        // 张图片下载失败".
        const QString closing = failed ? QString("采集完毕！\n其中 %1 张图片下载失败").arg(failed) : QString("采集完毕！");
        // A run ended by an error shows no message and opens no folder.
        QCOMPARE(shown.messages, error.isEmpty() ? QStringList{closing} : QStringList{});
        QCOMPARE(shown.openedFolders, error.isEmpty() ? QStringList{request.saveRoot} : QStringList{});
    }

    // Gauge to 0 before each download stage; after each address the counter shows its
    // index, the gauge moves one on and takes the stage's length as maximum.
    void progressFollowsEachPicture()
    {
        // The main list holds three addresses, the second a .webp, plus one colour picture. The
        // trace then covers one three-address stage and one one-address stage.
        m_server.setGbkPage("/t.html", fill(
            "<title>T</title><ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\"><img src=\"//{H}/p/1.jpg\">"
            "<img src=\"//{H}/p/2.webp\"><img src=\"//{H}/p/3.jpg\"></ul>"
            "<dl class=\"tb-prop tm-sale-prop tm-clear tm-img-prop \">url(//{H}/p/c.jpg)</dl>"));
        QTemporaryDir dir;
        CollectionRecording shown;
        QStringList trace;   // the counter and the gauge at every gauge move
        // Runs at each gauge move and records the counter, then the gauge's position out of its
        // maximum.
        shown.onGauge = [&] {
            trace << QStringLiteral("%1 %2/%3").arg(shown.counter).arg(shown.gauge.position()).arg(shown.gauge.maximum());
        };
        collectRecorded(collectionRequest("tmall", {"http://" + m_server.host() + "/t.html"}, dir.path() + "/"), shown);
        // Reading the trace: "0 0/100" and "0 1/100" come before the main stage's length is known.
        // From "0 1/3" to "2 3/3" each of the three main addresses appears twice, at index 0, 1
        // and 2. "2 0/3" is the reset before the colour stage, whose single address gives "0 1/3",
        // then "0 1/1", then "0 0/1".
        QCOMPARE(trace, (QStringList{"0 0/100", "0 1/100", "0 1/3", "1 2/3", "1 2/3", "2 3/3", "2 3/3",
                                     "2 0/3", "0 1/3", "0 1/1", "0 0/1"}));
        // The counter ends at 0, the index of the only colour address.
        QCOMPARE(shown.counter, QString("0"));
    }

    // A page that could not be opened, a blank memo line and a page without a title are
    // told apart from pictures: a closing line each, and no manifest in the save root. A
    // product page answering with an error status is no product: nothing is made for it.
    void pagesApartFromPictures_data()
    {
        QTest::addColumn<QStringList>("lines");      // memo lines; "/x" stands for "http://{H}/x"
        QTest::addColumn<bool>("desc");
        QTest::addColumn<QStringList>("tree");       // below the save root
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QList<Failure>>("failures");   // {H} in their addresses
        QTest::addColumn<QStringList>("folders");    // of the products, "{T}" the save root

        // The full tree for one Shoe product, pictures included, unlike the folder-only list in
        // edgeCases_data.
        const QStringList shoe = {"Shoe/", "Shoe/主图/", "Shoe/主图/0.jpg=/size/60000/a.jpg", "Shoe/颜色图/", kColour};
        // The save root ends in '/', so the folder is the root followed by Shoe.
        const QString shoeFolder = "{T}Shoe";
        // /gone.html answers 404 even though it has a title and a picture. It yields no folder:
        // its product entry has an empty folder, and Shoe still follows.
        QTest::newRow("product page answering 404")
            << QStringList{"/gone.html", "/e/shoe.html"} << false << shoe << "采集完毕！\n其中 1 个网页无法打开"
            << QList<Failure>{{FailureKind::ProductPage, "http://{H}/gone.html", "无法打开网页（服务器回答 404（找不到文件））",
                               "http_404", 404}}
            << QStringList{"", shoeFolder};
        QTest::newRow("blank memo line") << QStringList{" ", "/e/shoe.html"} << true
            << shoe + QStringList{"Shoe/描述/", "Shoe/[源描述].txt"} << "采集完毕！\n其中 1 行网址为空"
            << QList<Failure>{{FailureKind::BlankLine, "", "第 1 行网址为空", "blank_address", 0}}
            << QStringList{"", shoeFolder};
        // A page with no title is no failure and leaves nothing in the tree. Its product entry
        // names the save root itself as folder.
        QTest::newRow("page without a title")
            << QStringList{"/untitled.html"} << false << QStringList{} << "采集完毕！" << QList<Failure>{}
            << QStringList{"{T}"};
        // The description script at /404/dsc.js answers 404. This is a DescriptionPage failure:
        // Lamp's folders stay, without a text file.
        QTest::newRow("description page answering 404") << QStringList{"/missing-desc.html"} << true
            << QStringList{"Lamp/", "Lamp/主图/", "Lamp/描述/", "Lamp/颜色图/", "Lamp/颜色图/0.jpg=/p/colour.jpg"}
            << "采集完毕！\n其中 1 个网页无法打开"
            << QList<Failure>{{FailureKind::DescriptionPage, "http://{H}/404/dsc.js", "无法打开网页（服务器回答 404（找不到文件））",
                               "http_404", 404}}
            << QStringList{"{T}Lamp"};
    }
    void pagesApartFromPictures()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, desc);
        QFETCH(QStringList, tree);
        QFETCH(QString, closing);
        QFETCH(QList<Failure>, failures);
        QFETCH(QStringList, folders);
        // All fixture pages are served for every row; each row names only the ones it uses.
        m_server.setGbkPage("/untitled.html", fill(taobaoPage("", {"/size/60000/a.jpg"})));
        // An error page with a title of its own and a picture: no product all the same.
        m_server.set("/gone.html", gbk(fill(taobaoPage("404 页面不存在", {"/size/60000/a.jpg"}))), "text/html", 404);
        m_server.setGbkPage("/missing-desc.html", fill(taobaoPage("Lamp", {}, "/404/dsc.js")));
        QTemporaryDir dir;
        CollectionRequest request = collectionRequest("taobao", {}, dir.path() + "/");
        // Lines starting with '/' get the server prefix; any other line, such as the blank " ", is
        // passed as written.
        for (const QString& line : lines) request.lines << (line.startsWith('/') ? "http://" + m_server.host() + line : line);
        request.descBox = desc;
        CollectionRecording shown;
        const RunOutcome outcome = collectRecorded(request, shown);

        QCOMPARE(shown.messages, QStringList{closing});
        QStringList expected = tree;
        expected.sort();
        QCOMPARE(treeOf(dir.path()).join(" | "), expected.join(" | "));
        // The save root itself must hold no manifest.
        QVERIFY(!QFile::exists(dir.filePath(".korvane.json")));
        // The host is known only at run time, so {H} in the expected failures is filled here.
        for (Failure& f : failures) f.address.replace("{H}", m_server.host());
        QCOMPARE(outcome.failures(), failures);
        QStringList made;
        for (const ProductOutcome& product : outcome.products()) made << product.folder;
        // replaceInStrings changes folders in place and returns it, so the saved root (ending in
        // '/') stands in for {T}.
        QCOMPARE(made, folders.replaceInStrings("{T}", request.saveRoot));
    }

    // One pipeline for the run: the colour pictures are on the wire before the last main
    // picture is committed, the next product's page and pictures before the last picture
    // of the product before; every picture is committed in the order of one after another.
    // A Tmall product page with three main pictures /p/<prefix>1..3.jpg and one colour picture.
    QString threePicturePage(const QString& title, const QString& prefix)
    {
        QString html = "<title>" + title + "</title><ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\">";
        for (int i = 1; i <= 3; ++i) html += QStringLiteral("<img src=\"//{H}/p/%1%2.jpg\">").arg(prefix).arg(i);
        html += "</ul><dl class=\"tb-prop tm-sale-prop tm-clear tm-img-prop \">url(//{H}/p/" + prefix + "c.jpg)</dl>";
        // Registers the page as /<prefix>.html and returns its full address, so one call both
        // serves the page and names it for the memo.
        m_server.setGbkPage("/" + prefix + ".html", fill(html));
        return "http://" + m_server.host() + "/" + prefix + ".html";
    }

    void stagesAndProductsOverlapOnTheWire()
    {
        const auto page = [&](const QString& title, const QString& prefix) { return threePicturePage(title, prefix); };
        const QStringList lines = {page("First", "f"), page("Second", "s")};
        // A delay on every answer makes waiting visible: a request held back until a commit would
        // arrive after that commit.
        m_server.setLatency(60);
        QTemporaryDir dir;
        CollectionRecording shown;
        m_server.clearRequests();
        collectRecorded(collectionRequest("tmall", lines, dir.path() + "/"), shown);
        // Set back so that later tests run without the delay.
        m_server.setLatency(0);

        QStringList order;
        // Each settled line starts with the address. Its last path segment gives names such as
        // f1.jpg.
        for (const QString& line : shown.settled) order << line.section(' ', 0, 0).section('/', -1);
        QCOMPARE(order, (QStringList{"f1.jpg", "f2.jpg", "f3.jpg", "fc.jpg", "s1.jpg", "s2.jpg", "s3.jpg", "sc.jpg"}));
        // Gives the arrival time of the first request for the path, or -1 if it was never asked
        // for.
        const auto asked = [&](const QByteArray& path) {
            for (const LoopbackServer::Request& r : m_server.requestLog())
                if (r.path == path) return r.arrivedMs;
            return qint64(-1);
        };
        // The time a picture settled, looked up by its position in order.
        const auto settled = [&](const QString& name) { return shown.settledMs.at(order.indexOf(name)); };
        // All three must have been asked for; otherwise -1 would pass the comparisons below by
        // being smaller than any time.
        QVERIFY(asked("/p/fc.jpg") >= 0 && asked("/p/s1.jpg") >= 0 && asked("/s.html") >= 0);
        QVERIFY2(asked("/p/fc.jpg") < settled("f3.jpg"), "the colour stage waited for the main stage's commit");
        QVERIFY2(asked("/s.html") < settled("f1.jpg"), "the next page waited for the first product's pictures");
        QVERIFY2(asked("/p/s1.jpg") < settled("fc.jpg"), "the next product's pictures waited for the product before");
        QCOMPARE(treeOf(dir.path()), (QStringList{"First/", "First/主图/", "First/主图/0.jpg=/p/f1.jpg",
                                                  "First/主图/1.jpg=/p/f2.jpg", "First/主图/2.jpg=/p/f3.jpg", "First/颜色图/",
                                                  "First/颜色图/0.jpg=/p/fc.jpg", "Second/", "Second/主图/",
                                                  "Second/主图/0.jpg=/p/s1.jpg", "Second/主图/1.jpg=/p/s2.jpg",
                                                  "Second/主图/2.jpg=/p/s3.jpg", "Second/颜色图/", "Second/颜色图/0.jpg=/p/sc.jpg"}));
    }

    // A stop while later stages and products are on the wire: nothing half-written, and
    // every folder's manifest names exactly the files it holds.
    void stopInAnOverlappedRun()
    {
        const QStringList lines = {threePicturePage("One", "o"), threePicturePage("Two", "t"), threePicturePage("Three", "h")};
        m_server.setLatency(60);
        QTemporaryDir dir;
        CollectionRecording shown;
        // Built directly, not through collectRecorded, so that the callback below can call stop on
        // it.
        ProductCollection run(collectionRequest("tmall", lines, dir.path() + "/"), RunStart(), &shown);
        shown.onSettled = [&] {
            // Stops as soon as the second picture settles, which the order checked in the previous
            // test makes o2.jpg. Later stages and products of the overlapped run are then in
            // flight.
            if (shown.settled.size() == 2) run.stop();
        };
        // finish drives the run to its end and returns the outcome once the stop has taken effect.
        const RunOutcome outcome = shown.finish(run);
        m_server.setLatency(0);
        // A stopped run shows no closing message, whatever it had saved.
        QVERIFY(outcome.stopped);
        QCOMPARE(shown.messages, QStringList{});

        const QStringList tree = treeOf(dir.path());
        // No leftover file named with .korvane-partial may remain anywhere.
        QVERIFY2(tree.filter(".korvane-partial").isEmpty(), qPrintable(tree.join(" | ")));
        // Matches any file entry (one with '=') under Two or Three; none of them may hold a
        // picture.
        QVERIFY2(tree.filter(QRegularExpression("^(Two|Three)/.+=")).isEmpty(), qPrintable(tree.join(" | ")));
        QCOMPARE(tree.filter("="), (QStringList{"One/主图/0.jpg=/p/o1.jpg", "One/主图/1.jpg=/p/o2.jpg"}));
        QStringList described;
        // The manifest of One lists each saved file as stage and file name, and only the two files
        // on disk.
        for (const ManifestEntry& entry : Manifest::read(dir.filePath("One")).entries)
            described << entry.stage + "/" + entry.file;
        QCOMPARE(described, (QStringList{"主图/0.jpg", "主图/1.jpg"}));
    }

    // Pictures that could not be saved are counted and named; the closing message says
    // how many, the run goes on.
    void failuresAreReported()
    {
        m_server.setGbkPage("/f.html", fill(
            "<title>F</title><ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\"><img src=\"//{H}/p/1.jpg\">"
            "<img src=\"//{H}/404/2.jpg\"><img src=\"//{H}/p/3.webp\"></ul>"
            "<dl class=\"tb-prop tm-sale-prop tm-clear tm-img-prop \">url(//{H}/p/c.jpg)</dl>"));
        QTemporaryDir dir;
        // Port 1 on the loopback address refuses the connection. The expected failure has the word
        // "refused" and code 0.
        const QString dead = "http://127.0.0.1:1/item.html";
        CollectionRecording shown;
        const RunOutcome outcome =
            collectRecorded(collectionRequest("tmall", {"http://" + m_server.host() + "/f.html", dead}, dir.path() + "/"), shown);
        // Picture and page failures each add their own count line to the closing message, pictures
        // first.
        QCOMPARE(shown.messages, QStringList{"采集完毕！\n其中 1 张图片下载失败\n其中 1 个网页无法打开"});
        QCOMPARE(outcome.failures(),
                 (QList<Failure>{{FailureKind::Picture, "http://" + m_server.host() + "/404/2.jpg", "服务器回答 404（找不到文件）",
                                  "http_404", 404},
                                 {FailureKind::ProductPage, dead, "无法打开网页（无法连接服务器）", "refused", 0}}));
        // /p/1.jpg and /p/c.jpg are saved. /404/2.jpg failed, and 3.webp is passed over, not
        // failed.
        QCOMPARE(outcome.savedCount(), 2);
        QCOMPARE(outcome.passedOverCount(), 1);   // no picture extension
        // The folder is the root, ending in '/', followed by the title F.
        QCOMPARE(outcome.products().first().folder, dir.path() + "/F");
    }

    // A picture that passed the size test on its headers and then turns out past the size
    // cap is that picture's failure: the pictures after it, the next product and the
    // manifest all follow.
    void pictureLargerThanTheCap()
    {
        m_server.setGbkPage("/big.html", fill(taobaoPage("Big", {"/size/60000/a.jpg", "/size/2000000/b.jpg",
                                                                 "/size/61000/c.jpg"})));
        QTemporaryDir dir;
        NetworkLimits limits;
        // Cap of 1 << 20 = 1,048,576 bytes. The 2,000,000-byte b.jpg exceeds it, the 60,000 and
        // 61,000-byte pictures do not, and all three pass the 50 KB size test.
        limits.maxPictureBytes = 1 << 20;
        CollectionRecording shown;
        const QString big = "http://" + m_server.host() + "/size/2000000/b.jpg";
        const RunOutcome outcome = collectRecorded(
            collectionRequest("taobao", {"http://" + m_server.host() + "/big.html", "http://" + m_server.host() + "/e/shoe.html"},
                              dir.path() + "/"),
            shown, limits);

        QVERIFY2(!outcome.error, qPrintable(outcome.error ? outcome.error->text : QString()));
        // A picture over the cap fails with word too_large and code 0, and the run has no error.
        QCOMPARE(outcome.failures(), (QList<Failure>{{FailureKind::Picture, big, "超过大小上限", "too_large", 0}}));
        QCOMPARE(shown.messages, QStringList{"采集完毕！\n其中 1 张图片下载失败"});
        QCOMPARE(treeOf(dir.path()),
                 (QStringList{"Big/", "Big/主图/", "Big/主图/0.jpg=/size/60000/a.jpg", "Big/主图/2.jpg=/size/61000/c.jpg",
                              "Big/颜色图/", "Big/颜色图/0.jpg=/p/colour.jpg", "Shoe/", "Shoe/主图/",
                              "Shoe/主图/0.jpg=/size/60000/a.jpg", "Shoe/颜色图/", kColour}));
        const Manifest manifest = Manifest::read(dir.filePath("Big"));
        // The manifest keeps an entry for the failed index 1 with its reason, and c.jpg keeps
        // index 2 as 2.jpg.
        QVERIFY(manifest.find("主图", 1));
        QCOMPARE(manifest.find("主图", 1)->reason, QString("超过大小上限"));
        QCOMPARE(manifest.find("主图", 2)->file, QString("2.jpg"));
    }

    // A description page that failed is a page failure: the text file of an earlier run
    // stays as it was, and no picture is taken from what arrived.
    void failedDescriptionPageReplacesNothing_data() { addFailingPageRows(); }
    void failedDescriptionPageReplacesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, word);
        // Its picture comes first, then padding: any part of the text names it.
        const QByteArray text = gbk(fill("var desc='<img src=\"http://{H}/p/from-failed.jpg\">")) + QByteArray(20000, ' ') + "';";
        // failingPage gives the server answer for this kind of failure and the limits that make it
        // fail.
        const FailingPage failing = failingPage(kind, text);
        const NetworkLimits& limits = failing.limits;
        m_server.answer("/dsc-fail/" + kind + ".js", failing.answer);
        m_server.setGbkPage("/dfail.html", fill(taobaoPage("Lamp", {}, "/dsc-fail/" + kind + ".js")));
        QTemporaryDir dir;
        // The description folder and text file of an earlier run, which the failed run must leave
        // as they are.
        QVERIFY(QDir(dir.path()).mkpath("Lamp/描述"));
        const QByteArray earlier = gbk("the earlier text\r\n");
        {
            QFile file(dir.filePath("Lamp/[源描述].txt"));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
        }
        CollectionRequest request = collectionRequest("taobao", {"http://" + m_server.host() + "/dfail.html"}, dir.path() + "/");
        request.descBox = true;
        // Cleared so that the check for from-failed.jpg sees only this run's requests.
        m_server.clearRequests();
        CollectionRecording shown;
        const RunOutcome outcome = collectRecorded(request, shown, limits);

        const QString address = "http://" + m_server.host() + "/dsc-fail/" + kind + ".js";
        QCOMPARE(outcome.failures().size(), 1);
        QCOMPARE(outcome.failures().first().kind, FailureKind::DescriptionPage);
        QCOMPARE(outcome.failures().first().address, address);
        QCOMPARE(outcome.failures().first().word, word);
        QCOMPARE(shown.messages, QStringList{"采集完毕！\n其中 1 个网页无法打开"});
        QCOMPARE(readFile(dir.filePath("Lamp/[源描述].txt")), earlier);
        // The picture named in the failed text was never requested.
        QVERIFY(!m_server.requests().contains("GET /p/from-failed.jpg"));
        QCOMPARE(treeOf(dir.path()), (QStringList{"Lamp/", "Lamp/[源描述].txt", "Lamp/描述/"}));
    }

    // A body that is no picture (a login wall under a .jpg address) is that picture's
    // failure: no file, and the file an earlier run saved in its place stays.
    void bodyThatIsNoPicture()
    {
        // HTML under a .jpg address and an empty body labelled image/jpeg. Neither is a picture,
        // whatever its address or content type says.
        m_server.set("/wall/0.jpg", "<html><body>请登录</body></html>", "text/html");
        m_server.set("/wall/1.jpg", "", "image/jpeg");
        m_server.setGbkPage("/wall.html", fill(
            "<title>Wall</title><ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\"><img src=\"//{H}/wall/0.jpg\">"
            "<img src=\"//{H}/wall/1.jpg\"><img src=\"//{H}/p/2.jpg\"></ul>"));
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("Wall/主图"));
        {
            QFile old(dir.filePath("Wall/主图/0.jpg"));
            // An earlier 0.jpg that the failed 0.jpg must not replace. treeOf shows it as
            // =/old.jpg.
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write(pictureBytes("/old.jpg")) > 0);
        }
        CollectionRecording shown;
        const RunOutcome outcome =
            collectRecorded(collectionRequest("tmall", {"http://" + m_server.host() + "/wall.html"}, dir.path() + "/"), shown);

        const QString wall = "http://" + m_server.host() + "/wall/";
        QCOMPARE(outcome.failures(), (QList<Failure>{{FailureKind::Picture, wall + "0.jpg", "不是图片", "not_a_picture", 0},
                                                     {FailureKind::Picture, wall + "1.jpg", "不是图片", "not_a_picture", 0}}));
        QCOMPARE(shown.messages, QStringList{"采集完毕！\n其中 2 张图片下载失败"});
        // 1.jpg leaves no file, and /p/2.jpg keeps index 2.
        QCOMPARE(treeOf(dir.path()), (QStringList{"Wall/", "Wall/主图/", "Wall/主图/0.jpg=/old.jpg", "Wall/主图/2.jpg=/p/2.jpg"}));
        // The manifest records the failed index 0 with its reason, even though the old file stays
        // at 0.jpg.
        QCOMPARE(Manifest::read(dir.filePath("Wall")).find("主图", 0)->reason, QString("不是图片"));
    }
};

QTEST_GUILESS_MAIN(tst_flow)
#include "tst_flow.moc"
