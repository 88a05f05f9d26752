/*
 * Tests textBetween and linkPiecesContaining. textBetween returns the text after the first left
 * marker and before the nearest right marker, matching ASCII letters in any case. It gives an
 * empty result whenever a marker is empty or cannot be found. linkPiecesContaining returns the
 * pieces of a page that contain a filter, one per CR LF line. For page addresses on the domains it
 * is given, it cuts at '//'.
 */
#include <QtTest>

#include "text/PageHelpers.h"

namespace {
// The Taobao and Tmall domains the settings hold by default.
const QStringList kBuiltInDomains{QStringLiteral("taobao.com"), QStringLiteral("tmall.com")};
} // namespace

// The two text-cutting helpers.
class TestPageHelpers : public QObject {
    Q_OBJECT

private slots:

    void textBetween_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("expected");
        // Markers match ASCII letters in any case, and the text between them keeps its own case.
        QTest::newRow("capital tags, own case kept")
            << "<HTML><TITLE>Ab Cd</TITLE>" << "<title>" << "</title>" << "Ab Cd";
        QTest::newRow("left missing, right present") << "x</title>" << "<title>" << "</title>" << "";
        QTest::newRow("right missing") << "<title>x" << "<title>" << "</title>" << "";
        QTest::newRow("right directly behind left") << "<title></title>" << "<title>" << "</title>" << "";
        // The right marker is only looked for after the left one.
        QTest::newRow("right only before left") << "</b>x<b>y" << "<b>" << "</b>" << "";
        QTest::newRow("white space only") << " \r\n\t " << " " << "\n" << "";
        QTest::newRow("first left, nearest right")
            << "[a][b]" << "[" << "]" << "a";
        // The search for the right marker starts after the whole left marker: 'bc' overlaps the
        // 'ab' at 0, and no 'bc' follows it, so the result is empty.
        QTest::newRow("right overlapping left is not found there")
            << "abcab" << "ab" << "bc" << "";
        // Case folding covers ASCII only, so 'ä' does not match 'Ä'.
        QTest::newRow("non-ASCII letters match exactly")
            << QString::fromUtf8("ÄxÄ<Ä>yÄ") << QString::fromUtf8("ä") << QString::fromUtf8("Ä") << "";
        QTest::newRow("non-ASCII markers") << QString::fromUtf8("价格：99元") << QString::fromUtf8("价格：")
                                           << QString::fromUtf8("元") << "99";
        // An empty marker on either side gives an empty result.
        QTest::newRow("empty left marker") << "abc" << "" << "c" << "";
        QTest::newRow("empty right marker") << "abc" << "a" << "" << "";
    }
    void textBetween()
    {
        QFETCH(QString, html);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, expected);
        QCOMPARE(::textBetween(html, left, right), expected);
    }

    void linkPiecesContaining_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        // On other sites, an address in double quotes with a scheme comes out without its quotes.
        QTest::newRow("two quoted addresses, second matches")
            << R"(<a href="http://a.com/1.jpg">x</a><img src="http://b.com/desc/2.jpg">)"
            << "http://www.gome.com.cn/p.html" << "desc" << "http://b.com/desc/2.jpg\r\n";
        // Without a scheme, the piece keeps the double quote that opened it.
        QTest::newRow("protocol-relative: only the quote starts a line")
            << R"(x src="//img.com/desc/1.jpg" y)" << "http://www.gome.com.cn/" << "desc"
            << "\"//img.com/desc/1.jpg\r\n";
        // The page address is on a listed domain, so the line starts at '//'.
        QTest::newRow("taobao splits at //")
            << R"(x src="//img.com/desc/1.jpg" y)" << "https://item.taobao.com/item.htm" << "desc"
            << "//img.com/desc/1.jpg\r\n";
        // The piece also ends at a single quote: the line stops before "'c".
        QTest::newRow("tmall splits at //")
            << "a//b.com/desc/1'c" << "https://detail.tmall.com/x" << "desc" << "//b.com/desc/1\r\n";
        // Text in single quotes comes out opened by a double quote.
        QTest::newRow("single quote becomes a line with a double quote")
            << "v='d.com/desc/9.html';" << "http://gome.com.cn/" << "desc"
            << "\"d.com/desc/9.html\r\n";
        // 'TAOBAO' in capitals does not match, so the whole piece 'a//b/desc' is returned.
        QTest::newRow("domain test is case-sensitive")
            << "a//b/desc" << "https://item.TAOBAO.com/" << "desc" << "a//b/desc\r\n";
        // When nothing contains the filter, the result is an empty string, not a lone line break.
        QTest::newRow("nothing matches") << "abc" << "http://x/" << "zzz" << "";
    }
    void linkPiecesContaining()
    {
        QFETCH(QString, page);
        QFETCH(QString, address);
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(::linkPiecesContaining(page, address, filter, kBuiltInDomains), expected);
    }

    void linkPiecesFollowTheDomainsTheyAreGiven()
    {
        // The empty entry in the list does not make every address match: the taobao page here is
        // not cut at '//'.
        const QStringList domains{QStringLiteral("shop.example"), QString()};
        QCOMPARE(::linkPiecesContaining("a//b/desc", "http://shop.example/", "desc", domains), QString("//b/desc\r\n"));
        QCOMPARE(::linkPiecesContaining("a//b/desc", "https://item.taobao.com/", "desc", domains), QString("a//b/desc\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestPageHelpers)
#include "tst_pagehelpers.moc"
