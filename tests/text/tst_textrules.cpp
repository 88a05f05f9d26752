/*
 * Tests the line and text rules the program uses. splitLines and joinLines convert between text
 * and lines, with CR LF, CR and LF as breaks. replaceAll, keepContaining and removeDuplicates edit
 * lists of lines. extensionFor and dottedExtensionFor pick an image extension from an address.
 * Also tested are cleanTitle, trimText, htmlEscape and wholeNumberOf, which throws ConvertError on
 * text that is not a whole number in int range.
 */
#include <QtTest>

#include "text/Errors.h"
#include "text/TextRules.h"

class TestTextRules : public QObject {
    Q_OBJECT

private slots:
    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("one line, no break") << "a" << QStringList{"a"};
        // A break at the end of the text ends the last line and opens no new one.
        QTest::newRow("trailing CR LF makes no empty line") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("lone CR and lone LF") << "a\rb\nc" << QStringList{"a", "b", "c"};
        // CR LF is one break, but a CR before it is a break of its own, which gives an empty line.
        QTest::newRow("CR then CR LF") << "a\r\r\nb" << QStringList{"a", "", "b"};
        QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
        // A text that is only one break gives one empty line.
        QTest::newRow("a lone break is one empty line") << "\r\n" << QStringList{""};
        QTest::newRow("blank lines kept") << "\n\nx" << QStringList{"", "", "x"};
    }
    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(::splitLines(text), lines);
    }

    void joinLines()
    {
        // Every line, the last included, ends in CR LF, so three lines give 'a\r\n\r\nb\r\n'. No
        // lines give an empty string.
        QCOMPARE(::joinLines({}), QString());
        QCOMPARE(::joinLines({"a", "", "b"}), QString("a\r\n\r\nb\r\n"));
    }

    void replaceAll_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("expected");
        // The rows match joining with CR LF, replacing, then splitting again. 'x//a//b\r\n'
        // becomes 'x\r\n//a\r\n//b\r\n', which splits into three lines.
        QTest::newRow("break put in splits the line")
            << QStringList{"x//a//b"} << "//" << "\r\n//" << QStringList{"x", "//a", "//b"};
        // Only the lower-case '.jpg' matches. Its added CR LF follows the joined line's own break,
        // which splits off one empty line.
        QTest::newRow("case-sensitive, a break at the end gives an empty line")
            << QStringList{"A.JPG a.jpg"} << ".jpg" << ".jpg\r\n" << QStringList{"A.JPG a.jpg", ""};
        QTest::newRow("removal") << QStringList{"p_50x50.jpg", "q"} << "_50x50.jpg" << ""
                                 << QStringList{"p", "q"};
        // After joining, 'a';\r\nb\r\n' loses its "';\r\n" and becomes one line, 'ab'.
        QTest::newRow("replacement across a line end")
            << QStringList{"a';", "b"} << "';\r\n" << "" << QStringList{"ab"};
        // An empty pattern leaves the lines untouched.
        QTest::newRow("empty pattern changes nothing") << QStringList{"ab"} << "" << "x" << QStringList{"ab"};
    }
    void replaceAll()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, expected);
        QCOMPARE(::replaceAll(lines, from, to), expected);
    }

    void keepContaining()
    {
        // Only lines containing '//' stay, in their original order.
        const QStringList kept = ::keepContaining({"//a", "b", "x//c", "HTTP"}, "//");
        QCOMPARE(kept, (QStringList{"//a", "x//c"}));
    }

    void removeDuplicates_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << QStringList() << QStringList();
        QTest::newRow("single") << QStringList{"a"} << QStringList{"a"};
        QTest::newRow("no repeats") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"};
        QTest::newRow("first occurrence keeps its place")
            << QStringList{"a", "b", "a", "c"} << QStringList{"a", "b", "c"};
        QTest::newRow("all equal") << QStringList{"x", "x", "x"} << QStringList{"x"};
        QTest::newRow("case matters") << QStringList{"A", "a"} << QStringList{"A", "a"};
        // Only the first copy of each line is kept: a, b, b, a, c, b, '' becomes a, b, c, ''.
        QTest::newRow("copies of several lines")
            << QStringList{"a", "b", "b", "a", "c", "b", ""} << QStringList{"a", "b", "c", ""};
        QTest::newRow("empty lines too") << QStringList{"", "a", ""} << QStringList{"", "a"};
    }
    void removeDuplicates()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        ::removeDuplicates(lines);
        // removeDuplicates changes the list in place.
        QCOMPARE(lines, expected);
    }

    void extensionRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("dotted");
        // extensionFor finds 'jpg', 'gif' or 'png' anywhere in the address, with no dot needed.
        // dottedExtensionFor needs the leading dot. jpg is tried before png, and gif before png.
        QTest::newRow("jpg") << "http://a/b.jpg" << ".jpg" << ".jpg";
        QTest::newRow("png before jpg: jpg wins") << "http://png/b.jpg" << ".jpg" << ".jpg";
        // There is a 'gif' but no '.gif', so plain finds .gif while dotted falls back to .png.
        QTest::newRow("gif before png") << "http://a/b.png?gif" << ".gif" << ".png";
        QTest::newRow("png") << "http://a/b.png" << ".png" << ".png";
        // Only lower case counts, and 'jpeg' is not recognised.
        QTest::newRow("capitals do not count") << "http://a/b.JPG" << "" << "";
        QTest::newRow("jpg without a dot") << "http://a/jpgview?id=1" << ".jpg" << "";
        QTest::newRow("jpeg") << "http://a/b.jpeg" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
    }
    void extensionRule()
    {
        QFETCH(QString, address);
        QFETCH(QString, plain);
        QFETCH(QString, dotted);
        QCOMPARE(extensionFor(address), plain);
        QCOMPARE(dottedExtensionFor(address), dotted);
    }

    void cleanTitle()
    {
        // '/', '\' and '*' become '-', while ':' and entities are left as they are.
        QCOMPARE(::cleanTitle("a/b\\c*d:e&amp;"), QString("a-b-c-d:e&amp;"));
    }

    void trimText()
    {
        // Blanks and control characters up to U+001F are trimmed from both ends, while inner
        // blanks stay.
        QCOMPARE(::trimText(QString(" \t\r\n\x01x y\x1f ")), QString("x y"));
        const QString wide = QString(QChar(0x3000)) + "x" + QChar(0x00A0);
        // U+3000 and U+00A0 are not trimmed.
        QCOMPARE(::trimText(wide), wide);
        QCOMPARE(::trimText("   "), QString());
    }

    void htmlEscape()
    {
        // '<', '>', '"' and '&' are escaped; the single quote is not.
        QCOMPARE(::htmlEscape("<a href=\"x\">&'</a>"),
                 QString("&lt;a href=&quot;x&quot;&gt;&amp;'&lt;/a&gt;"));
    }

    void wholeNumberOf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "50" << true << 50;
        // Blanks before the number are accepted, but blanks after it are not.
        QTest::newRow("blanks in front") << "  7" << true << 7;
        QTest::newRow("signs") << "-12" << true << -12;
        QTest::newRow("plus") << "+3" << true << 3;
        QTest::newRow("max") << "2147483647" << true << 2147483647;
        // The whole int range is accepted, from -2147483648 to 2147483647; one above the maximum
        // is rejected.
        QTest::newRow("min") << "-2147483648" << true << int(-2147483648LL);
        QTest::newRow("overflow") << "2147483648" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("blank behind") << "5 " << false << 0;
        QTest::newRow("fraction") << "5.0" << false << 0;
        QTest::newRow("sign only") << "-" << false << 0;
        QTest::newRow("letters") << "abc" << false << 0;
    }
    void wholeNumberOf()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        if (valid) {
            QCOMPARE(::wholeNumberOf(text), value);
            return;
        }
        // Invalid text throws ConvertError, whose message quotes the text.
        try {
            ::wholeNumberOf(text);
            QFAIL("no error");
        } catch (const ConvertError& e) {
            QCOMPARE(e.text(), QString::fromUtf8("“%1”不是有效的整数").arg(text));
        }
    }

    // A box read by name says which one holds the bad number.
    void wholeNumberOfANamedBox()
    {
        QCOMPARE(::wholeNumberOf(QStringLiteral("500"), QStringLiteral("滚屏范围")), 500);
        try {
            ::wholeNumberOf(QStringLiteral("5OO"), QStringLiteral("滚屏范围"));
            QFAIL("no error");
        } catch (const ConvertError& e) {
            // With a box name, the message starts with that name and a full-width colon.
            QCOMPARE(e.text(), QString::fromUtf8("滚屏范围：“5OO”不是有效的整数"));
        }
    }
};

QTEST_GUILESS_MAIN(TestTextRules)
#include "tst_textrules.moc"
