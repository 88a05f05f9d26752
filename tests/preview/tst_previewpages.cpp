// The exact bytes of "Preview.html" for the grid, natural-size, single-picture and
// dynamic-collector pages, and what the three preview handlers do around them.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "FileContents.h"
#include "preview/PreviewActions.h"
#include "preview/PreviewPages.h"
#include "text/Errors.h"

namespace {

// GBK bytes of the Chinese parts of the pages.
const QByteArray kYahei = "\xce\xa2\xc8\xed\xd1\xc5\xba\xda";   // 微软雅黑
const QByteArray kOpen = "\xa1\xba";                              // 『
const QByteArray kClose = "\xa1\xbb";                             // 』
const QByteArray kPicture = "\xcd\xbc\xc6\xac";                   // 图片

// Rebuilds the style block that each grid and dynamic page starts with. Callers pass the tile
// height already worked out, which the tests take as the picture height plus 35 (200 gives 235).
// The stray "px;" inside the div rule is part of the expected bytes.
QByteArray styleBlock(const QByteArray& height, const QByteArray& tileHeight)
{
    return "<style type=\"text/css\">body {background-color: #f1f1f1;text-align:center;}img{height:"
        + height + "px;}div{px;float:left;margin:5px;font-family:\"" + kYahei
        + "\";font-size:14px;height:" + tileHeight + "px;background-color:#FFF;}</style>";
}

// One grid tile. The address and caption arrive already escaped and encoded, and the caption sits
// between the code-page brackets after a single blank.
QByteArray gridTile(const QByteArray& address, const QByteArray& caption)
{
    return "<div><img src=\"" + address + "\" /><br style=\"padding-top:5px;\"> " + kOpen + caption
        + kClose + "</div>";
}

// Builds rows holding only a caption and an address, the two fields the pages read; the last two
// members stay default.
QList<ImageRow> rows(std::initializer_list<std::pair<QString, QString>> pairs)
{
    QList<ImageRow> list;
    for (const auto& [caption, address] : pairs) list << ImageRow{caption, address, {}, {}};
    return list;
}

// An address carrying all four characters the pages must escape: ampersand, double quote and both
// angle brackets. kAwkwardEscaped is the exact form that every page kind writes for it.
const QString kAwkward = QStringLiteral("http://h/p.jpg?a=1&b=\"2\"<x>");
const QByteArray kAwkwardEscaped = "http://h/p.jpg?a=1&amp;b=&quot;2&quot;&lt;x&gt;";
const QString kHangul = QStringLiteral("\uD55C");   // not in GBK

} // namespace

class TestPreviewPages : public QObject {
    Q_OBJECT

private slots:
    void gridPage_data()
    {
        QTest::addColumn<QList<ImageRow>>("list");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray tileA = gridTile("http://h/a.jpg", "NO.01");
        // Every tile ends with CRLF, and the style block has no line break of its own, so it runs
        // straight into the first tile.
        QTest::newRow("default height") << rows({{"NO.01", "http://h/a.jpg"}}) << "200"
                                        << styleBlock("200", "235") + tileA + "\r\n";
        QTest::newRow("height 120") << rows({{"NO.01", "http://h/a.jpg"}}) << "120"
                                    << styleBlock("120", "155") + tileA + "\r\n";
        // The text goes into the img rule as given, blank and plus sign included, while the tile
        // height comes from its integer value: 120 plus 35 gives 155.
        QTest::newRow("height used verbatim") << rows({{"NO.01", "http://h/a.jpg"}}) << " +120"
                                              << styleBlock(" +120", "155") + tileA + "\r\n";
        // With no rows the page is still the style block and one CRLF.
        QTest::newRow("empty list") << QList<ImageRow>{} << "200" << styleBlock("200", "235") + "\r\n";
        QTest::newRow("two rows, style glued to the first")
            << rows({{"NO.01", "http://h/a.jpg"}, {"NO.02", "http://h/b.png"}}) << "200"
            << styleBlock("200", "235") + tileA + "\r\n" + gridTile("http://h/b.png", "NO.02") + "\r\n";
        QTest::newRow("escaped address and caption")
            << rows({{"NO.<1>", kAwkward}}) << "200"
            << styleBlock("200", "235") + gridTile(kAwkwardEscaped, "NO.&lt;1&gt;") + "\r\n";
        // Converted to code page 936, the Chinese characters of the address become their code-page
        // bytes, and the Hangul one, which the page cannot encode, becomes a question mark.
        QTest::newRow("Chinese caption, character outside the code page")
            << rows({{"NO.1" + kHangul, "http://h/" + QStringLiteral("网站") + ".jpg"}}) << "200"
            << styleBlock("200", "235") + gridTile("http://h/\xcd\xf8\xd5\xbe.jpg", "NO.1?") + "\r\n";
    }
    void gridPage()
    {
        QFETCH(QList<ImageRow>, list);
        QFETCH(QString, height);
        QFETCH(QByteArray, expected);
        QCOMPARE(gridPreviewPage(list, height, 936), expected);
    }

    void naturalPage_data()
    {
        QTest::addColumn<QList<ImageRow>>("list");
        QTest::addColumn<QByteArray>("expected");
        // Unlike the grid page, the natural-size page has no header, so no rows give an empty
        // result.
        QTest::newRow("empty list: zero bytes") << QList<ImageRow>{} << QByteArray();
        // Each address is followed by a blank inside the quotes, and the expected bytes keep it.
        QTest::newRow("two rows, blank before the closing quote")
            << rows({{"NO.01", "http://h/a.jpg"}, {"NO.02", "http://h/b.png"}})
            << QByteArray("<img src=\"http://h/a.jpg \"/>\r\n<img src=\"http://h/b.png \"/>\r\n");
        QTest::newRow("escaped address") << rows({{"NO.1", kAwkward}})
                                         << "<img src=\"" + kAwkwardEscaped + " \"/>\r\n";
        QTest::newRow("Chinese and foreign characters")
            << rows({{"NO.1", QStringLiteral("http://h/图片") + kHangul + ".gif"}})
            << "<img src=\"http://h/" + kPicture + "?.gif \"/>\r\n";
    }
    void naturalPage()
    {
        QFETCH(QList<ImageRow>, list);
        QFETCH(QByteArray, expected);
        QCOMPARE(naturalPreviewPage(list, 936), expected);
    }

    void singlePage_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("plain") << "http://h/a.jpg" << QByteArray("http://h/a.jpg");
        QTest::newRow("escaped") << kAwkward << kAwkwardEscaped;
        QTest::newRow("Chinese") << QStringLiteral("http://h/图片.jpg") << "http://h/" + kPicture + ".jpg";
    }
    void singlePage()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, escaped);
        // The single-picture page is one full HTML document declaring GB2312, with the picture
        // fixed at 350 pixels wide whatever address is given.
        QCOMPARE(singlePicturePage(address, 936),
                 "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><head>"
                 "<meta charset=\"GB2312\"></head><body><img src=\"" + escaped
                     + "\" width=\"350\"/></body></html>\r\n");
    }

    void dynamicPage()
    {
        // The dynamic page shares the grid style block but writes the caption bare, followed by
        // the code-page word in square brackets, instead of the grid's corner brackets. Here a
        // height of 80 gives a tile height of 115.
        const QByteArray tile = "<div><img src=\"" + kAwkwardEscaped
            + "\" /><br style=\"padding-top:5px;\">NO.1 [ " + kPicture + " ]</div>";
        QCOMPARE(dynamicPreviewPage(rows({{"NO.1", kAwkward}, {"NO.2", "http://h/b.png"}}), "80", 936),
                 styleBlock("80", "115") + tile + "\r\n<div><img src=\"http://h/b.png\" />"
                     "<br style=\"padding-top:5px;\">NO.2 [ " + kPicture + " ]</div>\r\n");
        // Like the grid page, an empty list still yields the style block and a CRLF.
        QCOMPARE(dynamicPreviewPage({}, "200", 936), styleBlock("200", "235") + "\r\n");
    }

    void badHeight_data()
    {
        QTest::addColumn<QString>("height");
        QTest::newRow("letters") << "abc";
        QTest::newRow("empty") << "";
        QTest::newRow("decimal") << "12.5";
        // Too large for the integer the height is read into, so it fails like the non-numbers.
        QTest::newRow("too large") << "99999999999";
    }
    void badHeight()
    {
        QFETCH(QString, height);
        // A height that does not parse as a whole number throws ConvertError instead of yielding a
        // page.
        QVERIFY_THROWS_EXCEPTION(ConvertError, gridPreviewPage(rows({{"NO.1", "a.jpg"}}), height, 936));
    }

    // The handlers: the page lands in the current-path folder, for the browser to show.
    void gridHandler()
    {
        QTemporaryDir dir;
        const QList<ImageRow> list = rows({{"NO.01", "http://h/a.jpg"}, {"NO.02", "http://h/b.png"}});
        GaugeState gauge;
        // The handler returns the path it wrote, always Preview.html in the given folder, and the
        // file must equal the page function's own result.
        const QString page = gridPreview(list, "120", dir.path(), 936, gauge);
        QCOMPARE(page, dir.path() + "/Preview.html");
        QCOMPARE(readFile(page), gridPreviewPage(list, "120", 936));
        // The gauge ends at one step per row, with its maximum set to the row count.
        QCOMPARE(gauge.position(), 2);
        QCOMPARE(gauge.maximum(), 2);
    }

    void gridHandlerBadHeightWritesNothing()
    {
        QTemporaryDir dir;
        GaugeState gauge;
        // Starting the gauge away from zero shows that the handler sets the position itself.
        gauge.setPosition(50);
        // "2OO" uses the letter O, so it is no number. The tiles are still counted, but the height
        // is refused before anything is written.
        QVERIFY_THROWS_EXCEPTION(ConvertError,
                                 gridPreview(rows({{"NO.1", "http://h/a.jpg"}, {"NO.2", "http://h/b.jpg"}, {"NO.3", "http://h/c.jpg"}}),
                                             "2OO", dir.path(), 936, gauge));
        QVERIFY(!QFile::exists(dir.path() + "/Preview.html"));
        QCOMPARE(gauge.position(), 3);   // the tiles were still counted
    }

    void naturalHandlerEmptyList()
    {
        QTemporaryDir dir;
        QFile old(dir.path() + "/Preview.html");
        // An older preview is put in place first, so the test can tell an empty write from no
        // write.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("an older preview") > 0);
        old.close();
        GaugeState gauge;
        QCOMPARE(naturalPreview({}, dir.path(), 936, gauge), dir.path() + "/Preview.html");
        // The empty natural page replaces the older file with zero bytes instead of leaving it.
        QCOMPARE(readFile(dir.path() + "/Preview.html"), QByteArray());
    }

    void singleHandler()
    {
        QTemporaryDir dir;
        QCOMPARE(singlePicturePreview("http://h/b.jpg", dir.path(), 936), dir.path() + "/Preview.html");
        QCOMPARE(readFile(dir.path() + "/Preview.html"), singlePicturePage("http://h/b.jpg", 936));
    }

    void unwritableFolderRaisesFileError()
    {
        QTemporaryDir dir;
        // This folder is never created, so opening Preview.html inside it fails for each of the
        // three handlers.
        const QString missing = dir.path() + "/missing";
        GaugeState gauge;
        QVERIFY_THROWS_EXCEPTION(FileError, gridPreview(rows({{"NO.1", "http://h/a.jpg"}}), "200", missing, 936, gauge));
        QVERIFY_THROWS_EXCEPTION(FileError, naturalPreview(rows({{"NO.1", "http://h/a.jpg"}}), missing, 936, gauge));
        QVERIFY_THROWS_EXCEPTION(FileError, singlePicturePreview("http://h/a.jpg", missing, 936));
    }
};

QTEST_GUILESS_MAIN(TestPreviewPages)
#include "tst_previewpages.moc"
