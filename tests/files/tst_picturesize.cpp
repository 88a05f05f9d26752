// A picture's pixel size read from its header gives what Qt's image reader gives for the
// same bytes, whole or arriving in pieces, for every format a body may be saved as, and
// nothing for bytes that are no picture or end before their size.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include "PictureFixtures.h"
#include "files/PictureInfo.h"

namespace {

QByteArray written(const char* format, QSize pixels, bool progressive = false)
{
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image)) qFatal("cannot write a %s fixture", format);
    return data;
}

// A JPEG with a large metadata segment (an Exif block with its thumbnail) before its frame.
QByteArray jpegWithLargeMetadata()
{
    const QByteArray jpeg = written("JPEG", {300, 200});
    QByteArray segment("\xFF\xE1", 2);
    const int length = 60000;
    segment.append(char(length >> 8)).append(char(length & 0xff));
    segment.append("Exif\0\0", 6).append(QByteArray(length - 8, 'e'));
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray le16(int v) { return QByteArray(1, char(v & 0xff)) + char((v >> 8) & 0xff); }

// A GIF whose logical screen is far larger than its one image: the image's extent counts.
QByteArray gifWithHugeScreen()
{
    QByteArray gif = pictureBytes("GIF", {20, 10});
    gif.replace(6, 4, le16(4000) + le16(3000));
    return gif;
}

// A GIF with an extension (a comment) before its image, and a screen of no size.
QByteArray gifWithCommentAndNoScreen()
{
    QByteArray gif = pictureBytes("GIF", {30, 40});
    gif.replace(6, 4, le16(0) + le16(0));
    const qsizetype image = gif.indexOf(',', 13);
    gif.insert(image, QByteArray("!\xFE\x05hello\x00", 9));
    return gif;
}

// A BMP whose rows are stored top-down (a negative height).
QByteArray bmpTopDown()
{
    QByteArray bmp = written("BMP", {16, 8});
    bmp.replace(22, 4, QByteArray("\xF8\xFF\xFF\xFF", 4));
    return bmp;
}

QSize qtSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

QSize readInPieces(const QByteArray& bytes, int piece)
{
    PictureSizeReader reader;
    for (qsizetype at = 0; at < bytes.size() && !reader.done(); at += piece)
        reader.add(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(piece, bytes.size() - at)));
    reader.end();
    return reader.size();
}

} // namespace

class tst_picturesize : public QObject {
    Q_OBJECT

private slots:
    void asQtReadsIt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        QTest::newRow("JPEG") << written("JPEG", {640, 480}) << QSize(640, 480);
        QTest::newRow("JPEG, progressive") << written("JPEG", {33, 17}, true) << QSize(33, 17);
        QTest::newRow("JPEG, large metadata first") << jpegWithLargeMetadata() << QSize(300, 200);
        QTest::newRow("PNG") << written("PNG", {1, 999}) << QSize(1, 999);
        QTest::newRow("GIF") << pictureBytes("GIF", {120, 80}) << QSize(120, 80);
        QTest::newRow("GIF, screen far larger than its image") << gifWithHugeScreen() << QSize(20, 10);
        QTest::newRow("GIF, a comment first, a screen of no size") << gifWithCommentAndNoScreen() << QSize(30, 40);
        QTest::newRow("BMP") << written("BMP", {17, 5}) << QSize(17, 5);
        QTest::newRow("BMP, top-down: no valid size") << bmpTopDown() << QSize(16, -8);
        QTest::newRow("WebP") << written("WEBP", {258, 129}) << QSize(258, 129);
        QTest::newRow("TIFF") << written("TIFF", {70, 35}) << QSize(70, 35);
        QTest::newRow("ICO") << written("ICO", {48, 32}) << QSize(48, 32);
        // No size to be had.
        QTest::newRow("a page") << QByteArray("<html><body>登录</body></html>").repeated(3) << QSize();
        QTest::newRow("a WebP head and no frame") << pictureOfSize(2000) << QSize();
        QTest::newRow("a JPEG cut before its frame") << jpegWithLargeMetadata().left(30000) << QSize();
        QTest::newRow("a PNG cut in its header") << written("PNG", {8, 8}).left(20) << QSize();
        QTest::newRow("empty") << QByteArray() << QSize();
    }
    void asQtReadsIt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QCOMPARE(qtSize(bytes), size);   // the fixture is what it says
        QCOMPARE(readInPieces(bytes, int(bytes.size()) + 1), size);
        QCOMPARE(readInPieces(bytes, 7), size);
        QTemporaryDir dir;
        QFile file(dir.filePath("picture"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        QCOMPARE(pictureSize(file.fileName()), size);
    }
};

QTEST_GUILESS_MAIN(tst_picturesize)
#include "tst_picturesize.moc"
