#include "files/PictureInfo.h"

#include <QFile>

#include "files/PictureFormat.h"
#include "files/Sha256.h"

#include <algorithm>

// Each reader gives the size Qt's reader of that format gives (libjpeg's, libpng's,
// libwebp's headers; Qt's own GIF, BMP and ICO readers), so a manifest reads the same as
// when Qt read the files.
namespace {

// What a header told so far.
struct Found {
    enum State { Size, More, Nothing } state;
    QSize size;
};
constexpr Found kMore{Found::More, {}};
constexpr Found kNothing{Found::Nothing, {}};
Found sized(int width, int height) { return {Found::Size, {width, height}}; }
// A size of no pixels is none.
Found sizedIfAny(int width, int height) { return width > 0 && height > 0 ? sized(width, height) : kNothing; }

// A header that has not told the size by then is no picture's.
constexpr qsizetype kMaxHeadBytes = 4 << 20;

quint32 bytesAt(QByteArrayView b, qsizetype at, int count, bool bigEndian)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i) {
        const quint32 byte = uchar(b[at + i]);
        value |= bigEndian ? byte << (8 * (count - 1 - i)) : byte << (8 * i);
    }
    return value;
}
quint32 be16(QByteArrayView b, qsizetype at) { return bytesAt(b, at, 2, true); }
quint32 be32(QByteArrayView b, qsizetype at) { return bytesAt(b, at, 4, true); }
quint32 le16(QByteArrayView b, qsizetype at) { return bytesAt(b, at, 2, false); }
quint32 le24(QByteArrayView b, qsizetype at) { return bytesAt(b, at, 3, false); }
quint32 le32(QByteArrayView b, qsizetype at) { return bytesAt(b, at, 4, false); }

// Markers up to the first scan; the frame header's size, of the frame kinds libjpeg reads
// (baseline, extended, progressive, arithmetic). Bytes between markers are skipped, as
// libjpeg does.
Found jpegSize(QByteArrayView b)
{
    QSize frame;
    for (qsizetype at = 2;;) {
        while (at < b.size() && uchar(b[at]) != 0xFF) ++at;
        while (at < b.size() && uchar(b[at]) == 0xFF) ++at;
        if (at >= b.size()) return kMore;
        const uchar code = uchar(b[at++]);
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) continue;   // no length of their own
        if (code == 0xD9) return kNothing;                              // the end before a scan
        if (code == 0xDA) return frame.isValid() ? sized(frame.width(), frame.height()) : kNothing;
        if (at + 2 > b.size()) return kMore;
        const quint32 length = be16(b, at);
        if (length < 2) return kNothing;
        if ((code >= 0xC0 && code <= 0xCF) && code != 0xC4 && code != 0xCC) {
            const bool readable = code == 0xC0 || code == 0xC1 || code == 0xC2 || code == 0xC9 || code == 0xCA;
            if (!readable || frame.isValid()) return kNothing;
            if (at + 7 > b.size()) return kMore;
            frame = QSize(int(be16(b, at + 5)), int(be16(b, at + 3)));
            if (frame.isEmpty()) return kNothing;
        }
        at += length;
    }
}

// The IHDR chunk, first after the signature; libpng's default bounds on its numbers.
Found pngSize(QByteArrayView b)
{
    if (b.size() < 24) return kMore;
    if (be32(b, 8) != 13 || b.sliced(12, 4) != "IHDR") return kNothing;
    constexpr quint32 kLargest = 1000000;
    const quint32 width = be32(b, 16);
    const quint32 height = be32(b, 20);
    if (width == 0 || height == 0 || width > kLargest || height > kLargest) return kNothing;
    return sized(int(width), int(height));
}

// The logical screen, unless it is absent or far larger than the first image, which then
// gives the size by where it ends (as Qt's GIF reader does).
Found gifSize(QByteArrayView b)
{
    if (b.size() < 13) return kMore;
    int screenWidth = int(le16(b, 6));
    int screenHeight = int(le16(b, 8));
    const uchar flags = uchar(b[10]);
    qsizetype at = 13 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
    while (true) {
        if (at >= b.size()) return kMore;
        const char introducer = b[at];
        if (introducer == ',') {
            if (at + 10 > b.size()) return kMore;
            const int left = int(le16(b, at + 1));
            const int top = int(le16(b, at + 3));
            const int width = int(le16(b, at + 5));
            const int height = int(le16(b, at + 7));
            if (screenWidth / 10 > std::max(width, 200)) screenWidth = -1;
            if (screenHeight / 10 > std::max(height, 200)) screenHeight = -1;
            if (screenWidth <= 0) screenWidth = left + width;
            if (screenHeight <= 0) screenHeight = top + height;
            return sizedIfAny(screenWidth, screenHeight);
        }
        if (introducer != '!') return kNothing;   // the end, or no block at all
        at += 2;                                   // the label
        while (true) {                             // its data blocks, up to an empty one
            if (at >= b.size()) return kMore;
            const int length = uchar(b[at]);
            at += 1 + length;
            if (length == 0) break;
        }
    }
}

// The bitmap header after the file header: 16-bit numbers in the old OS/2 one, 32-bit
// in every later one. Rows stored top-down give a negative height: a size that is none.
Found bmpSize(QByteArrayView b)
{
    if (b.size() < 26) return kMore;
    if (le32(b, 14) == 12) return sized(int(qint16(le16(b, 18))), int(qint16(le16(b, 20))));
    return sized(int(qint32(le32(b, 18))), int(qint32(le32(b, 22))));
}

// The canvas: the extended header's, else the one frame's (lossy or lossless).
Found webpSize(QByteArrayView b)
{
    if (b.size() < 30) return kMore;
    if (le32(b, 4) < 12) return kNothing;
    const QByteArrayView chunk = b.sliced(12, 4);
    if (chunk == "VP8X") return sized(int(le24(b, 24)) + 1, int(le24(b, 27)) + 1);
    if (chunk == "VP8L") {
        if (uchar(b[20]) != 0x2F) return kNothing;
        const quint32 bits = le32(b, 21);
        return sized(int(bits & 0x3FFF) + 1, int((bits >> 14) & 0x3FFF) + 1);
    }
    if (chunk == "VP8 ") {
        if (b.sliced(23, 3) != QByteArrayView("\x9D\x01\x2A", 3)) return kNothing;
        return sizedIfAny(int(le16(b, 26) & 0x3FFF), int(le16(b, 28) & 0x3FFF));
    }
    return kNothing;
}

// The first image of the directory: a 0 in a byte is 256.
Found icoSize(QByteArrayView b)
{
    if (b.size() < 8) return kMore;
    const int width = uchar(b[6]);
    const int height = uchar(b[7]);
    return sized(width ? width : 256, height ? height : 256);
}

// The first directory's width and length tags.
Found tiffSize(QByteArrayView b)
{
    const bool big = b[0] == 'M';
    if (b.size() < 8) return kMore;
    const qsizetype directory = bytesAt(b, 4, 4, big);
    if (directory < 8 || directory > kMaxHeadBytes) return kNothing;
    if (directory + 2 > b.size()) return kMore;
    const int entries = int(bytesAt(b, directory, 2, big));
    if (directory + 2 + 12 * entries > b.size()) return kMore;
    int width = 0;
    int height = 0;
    for (int i = 0; i < entries; ++i) {
        const qsizetype entry = directory + 2 + 12 * i;
        const quint32 tag = bytesAt(b, entry, 2, big);
        const quint32 type = bytesAt(b, entry + 2, 2, big);
        const int value = int(type == 3 ? bytesAt(b, entry + 8, 2, big) : bytesAt(b, entry + 8, 4, big));
        if (tag == 256) width = value;
        if (tag == 257) height = value;
    }
    return sizedIfAny(width, height);
}

// Enough first bytes to tell every format apart, unless the picture is shorter.
constexpr qsizetype kTellingBytes = 32;

Found sizeOf(QByteArrayView head)
{
    switch (pictureFormatOf(head)) {
    case PictureFormat::Jpeg: return jpegSize(head);
    case PictureFormat::Png: return pngSize(head);
    case PictureFormat::Gif: return gifSize(head);
    case PictureFormat::Bmp: return bmpSize(head);
    case PictureFormat::WebP: return webpSize(head);
    case PictureFormat::Ico: return icoSize(head);
    case PictureFormat::Tiff: return tiffSize(head);
    default: return kNothing;
    }
}

} // namespace

bool PictureSizeReader::add(QByteArrayView bytes)
{
    if (m_done) return true;
    m_head.append(bytes.constData(), bytes.size());
    if (m_head.size() < kTellingBytes) return false;
    Found found = sizeOf(m_head);
    if (found.state == Found::More && m_head.size() < kMaxHeadBytes) return false;
    m_size = found.size;   // past the bound: none
    m_done = true;
    m_head = QByteArray();
    return true;
}

void PictureSizeReader::end()
{
    if (m_done) return;
    m_size = sizeOf(m_head).size;   // cut short: none
    m_done = true;
    m_head = QByteArray();
}

QSize pictureSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return QSize();
    PictureSizeReader reader;
    char buffer[16384];
    for (qint64 n; !reader.done() && (n = file.read(buffer, sizeof buffer)) > 0;) reader.add(QByteArrayView(buffer, n));
    reader.end();
    return reader.size();
}

QString sizeText(const QSize& size)
{
    return size.isValid() ? QStringLiteral("%1×%2").arg(size.width()).arg(size.height()) : QString();
}

bool meetsPixelMinimum(const QSize& size, int minWidth, int minHeight)
{
    if (minWidth <= 0 && minHeight <= 0) return true;
    return size.isValid() && size.width() >= minWidth && size.height() >= minHeight;
}

QByteArray sha256OfFile(const QString& path) { return Sha256::ofFile(path); }
