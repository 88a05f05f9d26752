// A body is told a picture by its first bytes alone: the magic of real pictures, and
// near-misses that only look like one (pages, errors, cut-off heads, other containers).
#include <QtTest>

#include "PictureFixtures.h"
#include "files/PictureFormat.h"

// Registers the enum with the meta-type system so it can be a QTest data column and be read with
// QFETCH.
Q_DECLARE_METATYPE(PictureFormat)

namespace {

// The explicit size keeps embedded zero bytes, where the plain const char* constructor would stop
// at the first one.
QByteArray bytes(const char* data, int size) { return QByteArray(data, size); }

} // namespace

class tst_pictureformat : public QObject {
    Q_OBJECT

private slots:
    void formats_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<PictureFormat>("format");
        // Real pictures, as an encoder writes them.
        QTest::newRow("JPEG") << pictureBytes("JPEG", {8, 8}) << PictureFormat::Jpeg;
        QTest::newRow("PNG") << pictureBytes("PNG", {8, 8}) << PictureFormat::Png;
        QTest::newRow("GIF89a") << pictureBytes("GIF", {8, 8}) << PictureFormat::Gif;
        QTest::newRow("BMP") << pictureBytes("BMP", {8, 8}) << PictureFormat::Bmp;
        // The first bytes of real files of each kind.
        QTest::newRow("JPEG, Exif") << bytes("\xFF\xD8\xFF\xE1\x2F\xFE" "Exif\0\0", 12) << PictureFormat::Jpeg;
        QTest::newRow("GIF87a") << QByteArray("GIF87a\x01\x00\x01\x00") << PictureFormat::Gif;
        QTest::newRow("WebP") << bytes("RIFF\x24\x00\x00\x00WEBPVP8 ", 16) << PictureFormat::WebP;
        QTest::newRow("BMP, OS/2 header") << bytes("BM\x1A\x00\x00\x00\x00\x00\x00\x00\x1A\x00\x00\x00\x0C\x00\x00\x00", 18)
                                          << PictureFormat::Bmp;
        QTest::newRow("AVIF") << bytes("\x00\x00\x00\x20" "ftypavif\x00\x00\x00\x00" "avifmif1miafMA1B", 32)
                              << PictureFormat::Avif;
        QTest::newRow("AVIF sequence") << bytes("\x00\x00\x00\x1C" "ftypavis\x00\x00\x00\x00" "avismsf1iso8", 28)
                                       << PictureFormat::Avif;
        QTest::newRow("AVIF under the generic brand")
            << bytes("\x00\x00\x00\x1C" "ftypmif1\x00\x00\x00\x00" "mif1avifmiaf", 28) << PictureFormat::Avif;
        QTest::newRow("HEIC") << bytes("\x00\x00\x00\x18" "ftypheic\x00\x00\x00\x00" "mif1heic", 24) << PictureFormat::Heif;
        QTest::newRow("HEIF, heix") << bytes("\x00\x00\x00\x18" "ftypheix\x00\x00\x00\x00" "mif1heix", 24)
                                    << PictureFormat::Heif;
        QTest::newRow("HEIF sequence") << bytes("\x00\x00\x00\x18" "ftypmsf1\x00\x00\x00\x00" "msf1hevc", 24)
                                       << PictureFormat::Heif;
        QTest::newRow("ICO") << bytes("\x00\x00\x01\x00\x01\x00\x10\x10\x00\x00\x01\x00\x20\x00", 14) << PictureFormat::Ico;
        QTest::newRow("TIFF, little-endian") << bytes("II*\x00\x08\x00\x00\x00", 8) << PictureFormat::Tiff;
        QTest::newRow("TIFF, big-endian") << bytes("MM\x00*\x00\x00\x00\x08", 8) << PictureFormat::Tiff;
        // What comes instead of a picture.
        QTest::newRow("an HTML page") << QByteArray("<!DOCTYPE html><html><head><title>登录</title>") << PictureFormat::None;
        QTest::newRow("an HTML page with a BOM") << QByteArray("\xEF\xBB\xBF<html>") << PictureFormat::None;
        QTest::newRow("a JSON error") << QByteArray("{\"error\":\"not found\",\"code\":404}") << PictureFormat::None;
        // An empty head gives None rather than failing.
        QTest::newRow("empty") << QByteArray() << PictureFormat::None;
        QTest::newRow("JPEG cut short") << bytes("\xFF\xD8", 2) << PictureFormat::None;
        QTest::newRow("PNG cut short") << bytes("\x89PNG", 4) << PictureFormat::None;
        // Only the line-end bytes differ from a true PNG head, so the whole signature has to
        // match, not just its start.
        QTest::newRow("PNG with its line ends changed") << bytes("\x89PNG\n\n\x1A\n", 8) << PictureFormat::None;
        // Only the 87a and 89a versions appear among the GIF rows that are accepted.
        QTest::newRow("not a GIF version") << QByteArray("GIF88a") << PictureFormat::None;
        // Same RIFF frame as the WebP row but a different form after the size, so RIFF alone does
        // not decide.
        QTest::newRow("a WAV") << bytes("RIFF\x24\x00\x00\x00WAVEfmt ", 16) << PictureFormat::None;
        // Shares the ftyp marker with the AVIF and HEIF rows yet is not a picture, so the brands
        // decide, not the marker.
        QTest::newRow("an MP4 video") << bytes("\x00\x00\x00\x18" "ftypisom\x00\x00\x02\x00" "isomiso2", 24)
                                      << PictureFormat::None;
        // Cut off right after the marker, with no brand left to read.
        QTest::newRow("ftyp cut short") << bytes("\x00\x00\x00\x18" "ftyp", 8) << PictureFormat::None;
        // The two letters alone are not enough for BMP.
        QTest::newRow("a text starting BM") << QByteArray("BMW 3 series, brochure") << PictureFormat::None;
        // Differs from the ICO row only in its third byte.
        QTest::newRow("a cursor") << bytes("\x00\x00\x02\x00\x01\x00\x10\x10\x00\x00\x01\x00\x20\x00", 14)
                                  << PictureFormat::None;
        // Shorter than the ICO row, and different from it at the fifth byte.
        QTest::newRow("an icon of no images") << bytes("\x00\x00\x01\x00\x00\x00\x10\x10\x00\x00", 10) << PictureFormat::None;
        QTest::newRow("TIFF cut short") << QByteArray("II*") << PictureFormat::None;
    }
    void formats()
    {
        QFETCH(QByteArray, head);
        QFETCH(PictureFormat, format);
        // For rows no longer than kPictureHeadBytes, left() returns the whole array and the second
        // check repeats the first; for longer rows it drops everything past the head.
        QCOMPARE(pictureFormatOf(head), format);
        // The head alone decides: what follows it does not.
        QCOMPARE(pictureFormatOf(head.left(kPictureHeadBytes)), format);
    }
};

QTEST_GUILESS_MAIN(tst_pictureformat)
#include "tst_pictureformat.moc"
