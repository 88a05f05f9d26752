#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <sys/stat.h>

#include "LoopbackServer.h"
#include "PictureFixtures.h"
#include "Ports.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "files/PictureInfo.h"
#include "net/CookieJar.h"
#include "shell/WindowSettings.h"
#include "text/CodePage.h"

namespace {

// Runs a script in the view's page and spins the event loop until the asynchronous callback sets
// done. If no answer comes within 10 s it returns an invalid QVariant, which the callers' toInt,
// toBool or toString then read as 0, false or empty, so their QTRY loops simply retry.
QVariant evaluate(QWebEngineView* view, const QString& script)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& value) { result = value; done = true; });
    if (!QTest::qWaitFor([&] { return done; }, 10000)) return {};
    return result;
}

// What a label shows (and a screen reader reads): markup in a rich text label is not read.
QString shownText(QLabel* label)
{
    return QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
}

} // namespace

// The web page handlers as bound in the collector window, over its real controls.
class TestWebpageSlots : public QObject, WindowFixture {
    Q_OBJECT

    LoopbackServer m_server;

    // Object name of the page at the front of tab widget pgc2; tests compare it with ts2, ts3 or
    // ts4 to see which page a handler brought forward.
    QString lowerFront() const { return find<QTabWidget>("pgc2")->currentWidget()->objectName(); }
    // Collects each row's address in list order, so comparisons also check order and duplicated
    // rows.
    QStringList addresses() const
    {
        QStringList list;
        for (const ImageRow& row : m_window->rows()) list << row.address;
        return list;
    }

private slots:
    void initTestCase()
    {
        // The shop index is encoded with code page 936 rather than UTF-8, so the static collector
        // must decode it by that code page to show the expected title.
        m_server.serve(QStringLiteral("/shop/index.html"), encodeAnsi(QStringLiteral(
            "<title>小店</title><img src=\"/images/photo01.jpg\"><img src=\"/gif/moving-one.gif\">"), 936));
        m_server.serve(QStringLiteral("/pictures.html"), "<html><head><title>Pictures</title></head><body>"
                                                         "<img src=\"/pic/big.jpg\"><img src=\"/pic/tiny.jpg\"></body></html>");
        // 51201 and 51200 bytes sit either side of 50 × 1024: with a 50 KB floor, openThenParse
        // keeps only big.jpg, so tiny.jpg, exactly on the floor, is dropped by a strict "greater
        // than".
        m_server.serve(QStringLiteral("/pic/big.jpg"), pictureOfSize(51201), "image/jpeg");
        m_server.serve(QStringLiteral("/pic/tiny.jpg"), pictureOfSize(51200), "image/jpeg");
        m_server.serve(QStringLiteral("/shop.html"), "<html><head><title>Shop</title></head><body>"
                                                     "<img src=\"/pic/real.png\"></body></html>");
        // A real 160×120 PNG, so a pixel size can be measured from its bytes; thumbs.html points
        // at it with a resize query.
        m_server.serve(QStringLiteral("/pic/real.png"), pictureBytes("PNG", {160, 120}), "image/png");
        m_server.serve(QStringLiteral("/thumbs.html"), "<html><head><title>Thumbs</title></head><body>"
                                                       "<img src=\"/pic/real.png?x-oss-process=image/resize,w_60\">"
                                                       "</body></html>");
        // sources.html offers pictures four ways: an img, an og:image meta tag, a link target and
        // a CSS background, each with its own size so the saved files can be told apart.
        m_server.serve(QStringLiteral("/sources.html"),
                       "<html><head><title>Sources</title><meta property=\"og:image\" content=\"/more/og.png\"></head>"
                       "<body><img src=\"/pic/real.png\"><a href=\"/more/big.png\">"
                       "<div style=\"width:90px;height:90px;background-image:url(/more/bg.png)\"></div></a></body></html>");
        m_server.serve(QStringLiteral("/more/og.png"), pictureBytes("PNG", {1200, 630}), "image/png");
        m_server.serve(QStringLiteral("/more/bg.png"), pictureBytes("PNG", {90, 90}), "image/png");
        m_server.serve(QStringLiteral("/more/big.png"), pictureBytes("PNG", {900, 900}), "image/png");
        // A title holding markup, for the plain-text checks.
        m_server.serve(QStringLiteral("/bold.html"), "<title><b>Bold</b> title</title><p>text</p>");
        // An empty body, so the loaded document has no text.
        m_server.serve(QStringLiteral("/empty.html"), QByteArray());
        LoopbackServer::Answer login;
        login.body = "<html><body>signed in</body></html>";
        // The login answer sets a session cookie on path /, so later requests to any path on this
        // server can carry it.
        login.headers = {{"Set-Cookie", "sid=secret-1; Path=/"}};
        m_server.answer(QStringLiteral("/login.html"), login);
    }

    // showFreshWindow's result is checked so that a window that failed to appear stops the test at
    // once.
    void init() { QVERIFY(showFreshWindow()); }

    void cleanup() { closeWindow(); }

    void formatBoxes()
    {
        // Each click rewrites edtgeshi; the two expected texts fix both the extensions it holds
        // and their order, each followed by a comma.
        find<QCheckBox>("chk3")->click();
        find<QCheckBox>("chk5")->click();
        QCOMPARE(find<QLineEdit>("edtgeshi")->text(), QStringLiteral(".gif,"));
        find<QCheckBox>("chk3")->click();
        QCOMPARE(find<QLineEdit>("edtgeshi")->text(), QStringLiteral(".gif,.jpg,"));
    }

    void staticCollectionThenCorrection()
    {
        find<QLineEdit>("edtweb")->setText(m_server.url("/shop/index.html"));
        // btn8 fetches the page statically: edtjiucuo gets host:port plus the /shop directory as
        // its root, and mmoweb lists each picture path relative to that root.
        clickAndWait(find<QPushButton>("btn8"));
        QVERIFY(m_errors.isEmpty());
        QCOMPARE(find<QLabel>("lblwebname")->text(), QStringLiteral("小店"));
        const QString root = QStringLiteral("127.0.0.1:%1/shop").arg(m_server.port());
        QCOMPARE(find<QLineEdit>("edtjiucuo")->text(), root);
        QCOMPARE(find<QPlainTextEdit>("mmoweb")->toPlainText(), QStringLiteral("images/photo01.jpg"));
        QCOMPARE(addresses(), QStringList{"http://" + root + "/images/photo01.jpg"});
        QCOMPARE(find<QLabel>("lblzhang")->text(), QStringLiteral("1"));
        QCOMPARE(m_boxes, QStringList{QStringLiteral("页面主图采集完毕！")});
        QCOMPARE(lowerFront(), QStringLiteral("ts3"));

        find<QLineEdit>("edtjiucuo")->setText(QStringLiteral("img.example.org"));
        // btn16 rebuilds the rows from mmoweb: a bare path gets the edtjiucuo host, a line that
        // already starts with a host keeps it, and a duplicated line gives two rows.
        find<QPlainTextEdit>("mmoweb")->setPlainText(QStringLiteral("images/photo01.jpg\nimages/photo01.jpg\ncdn.example.com/x.jpg"));
        find<QPushButton>("btn16")->click();
        QCOMPARE(addresses(), (QStringList{"http://img.example.org/images/photo01.jpg",
                                           "http://img.example.org/images/photo01.jpg", "http://cdn.example.com/x.jpg"}));
        QCOMPARE(m_boxes.last(), QStringLiteral("纠错完毕，验看效果吧！"));
    }

    // A page that cannot be fetched lists nothing, and the closing box says so.
    void staticPageThatCannotBeFetched()
    {
        // gone.html is not registered; the run still ends without an error, and the closing box
        // adds the count of pages it could not open.
        find<QLineEdit>("edtweb")->setText(m_server.url("/shop/gone.html"));
        clickAndWait(find<QPushButton>("btn8"));
        QVERIFY(m_errors.isEmpty());
        QVERIFY(addresses().isEmpty());
        QCOMPARE(m_boxes, QStringList{QStringLiteral("页面主图采集完毕！\n其中 1 个网页无法打开")});
    }

    void scrollTimer()
    {
        auto* timer = m_window->findChild<QTimer*>("tmr1");
        // cbb1's text is the timer interval in milliseconds: "300" gives 300. btngunping starts
        // tmr1, and btn7 stops it and shows the closing box.
        find<QComboBox>("cbb1")->setCurrentText(QStringLiteral("300"));
        find<QPushButton>("btngunping")->click();
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 300);
        find<QPushButton>("btn7")->click();
        QVERIFY(!timer->isActive());
        QCOMPARE(m_boxes, QStringList{QStringLiteral("滚屏结束，点击解析吧！")});
    }

    void openThenParse()
    {
        auto* wb1 = find<QWebEngineView>("wb1");
        // The gauge runs over the text of the document wb1 holds at the click: the announcement.
        QTRY_VERIFY_WITH_TIMEOUT(!wb1->page()->title().isEmpty() && !wb1->page()->isLoading(), 10000);
        // btn1 loads edturl into wb1; lbl7 shows the title and ts4 comes to the front before the
        // page has finished loading.
        find<QLineEdit>("edturl")->setText(m_server.url("/pictures.html"));
        clickAndWait(find<QPushButton>("btn1"));
        QVERIFY(m_errors.isEmpty());
        QCOMPARE(find<QLabel>("lbl7")->text(), QStringLiteral("当前采集页面：Pictures"));
        QCOMPARE(lowerFront(), QStringLiteral("ts4"));
        // QTRY is needed because wb1 may still be loading after clickAndWait returns.
        QTRY_COMPARE_WITH_TIMEOUT(wb1->url(), QUrl(m_server.url("/pictures.html")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(wb1->page()->title(), QStringLiteral("Pictures"), 10000);

        QCOMPARE(m_boxes, QStringList{QStringLiteral("打开完毕点击解析！")});
        m_boxes.clear();
        // btn3 parses the document in wb1: only big.jpg passes the floor, captioned NO.01, with
        // 51201 bytes shown as 50K (51201 / 1024 ≈ 50.0).
        clickAndWait(find<QPushButton>("btn3"));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        QCOMPARE(addresses(), QStringList{m_server.url("/pic/big.jpg")});
        QCOMPARE(m_window->rows().value(0).caption, QStringLiteral("NO.01"));
        QCOMPARE(m_window->rows().value(0).info, QStringLiteral("50K"));
        QCOMPARE(find<QLabel>("lblzhang")->text(), QStringLiteral("1"));
        QCOMPARE(m_boxes, (QStringList{QStringLiteral("成功解析大于 50 KB, 的图片为 1 张！"),
                                       QStringLiteral("网页图片预览生成完毕，可以点击原图查看或者调整缩略图尺寸查看缩略图！")}));
        // The preview page is written into the directory lbldir shows, and wb2 is pointed at it as
        // a local file.
        const QString preview = find<QLabel>("lbldir")->text() + QStringLiteral("/Preview.html");
        QVERIFY(QFile::exists(preview));
        QCOMPARE(find<QWebEngineView>("wb2")->url(), QUrl::fromLocalFile(preview));
        QCOMPARE(lowerFront(), QStringLiteral("ts2"));
    }

    // ①打开 on a page that did not open says so, with the reason in the user's words as
    // the static page names it; the browser shows why instead of the engine's own error
    // page; ②解析 there finds nothing and says so.
    void openPageThatDidNotOpen_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reason");
        // One row where the server answers 404, and one where closedPort gives a port with nothing
        // listening, so the connection fails.
        QTest::newRow("answering 404") << m_server.url("/shop/gone.html") << "服务器回答 404（找不到文件）";
        QTest::newRow("no answer") << QStringLiteral("http://127.0.0.1:%1/shop.html").arg(closedPort()) << "无法连接服务器";
    }

    void openPageThatDidNotOpen()
    {
        QFETCH(QString, address);
        QFETCH(QString, reason);
        QString details;
        // boxDetails collects the closing box's detail text: the address, then an indented line
        // with the reason.
        m_window->prompts().boxDetails = [&](const QString& text) { details += text; };
        find<QLineEdit>("edturl")->setText(address);
        clickAndWait(find<QPushButton>("btn1"));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        QCOMPARE(m_boxes, QStringList{"打开失败：" + reason + "\n其中 1 个网页无法打开"});
        QCOMPARE(details, address + "\n    无法打开网页（" + reason + "）\n");
        QCOMPARE(find<QLabel>("lbl7")->text(), QStringLiteral("当前采集页面：无法打开网页"));
        auto* wb1 = find<QWebEngineView>("wb1");
        // The reason is read from wb1's body text; QTRY reruns the script until it appears or 10 s
        // pass.
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(wb1, "document.body ? document.body.innerText : ''").toString().contains(reason),
                                 10000);
        QCOMPARE(wb1->page()->title(), QStringLiteral("无法打开网页"));

        m_boxes.clear();
        clickAndWait(find<QPushButton>("btn3"));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        // Parsing where the open failed finds nothing, gives the empty-page box and leaves the
        // counter at 0.
        QCOMPARE(m_boxes, QStringList{QStringLiteral("啊哦！啥玩意没有，请点击滚屏加载到页面底部后在点我吧！")});
        QCOMPARE(find<QLabel>("lblzhang")->text(), QStringLiteral("0"));
    }

    // ②解析's count box offers OK and Cancel; whichever is pressed, the run goes on to
    // its preview.
    void countBoxOffersOkAndCancel_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void countBoxOffersOkAndCancel()
    {
        QFETCH(bool, ok);
        // A 0 KB floor lets the small PNG pass the size check.
        find<QLineEdit>("edtdaxiao")->setText(QStringLiteral("0"));
        find<QLineEdit>("edturl")->setText(m_server.url("/shop.html"));
        clickAndWait(find<QPushButton>("btn1"));
        // Waits until the image element is in wb1's document, so btn3 has something to find.
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(find<QWebEngineView>("wb1"), "document.images.length").toInt(), 1, 10000);
        QStringList withCancel;
        // Records every box, notes those shown with Cancel, and answers each with the row's ok.
        // Only the count box is shown with Cancel, and the preview box still follows as the second
        // box.
        m_window->prompts().answerBox = [&](const QString& text, bool cancel) {
            m_boxes << text;
            if (cancel) withCancel << text;
            return ok;
        };
        m_boxes.clear();
        clickAndWait(find<QPushButton>("btn3"));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        QCOMPARE(withCancel, QStringList{QStringLiteral("成功解析大于 0 KB, 的图片为 1 张！")});
        QCOMPARE(m_boxes.value(1), QStringLiteral("网页图片预览生成完毕，可以点击原图查看或者调整缩略图尺寸查看缩略图！"));
        QCOMPARE(lowerFront(), QStringLiteral("ts2"));
    }

    // "解析到第 N 张" never shows what an earlier run left: each run counts from 0, and ③保存
    // counts the rows it has done.
    void counterStartsAgainWithEachRun()
    {
        QStringList counterAtBox;
        m_window->prompts().answerBox = [&](const QString& text, bool) {
            m_boxes << text;
            counterAtBox << find<QLabel>("lblzhang")->text();
            return true;
        };
        // The counter is preset to 7, so a run that did not reset it would show 7 at its box.
        m_window->setCounter(QStringLiteral("7"));
        find<QLineEdit>("edturl")->setText(m_server.url("/bold.html"));
        clickAndWait(find<QPushButton>("btn1"));
        // Opening bold.html shows a single box, and by then the counter already reads 0.
        QCOMPARE(counterAtBox, QStringList{"0"});

        // Two rows are added directly and the counter is set to 7 again, so the 2 seen at the save
        // box comes from the rows it saved.
        m_window->addRow({"NO.1", m_server.url("/pic/real.png"), "图片", "网站"});
        m_window->addRow({"NO.2", m_server.url("/pic/big.jpg"), "图片", "网站"});
        m_window->setCounter(QStringLiteral("7"));
        QTemporaryDir root;
        // Saving goes into a temporary directory that is removed when root goes out of scope.
        m_frmsave->setSaveRoot(root.path());
        // The save asks for a name in a modal QInputDialog. This zero-delay timer fires once that
        // dialog's event loop runs and accepts the proposed name, so clickAndWait does not block;
        // if no dialog is active, it does nothing.
        QTimer::singleShot(0, this, [] {
            if (auto* name = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) name->accept();
        });
        counterAtBox.clear();
        clickAndWait(find<QPushButton>("btn4"));
        QCOMPARE(counterAtBox, QStringList{"2"});
    }

    // A box that holds no whole number is named in the error.
    void badNumberNamesItsBox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("error");
        QTest::newRow("滚屏范围") << "edt5" << "btngunping" << "滚屏范围：“5OO”不是有效的整数";
        QTest::newRow("预览图高度") << "edt3" << "btn10" << "预览图高度（px）：“5OO”不是有效的整数";
        QTest::newRow("提取大于") << "edtdaxiao" << "btn3" << "提取大于（KB）：“5OO”不是有效的整数";
    }

    void badNumberNamesItsBox()
    {
        QFETCH(QString, box);
        QFETCH(QString, button);
        QFETCH(QString, error);
        find<QLineEdit>("edturl")->setText(m_server.url("/pictures.html"));
        clickAndWait(find<QPushButton>("btn1"));
        // Waits until both pictures are in wb1's document before entering the bad number.
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(find<QWebEngineView>("wb1"), "document.images.length").toInt(), 2, 10000);
        // "5OO" uses the letter O, so it is not a whole number; each error names the box's label
        // with its unit.
        find<QLineEdit>(qPrintable(box))->setText(QStringLiteral("5OO"));
        clickAndWait(find<QPushButton>(qPrintable(button)));
        QCOMPARE(m_errors, QStringList{error});
    }

    // The preview that ends ②解析 in a fresh window shows the pictures themselves: its
    // local page may load them from the web from the start.
    void previewAfterParseLoadsThePictures()
    {
        // A 0 KB floor, so only the pixel checks can drop the PNG.
        find<QLineEdit>("edtdaxiao")->setText(QStringLiteral("0"));
        find<QLineEdit>("edturl")->setText(m_server.url("/shop.html"));
        clickAndWait(find<QPushButton>("btn1"));
        auto* wb1 = find<QWebEngineView>("wb1");
        QTRY_COMPARE_WITH_TIMEOUT(wb1->page()->title(), QStringLiteral("Shop"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(wb1, "document.images.length").toInt(), 1, 10000);

        clickAndWait(find<QPushButton>("btn3"));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        QCOMPARE(m_window->rows().size(), 1);
        // The list shows the picture's pixel size under "尺寸", measured from its bytes.
        auto* lv1 = find<QTreeWidget>("lv1");
        // The column is located by its header text rather than by a fixed index.
        int pixelsColumn = -1;
        for (int i = 0; i < lv1->columnCount(); ++i)
            if (lv1->headerItem()->text(i) == QStringLiteral("尺寸")) pixelsColumn = i;
        QVERIFY(pixelsColumn >= 0);
        // The list writes width×height with the × sign, taken from the PNG's own 160×120.
        QCOMPARE(lv1->topLevelItem(0)->text(pixelsColumn), QStringLiteral("160×120"));
        QCOMPARE(m_window->rows().value(0).pixels, QSize(160, 120));
        auto* wb2 = find<QWebEngineView>("wb2");
        // First waits until wb2 has finished loading the local preview. After that, a naturalWidth
        // of 160 shows the picture was fetched from the loopback server and decoded; an image that
        // did not load would report 0.
        QVERIFY(QTest::qWaitFor([wb2] {
            return evaluate(wb2, "location.protocol == 'file:' && document.readyState == 'complete'").toBool();
        }, 10000));
        // The && expression yields 0 when there is no image, or else the first image's natural
        // width.
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(wb2, "document.images.length && document.images[0].naturalWidth").toInt(),
                                  160, 10000);
    }

    // ②解析 reads the pixel minimum from its two boxes at the click.
    void pixelMinimumBoxes()
    {
        find<QLineEdit>("edtdaxiao")->setText(QStringLiteral("0"));
        find<QLineEdit>("edturl")->setText(m_server.url("/shop.html"));
        clickAndWait(find<QPushButton>("btn1"));
        auto* wb1 = find<QWebEngineView>("wb1");
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(wb1, "document.images.length").toInt(), 1, 10000);
        m_boxes.clear();

        // A floor that removes every picture found says so, naming the floors.
        find<QLineEdit>("edtkuan")->setText(QStringLiteral("160"));
        // 121 is one pixel above the picture's height of 120, so the only picture is dropped and
        // the box names both floors.
        find<QLineEdit>("edtgao")->setText(QStringLiteral("121"));
        clickAndWait(find<QPushButton>("btn3"));
        QCOMPARE(m_window->rows().size(), 0);
        QCOMPARE(m_boxes, QStringList{QStringLiteral("找到 1 张图片，但都小于设定的大小/尺寸（0 KB，宽高不小于 160 × 121 px）")});

        // The count box names the pixel floor it passed.
        m_boxes.clear();
        // 120 passes because the floor is "not less than", so the picture is listed and the count
        // box names the pixel floor.
        find<QLineEdit>("edtgao")->setText(QStringLiteral("120"));
        clickAndWait(find<QPushButton>("btn3"));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        QCOMPARE(addresses(), QStringList{m_server.url("/pic/real.png")});
        QCOMPARE(m_boxes.value(0), QStringLiteral("成功解析大于 0 KB 且宽高不小于 160 × 120 px, 的图片为 1 张！"));
    }

    // The 原图 boxes start unticked and are kept for the next start; ②解析 lists the
    // originals while its box is ticked.
    void originalsBoxes()
    {
        // chkdtyuantu is ticked for btn3: thumbs.html's only image carries a resize query, and the
        // row lists the address without it.
        auto* dynamicBox = find<QCheckBox>("chkdtyuantu");
        QVERIFY(!dynamicBox->isChecked());
        QVERIFY(!find<QCheckBox>("chkjtyuantu")->isChecked());
        dynamicBox->click();
        find<QLineEdit>("edtdaxiao")->setText(QStringLiteral("0"));
        find<QLineEdit>("edturl")->setText(m_server.url("/thumbs.html"));
        clickAndWait(find<QPushButton>("btn1"));
        auto* wb1 = find<QWebEngineView>("wb1");
        QTRY_COMPARE_WITH_TIMEOUT(wb1->page()->title(), QStringLiteral("Thumbs"), 10000);
        clickAndWait(find<QPushButton>("btn3"));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        QCOMPARE(addresses(), QStringList{m_server.url("/pic/real.png")});

        find<QCheckBox>("chkjtyuantu")->click();
        // Closing stores both ticks; reopenWindow then shows they were kept.
        m_window->close();
        QVERIFY(reopenWindow());
        QVERIFY(find<QCheckBox>("chkdtyuantu")->isChecked());
        QVERIFY(find<QCheckBox>("chkjtyuantu")->isChecked());
    }

    // 更多来源 starts unticked and is kept for the next start; ticked, ②解析 also lists
    // the pictures the page shows otherwise, saying where it found them, and ③保存 saves
    // those rows as any.
    void moreSourcesBox()
    {
        auto* box = find<QCheckBox>("chkdtlaiyuan");
        QCOMPARE(box->text(), QStringLiteral("更多来源"));
        QVERIFY(!box->isChecked());
        box->click();
        find<QLineEdit>("edtdaxiao")->setText(QStringLiteral("0"));
        find<QLineEdit>("edturl")->setText(m_server.url("/sources.html"));
        clickAndWait(find<QPushButton>("btn1"));
        auto* wb1 = find<QWebEngineView>("wb1");
        QTRY_COMPARE_WITH_TIMEOUT(wb1->page()->title(), QStringLiteral("Sources"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!wb1->page()->isLoading(), 10000);
        clickAndWait(find<QPushButton>("btn3"));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        QStringList listed;
        for (const ImageRow& row : m_window->rows())
            listed << QString(row.address).remove(m_server.url(QString())) + ' ' + row.info.section(QStringLiteral("（"), 1);
        QCOMPARE(listed, (QStringList{"/pic/real.png ", "/more/og.png 页面元数据）", "/more/big.png 链接）",
                                      "/more/bg.png 背景图）"}));

        QTemporaryDir root;
        m_frmsave->setSaveRoot(root.path());
        QTimer::singleShot(0, this, [] {
            if (auto* name = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) name->accept();
        });
        clickAndWait(find<QPushButton>("btn4"));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        // Saved files are numbered NO.01 to NO.04 in row order. NO.03 is the link target, and its
        // 900×900 size shows the file holds the fetched picture itself.
        QCOMPARE(QDir(root.filePath(QStringLiteral("网站采集"))).entryList(QDir::Files, QDir::Name),
                 (QStringList{"NO.01.png", "NO.02.png", "NO.03.png", "NO.04.png"}));
        QCOMPARE(pictureSize(root.filePath(QStringLiteral("网站采集/NO.03.png"))), QSize(900, 900));

        m_window->close();
        QVERIFY(reopenWindow());
        QVERIFY(find<QCheckBox>("chkdtlaiyuan")->isChecked());
        // The more-sources tick was kept, while chkdtyuantu, never ticked here, stays unticked.
        QVERIFY(!find<QCheckBox>("chkdtyuantu")->isChecked());
    }

    // Titles come from remote pages: markup in them is shown as written.
    void titlesAreShownAsPlainText()
    {
        find<QLineEdit>("edturl")->setText(m_server.url("/bold.html"));
        clickAndWait(find<QPushButton>("btn1"));
        // The markup comes back literally, so the title was set as plain text.
        QCOMPARE(shownText(find<QLabel>("lbl7")), QStringLiteral("当前采集页面：<b>Bold</b> title"));

        find<QLineEdit>("edtweb")->setText(m_server.url("/bold.html"));
        clickAndWait(find<QPushButton>("btn8"));
        QCOMPARE(shownText(find<QLabel>("lblwebname")), QStringLiteral("<b>Bold</b> title"));
    }

    // A document without text leaves the gauge as it was: opening it is not announced.
    void emptyDocumentIsNotAnnouncedAsOpened()
    {
        auto* wb1 = find<QWebEngineView>("wb1");
        // empty.html is first loaded into wb1 directly, so the document wb1 holds when btn1 is
        // clicked already has no text, and no box appears.
        QSignalSpy loaded(wb1, &QWebEngineView::loadFinished);
        wb1->setUrl(QUrl(m_server.url("/empty.html")));
        QVERIFY(loaded.wait(10000));

        find<QLineEdit>("edturl")->setText(m_server.url("/empty.html"));
        clickAndWait(find<QPushButton>("btn1"));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
        QCOMPARE(m_boxes, QStringList{});
    }

    // Signed in in wb1: the static collector's request carries the login, and the window
    // leaves it in its private cookie file for korvane-cli.
    void browserLoginReachesTheCollector()
    {
        auto* wb1 = find<QWebEngineView>("wb1");
        QSignalSpy loaded(wb1, &QWebEngineView::loadFinished);
        wb1->setUrl(QUrl(m_server.url("/login.html")));
        QVERIFY(loaded.wait(10000));
        // Waits for the Set-Cookie from the login answer to reach CookieJar.
        QTRY_VERIFY_WITH_TIMEOUT(!CookieJar::cookies().isEmpty(), 10000);

        // Clearing the log makes request 0 the collector's own fetch.
        m_server.clearRequests();
        find<QLineEdit>("edtweb")->setText(m_server.url("/shop/index.html"));
        clickAndWait(find<QPushButton>("btn8"));
        QVERIFY(m_errors.isEmpty());
        QCOMPARE(m_server.requests().value(0).path, QByteArray("/shop/index.html"));
        QCOMPARE(m_server.requests().value(0).header("Cookie"), QByteArray("sid=secret-1"));

        m_window->close();
        const QString file = CookieJar::browserCookieFile();
        QFile saved(file);
        QVERIFY2(saved.open(QIODevice::ReadOnly), qPrintable(file));
        // The file uses the Netscape cookies.txt layout, tab-separated: domain, subdomain flag,
        // path, secure flag, expiry 0 for a session cookie, then name and value.
        QVERIFY(saved.readAll().contains("\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tsecret-1\n"));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
        // Mode 0600 means only the owner may read and write the file.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));

        // Removes the cookie from both the engine's store and CookieJar, so later tests do not
        // send it.
        wb1->page()->profile()->cookieStore()->deleteAllCookies();
        CookieJar::clear();
    }
};

KORVANE_WINDOW_TEST_MAIN(TestWebpageSlots)
#include "tst_webpageslots.moc"
