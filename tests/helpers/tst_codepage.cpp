/*
 * Tests the code-page helpers. Text is decoded and encoded under code page 936 by default. Any
 * bytes, valid or not, must round-trip exactly, and a byte that cannot be decoded is escaped. A
 * character that cannot be encoded becomes '?'. Other tests cover switching code pages, decoding
 * by a named charset and a byte-for-byte Latin decode. init resets the code page before each test
 * function, so otherCodePage's switch to 1252 cannot leak into tests run after it.
 */
#include <QRandomGenerator>
#include <QtTest>

#include "CodePage.h"

class TestCodePage : public QObject {
    Q_OBJECT

private slots:
    void init() { setAnsiCodePage(936); }

    void decodesGbk()
    {
        const QByteArray bytes("\xb2\xc9\xbc\xaf\xcd\xea\xb1\xcf", 8);   // 采集完毕
        QCOMPARE(decodeAnsi(bytes), QString::fromUtf8("采集完毕"));
        QCOMPARE(encodeAnsi(QString::fromUtf8("采集完毕")), bytes);
        QCOMPARE(decodeAnsi("plain ascii\r\n"), QString("plain ascii\r\n"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Every row must come back byte for byte. Bytes that 936 cannot read as a character, such
        // as a lead byte with no trail byte after it, must therefore survive decoding and be
        // restored by encoding.
        QTest::newRow("lone lead byte at the end") << QByteArray("ab\xb2", 3);
        QTest::newRow("lead byte before ASCII") << QByteArray("\xb2" "a\xff\x80", 4);
        QTest::newRow("utf-8 text read as 936") << QString::fromUtf8("京东 商品 — ©").toUtf8();
        QTest::newRow("NUL and controls") << QByteArray("\0\x01\x7f\xfe\xfe", 5);
        QByteArray all;
        // Pairs each byte value 0 to 255, as lead, with every third value as trail (0, 3, … 255,
        // which is 86 values). That gives 256 × 86 = 22,016 pairs, or 44,032 bytes.
        for (int i = 0; i < 256; ++i)
            for (int j = 0; j < 256; j += 3)
                all.append(char(i)).append(char(j));
        QTest::newRow("every lead byte with many trail bytes") << all;
        QByteArray random(64 * 1024, 0);
        // A fixed seed keeps the random row the same on every run, so a failure here can be
        // repeated.
        QRandomGenerator rng(936);
        for (char& c : random)
            c = char(rng.bounded(256));
        QTest::newRow("random bytes") << random;
    }
    void roundTrip()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(encodeAnsi(decodeAnsi(bytes)), bytes);
    }

    void invalidByteIsEscaped()
    {
        // 0xFF is not a valid byte here. It becomes one unit, U+DC00 plus the byte value (0xDCFF),
        // after the 'a', which is how roundTrip can recover it.
        const QString text = decodeAnsi(QByteArray("a\xff", 2));
        QCOMPARE(text.size(), 2);
        QCOMPARE(text.at(1).unicode(), char16_t(0xDCFF));
    }

    void utf8TitleReReadFromCodePageText()
    {
        // A UTF-8 page decoded as 936 gives its UTF-8 bytes back when encoded again.
        const QString title = QString::fromUtf8("【京东】手机 ¥99");
        QCOMPARE(QString::fromUtf8(encodeAnsi(decodeAnsi(title.toUtf8()))), title);
    }

    void unrepresentableBecomesQuestionMark()
    {
        // The emoji is a surrogate pair, yet it yields a single '?'. The Thai letter gets one '?'
        // as well.
        QCOMPARE(encodeAnsi(QString::fromUtf8("a😀b\u0E01c")), QByteArray("a?b?c"));
        // A lone high surrogate is not treated like the U+DCxx escapes and cannot come back as a
        // byte.
        QCOMPARE(encodeAnsi(QString(QChar(0xD800)) + "x"), QByteArray("?x"));
    }

    void otherCodePage()
    {
        setAnsiCodePage(1252);
        QCOMPARE(ansiCodePage(), 1252);
        QCOMPARE(decodeAnsi("\xe9"), QString(QChar(0xE9)));
        QCOMPARE(encodeAnsi(QString::fromUtf8("中")), QByteArray("?"));
        setAnsiCodePage(123456);   // unknown to the converter: the code page stays
        QCOMPARE(ansiCodePage(), 1252);
    }

    void decodeCharset_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("text");
        const QByteArray gbk("\xc9\xcc\xc6\xb7", 4);   // 商品
        QTest::newRow("gbk") << gbk << QByteArray("GBK") << true << QString::fromUtf8("商品");
        // The gb2312 label is read as GBK. 0x95 is outside gb2312's lead-byte range, so this pair
        // decodes only through the wider table.
        QTest::newRow("gb2312 read as gbk") << QByteArray("\x95\x4e", 2) << QByteArray("gb2312") << true
                                            << QString::fromUtf8("昇");
        // The label arrives with quotes around it, as in a header value, and must still be
        // recognised.
        QTest::newRow("utf-8 quoted") << QString::fromUtf8("商品").toUtf8() << QByteArray("\"utf-8\"") << true
                                      << QString::fromUtf8("商品");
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
        // The return value tells whether the charset was recognised; out is compared only when it
        // was.
        QCOMPARE(::decodeCharset(bytes, charset, &out), known);
        if (known)
            QCOMPARE(out, text);
    }

    void latin8()
    {
        // These are the first two bytes of the 936 text in decodesGbk, yet here each byte maps to
        // the code point of the same value.
        QCOMPARE(decodeLatin8(QByteArray("\xb2\xc9", 2)), QString(QChar(0xB2)) + QChar(0xC9));
    }
};

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
