/*
 * Tests the code-page layer. It checks that decodeAnsi then encodeAnsi gives back any bytes under
 * 936 and six other code pages. It checks that decodeCharset picks a decoder from a charset name,
 * and that undecodable bytes become U+DC00 plus the byte. It also checks that characters a code
 * page cannot hold encode as '?'. Each _data slot fills rows that the slot of the same name
 * fetches and checks one by one.
 */
#include <QRandomGenerator>
#include <QtTest>

#include "text/CodePage.h"

class TestCodePage : public QObject {
    Q_OBJECT

private slots:

    void decodesGbk()
    {
        const QByteArray bytes("\xb2\xc9\xbc\xaf\xcd\xea\xb1\xcf", 8);   // 采集完毕
        QCOMPARE(decodeAnsi(bytes, 936), QString::fromUtf8("采集完毕"));
        QCOMPARE(encodeAnsi(QString::fromUtf8("采集完毕"), 936), bytes);
        // ASCII text, CR and LF included, passes through 936 unchanged.
        QCOMPARE(decodeAnsi("plain ascii\r\n", 936), QString("plain ascii\r\n"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A lead byte with nothing after it must still come back as that one byte.
        QTest::newRow("lone lead byte at the end") << QByteArray("ab\xb2", 3);
        QTest::newRow("lead byte before ASCII") << QByteArray("\xb2" "a\xff\x80", 4);
        // UTF-8 bytes read as 936 must encode back to the same UTF-8, so a page decoded with the
        // wrong code page keeps its bytes.
        QTest::newRow("utf-8 text read as 936") << QString::fromUtf8("京东 商品 — ©").toUtf8();
        QTest::newRow("NUL and controls") << QByteArray("\0\x01\x7f\xfe\xfe", 5);
        // Every first byte 0..255 is paired with every third second byte (0, 3, ..., 255, which is
        // 86 values): 256 × 86 = 22016 pairs, or 44032 bytes.
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            for (int j = 0; j < 256; j += 3)
                all.append(char(i)).append(char(j));
        QTest::newRow("every lead byte with many trail bytes") << all;
        // The generator is seeded with a fixed number, so every run tests the same 64 KiB.
        QByteArray random(64 * 1024, 0);
        QRandomGenerator rng(936);
        for (char& c : random)
            c = char(rng.bounded(256));
        QTest::newRow("random bytes") << random;
    }
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        // The round trip can only succeed if every undecodable byte survives decoding in a form
        // that encodes back to that byte.
        QCOMPARE(encodeAnsi(decodeAnsi(bytes, 936), 936), bytes);
    }

    // Every 1- and 2-byte input of the code pages pages come in: nothing is read outside
    // the input (run under AddressSanitizer by make test-sanitize), and decoding then
    // encoding gives the input back. The same bytes declared as that charset decode to
    // text of which every input byte is part.
    void everyShortInput_data()
    {
        // Each row pairs a code page with the charset name under which decodeCharset reads the
        // same bytes.
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QByteArray>("charset");
        QTest::newRow("936") << 936 << QByteArray("gbk");
        QTest::newRow("54936") << 54936 << QByteArray("gb18030");
        QTest::newRow("949") << 949 << QByteArray("cp949");
        QTest::newRow("950") << 950 << QByteArray("big5");
        QTest::newRow("932") << 932 << QByteArray("cp932");
        QTest::newRow("1252") << 1252 << QByteArray("windows-1252");
        QTest::newRow("65001") << 65001 << QByteArray("utf-8");
    }
    void everyShortInput()
    {
        QFETCH(int, codePage);
        QFETCH(QByteArray, charset);
        // QFAIL inside the lambda only returns from the lambda, so the loop below checks
        // currentTestFailed to stop at the first failure.
        const auto check = [&](const QByteArray& bytes) {
            const QByteArray back = encodeAnsi(decodeAnsi(bytes, codePage), codePage);
            if (back != bytes)
                QFAIL(qPrintable(QStringLiteral("%1 came back as %2")
                                     .arg(QString::fromLatin1(bytes.toHex(' ')), QString::fromLatin1(back.toHex(' ')))));
            QString text;
            if (!::decodeCharset(bytes, charset, &text))
                QFAIL("charset unknown");
            // Only the byte count is compared here, not the bytes.
            if (encodeAnsi(text, codePage).size() != bytes.size())
                QFAIL(qPrintable(QStringLiteral("%1 lost bytes as %2")
                                     .arg(QString::fromLatin1(bytes.toHex(' ')), charset)));
        };
        // That is 256 single bytes and 65536 pairs, 65792 inputs for each code page.
        for (int a = 0; a < 256; ++a) {
            check(QByteArray(1, char(a)));
            for (int b = 0; b < 256; ++b) {
                const char pair[2] = {char(a), char(b)};
                check(QByteArray(pair, 2));
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }

    // Bad sequences are escaped byte by byte, wherever they stand; a converter that steps
    // over a bad pair before it reports it (UHC) neither reads past the end nor drops the
    // byte after the pair.
    void badSequences_data()
    {
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Each bad byte shows as U+DC00 plus its value, so 0xA2 becomes U+DCA2.
        QTest::newRow("uhc pair at the end") << QByteArray("cp949") << QByteArray("\xa2\xe8", 2)
                                             << QString::fromUtf16(u"\xDCA2\xDCE8");
        // The name 'uhc' is taken as well as 'cp949', and the letters after the bad pair must
        // still come out.
        QTest::newRow("uhc pair mid-page") << QByteArray("uhc") << QByteArray("A\xa2\xe8" "BC", 5)
                                           << QString::fromUtf16(u"A\xDCA2\xDCE8" "BC");
        // After the bad pair, 0xB0 0xA1 must still decode to U+AC00.
        QTest::newRow("uhc pair, then hangul") << QByteArray("cp949") << QByteArray("\xa2\xe8" "A\xb0\xa1", 5)
                                               << QString::fromUtf16(u"\xDCA2\xDCE8" "A\xAC00");
        QTest::newRow("iso-2022-cn-ext high bytes") << QByteArray("ISO-2022-CN-EXT") << QByteArray("A\xa2\xe8", 3)
                                                    << QString::fromUtf16(u"A\xDCA2\xDCE8");
        // A UTF-8 sequence cut off by the end escapes each of its bytes, rather than giving one
        // replacement character.
        QTest::newRow("utf-8 cut off") << QByteArray("utf-8") << QByteArray("a\xe4\xb8", 3)
                                       << QString::fromUtf16(u"a\xDCE4\xDCB8");
        // Only the 0xFF byte is escaped; the whole characters on both sides of it decode normally.
        QTest::newRow("utf-8 bad byte mid-text") << QByteArray("utf-8") << QByteArray("\xe5\x95\x86\xff\xe5\x93\x81", 7)
                                                 << QString::fromUtf16(u"\x5546\xDCFF\x54C1");
        // A GBK lead byte followed by a space is escaped on its own, and the space is kept.
        QTest::newRow("gbk lead byte before a blank") << QByteArray("gbk") << QByteArray("\x81 ", 2)
                                                      << QString::fromUtf16(u"\xDC81 ");
    }
    void badSequences()
    {
        QFETCH(QByteArray, charset);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QString out;
        // The return value says whether the charset was known; every row here uses a known one.
        QVERIFY(::decodeCharset(bytes, charset, &out));
        QCOMPARE(out, text);
    }

    void invalidByteIsEscaped()
    {
        // The escape is a single character, so 'a' plus 0xFF decodes to exactly two characters.
        const QString text = decodeAnsi(QByteArray("a\xff", 2), 936);
        QCOMPARE(text.size(), 2);
        QCOMPARE(text.at(1).unicode(), char16_t(0xDCFF));
    }

    void utf8TitleReReadFromCodePageText()
    {
        // A UTF-8 page decoded as 936 gives its UTF-8 bytes back when encoded again.
        const QString title = QString::fromUtf8("【京东】手机 ¥99");
        QCOMPARE(QString::fromUtf8(encodeAnsi(decodeAnsi(title.toUtf8(), 936), 936)), title);
    }

    void unrepresentableBecomesQuestionMark()
    {
        // A character outside the BMP becomes one '?', not two, and U+0E01, which 936 cannot hold,
        // becomes '?' as well.
        QCOMPARE(encodeAnsi(QString::fromUtf8("a😀b\u0E01c"), 936), QByteArray("a?b?c"));
        // A lone high surrogate also becomes one '?'.
        QCOMPARE(encodeAnsi(QString(QChar(0xD800)) + "x", 936), QByteArray("?x"));
    }

    void otherCodePage()
    {
        // In 1252 the byte 0xE9 stands for U+00E9.
        QCOMPARE(decodeAnsi("\xe9", 1252), QString(QChar(0xE9)));
        QCOMPARE(encodeAnsi(QString::fromUtf8("中"), 1252), QByteArray("?"));
        // A code page the converter does not know reads byte by byte.
        QCOMPARE(decodeAnsi("a\xe9", 123456), QString("a") + QChar(0xE9));
    }

    void decodeCharset_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("text");
        const QByteArray gbk("\xc9\xcc\xc6\xb7", 4);   // 商品
        QTest::newRow("gbk") << gbk << QByteArray("GBK") << true << QString::fromUtf8("商品");
        // 0x95 is not a GB2312 lead byte, so this row passes only if gb2312 is decoded as GBK.
        QTest::newRow("gb2312 read as gbk") << QByteArray("\x95\x4e", 2) << QByteArray("gb2312") << true
                                            << QString::fromUtf8("昇");
        // Quotes around the charset name are accepted.
        QTest::newRow("utf-8 quoted") << QString::fromUtf8("商品").toUtf8() << QByteArray("\"utf-8\"") << true
                                      << QString::fromUtf8("商品");
        // An unknown or empty charset makes decodeCharset return false, and its output is then not
        // compared.
        QTest::newRow("unknown") << QByteArray("x") << QByteArray("x-no-such") << false << QString();
        QTest::newRow("empty") << QByteArray("x") << QByteArray() << false << QString();
    }
    void decodeCharset()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, charset);
        QFETCH(bool, known);
        QFETCH(QString, text);
        QString out;
        QCOMPARE(::decodeCharset(bytes, charset, &out), known);
        if (known)
            QCOMPARE(out, text);
    }

    void latin8()
    {
        // Each byte becomes the code point of the same value, so 0xB2 0xC9 stays two characters
        // instead of one GBK character.
        QCOMPARE(decodeLatin8(QByteArray("\xb2\xc9", 2)), QString(QChar(0xB2)) + QChar(0xC9));
    }
};

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
