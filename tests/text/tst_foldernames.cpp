/*
 * Tests productFolderName and staysInside. productFolderName turns a title label into one folder
 * name: it trims the ends, replaces controls and separators, writes escaped bytes as %XX and cuts
 * the name to 255 UTF-8 bytes without splitting a character. staysInside decides whether a
 * relative name stays under the save root. The data slots list the cases, and the test slots
 * compare each result.
 */
#include <QtTest>

#include "text/CodePage.h"
#include "text/FolderNames.h"

class TestFolderNames : public QObject {
    Q_OBJECT

private slots:
    // The product folder's name from the title label: one segment that the file system
    // takes, and different titles keep different folders.
    void productFolderName_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("folder");
        QTest::newRow("trimmed") << " \t Shoe \r\n" << "Shoe";
        // Only the ASCII blank is trimmed; U+3000 at the front stays.
        QTest::newRow("ideographic space stays") << QString::fromUtf8("\u3000鞋 ") << QString::fromUtf8("\u3000鞋");
        // A name made only of dots would mean the current or parent folder, so each dot becomes
        // '-'. Here ' . ' is trimmed to '.' first.
        QTest::newRow("one dot") << " . " << "-";
        QTest::newRow("two dots") << ".." << "--";
        QTest::newRow("dots among letters stay") << "..a" << "..a";
        QTest::newRow("empty") << "" << "";
        // NUL, the other C0 controls, DEL, the C1 control U+0085 and path separators each become
        // '_'.
        QTest::newRow("NUL") << QString::fromUtf16(u"a\0b", 3) << "a_b";
        QTest::newRow("ESC, DEL, newline, C1") << QString::fromUtf16(u"a\x1b" "b\x7f" "c\nd\x85" "e") << "a_b_c_d_e";
        QTest::newRow("separators") << "a/b\\c" << "a_b_c";
        QTest::newRow("dots around a separator") << "../x" << ".._x";
        // Escaped bytes U+DC00 plus b come out as %XX, here %FF and %80, so different raw bytes
        // give different names.
        QTest::newRow("undecodable bytes") << QString::fromUtf16(u"T\xDCFF\xDC80") << "T%FF%80";
        // A lone surrogate becomes '_', while a valid pair is kept whole.
        QTest::newRow("lone high surrogate") << QString::fromUtf16(u"a\xD800" "b") << "a_b";
        QTest::newRow("pair kept") << QString::fromUtf8("鞋😀") << QString::fromUtf8("鞋😀");
        QTest::newRow("255 ASCII bytes fit") << QString(255, u'a') << QString(255, u'a');
        QTest::newRow("cut at 255 bytes") << QString(300, u'a') << QString(255, u'a');
        // U+957F takes 3 bytes in UTF-8, and 85 × 3 = 255, so 85 characters fit and none is split.
        QTest::newRow("3-byte characters cut whole") << QString(100, QChar(0x957F)) << QString(85, QChar(0x957F));
        // The emoji takes 4 bytes: 1 + 63 × 4 = 255, and a 64th would make 259.
        QTest::newRow("a pair is not split") << "a" + QString::fromUtf8("😀").repeated(70)
                                            << "a" + QString::fromUtf8("😀").repeated(63);
        // 253 dots plus a 4-byte emoji is 257 bytes. The cut drops the emoji, and the 253 dots
        // left become dashes, so the dot rule holds after the cut.
        QTest::newRow("dots left by the cut") << QString(253, u'.') + QString::fromUtf8("😀") << QString(253, u'-');
        // Each escape counts as the three bytes of '%FF': 85 × 3 = 255.
        QTest::newRow("escapes count as three bytes") << QString(100, QChar(0xDCFF)) << QString("%FF").repeated(85);
    }
    void productFolderName()
    {
        QFETCH(QString, label);
        QFETCH(QString, folder);
        const QString name = ::productFolderName(label);
        QCOMPARE(name, folder);
        // Whatever the row, the name must fit in 255 UTF-8 bytes.
        QVERIFY(name.toUtf8().size() <= 255);
    }

    // Two UTF-8 titles that differ only in bytes that are not UTF-8 get two folders.
    void undecodableTitlesStayApart()
    {
        QString a, b;
        // decodeCharset escapes the bad trailing byte, so the two titles differ only in that
        // escape.
        QVERIFY(decodeCharset("Shoe \xff", "utf-8", &a));
        QVERIFY(decodeCharset("Shoe \xfe", "utf-8", &b));
        QCOMPARE(::productFolderName(a), QString("Shoe %FF"));
        QVERIFY(::productFolderName(a) != ::productFolderName(b));
    }

    void staysInside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inside");
        QTest::newRow("plain") << QString::fromUtf8("网站采集") << true;
        // An empty name stands for the save root itself and counts as inside.
        QTest::newRow("empty: the save root itself") << "" << true;
        QTest::newRow("subfolder") << "a/b" << true;
        QTest::newRow("dots in a name") << "..a/b..c" << true;
        QTest::newRow("one dot") << "./x" << true;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("up and out") << "../../x" << false;
        QTest::newRow("up inside a path") << "a/../../x" << false;
        QTest::newRow("backslash parent") << "a\\..\\x" << false;
        QTest::newRow("absolute") << "/tmp/x" << false;
        QTest::newRow("absolute with backslash") << "\\x" << false;
    }
    void staysInside()
    {
        QFETCH(QString, name);
        QFETCH(bool, inside);
        QCOMPARE(::staysInside(name), inside);
    }
};

QTEST_GUILESS_MAIN(TestFolderNames)
#include "tst_foldernames.moc"
