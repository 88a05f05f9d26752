#include "files/PictureFormat.h"

#include <algorithm>

namespace {

quint32 bigEndian32(QByteArrayView bytes, qsizetype at)
{
    return quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16 | quint32(uchar(bytes[at + 2])) << 8
         | quint32(uchar(bytes[at + 3]));
}

quint32 littleEndian32(QByteArrayView bytes, qsizetype at)
{
    return quint32(uchar(bytes[at])) | quint32(uchar(bytes[at + 1])) << 8 | quint32(uchar(bytes[at + 2])) << 16
         | quint32(uchar(bytes[at + 3])) << 24;
}

// Fixed bytes at a place; most formats are told by these alone.
struct Magic {
    PictureFormat format;
    QByteArrayView start;
};
constexpr Magic kMagics[] = {
    {PictureFormat::Jpeg, QByteArrayView("\xFF\xD8\xFF", 3)},
    {PictureFormat::Png, QByteArrayView("\x89PNG\r\n\x1A\n", 8)},
    {PictureFormat::Gif, QByteArrayView("GIF87a", 6)},
    {PictureFormat::Gif, QByteArrayView("GIF89a", 6)},
    {PictureFormat::Tiff, QByteArrayView("II*\0", 4)},   // little-endian
    {PictureFormat::Tiff, QByteArrayView("MM\0*", 4)},   // big-endian
};

bool hasAt(QByteArrayView head, qsizetype at, QByteArrayView bytes)
{
    return head.size() >= at + bytes.size() && head.sliced(at, bytes.size()) == bytes;
}

// "RIFF", a length, "WEBP".
bool isWebP(QByteArrayView head) { return hasAt(head, 0, "RIFF") && hasAt(head, 8, "WEBP"); }

// "BM", then after the file header the size of a bitmap header some version of the
// format has: two letters alone start too many texts.
bool isBmp(QByteArrayView head)
{
    static constexpr quint32 kInfoSizes[] = {12, 16, 40, 52, 56, 64, 108, 124};
    return hasAt(head, 0, "BM") && head.size() >= 18
        && std::find(std::begin(kInfoSizes), std::end(kInfoSizes), littleEndian32(head, 14)) != std::end(kInfoSizes);
}

// Reserved zero, type 1 (an icon; 2 is a cursor), at least one image whose reserved byte is zero.
bool isIco(QByteArrayView head)
{
    return hasAt(head, 0, QByteArrayView("\0\0\1\0", 4)) && head.size() >= 10 && (head[4] != 0 || head[5] != 0)
        && head[9] == 0;
}

// An ISO media file's "ftyp" box: its major brand, then its compatible ones. Of the
// still-picture brands AVIF's come first: an AVIF file may give the generic "mif1" as
// its major brand. A video ("isom", "mp42") is none.
PictureFormat isoPicture(QByteArrayView head)
{
    if (!hasAt(head, 4, "ftyp") || head.size() < 12) return PictureFormat::None;
    const qsizetype end = std::min<qsizetype>(head.size(), std::max<quint32>(12, bigEndian32(head, 0)));
    PictureFormat found = PictureFormat::None;
    for (qsizetype at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {   // the minor version is no brand
        const QByteArrayView brand = head.sliced(at, 4);
        if (brand == "avif" || brand == "avis") return PictureFormat::Avif;
        if (brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1") found = PictureFormat::Heif;
    }
    return found;
}

} // namespace

PictureFormat pictureFormatOf(QByteArrayView head)
{
    for (const Magic& magic : kMagics)
        if (hasAt(head, 0, magic.start)) return magic.format;
    if (isWebP(head)) return PictureFormat::WebP;
    if (isBmp(head)) return PictureFormat::Bmp;
    if (isIco(head)) return PictureFormat::Ico;
    return isoPicture(head);
}

QLatin1String pictureFormatName(PictureFormat format)
{
    switch (format) {
    case PictureFormat::None: break;
    case PictureFormat::Jpeg: return QLatin1String("jpeg");
    case PictureFormat::Png: return QLatin1String("png");
    case PictureFormat::Gif: return QLatin1String("gif");
    case PictureFormat::WebP: return QLatin1String("webp");
    case PictureFormat::Bmp: return QLatin1String("bmp");
    case PictureFormat::Avif: return QLatin1String("avif");
    case PictureFormat::Heif: return QLatin1String("heif");
    case PictureFormat::Ico: return QLatin1String("ico");
    case PictureFormat::Tiff: return QLatin1String("tiff");
    }
    return QLatin1String();
}
