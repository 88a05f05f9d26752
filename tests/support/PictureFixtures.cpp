#include "PictureFixtures.h"

#include <QBuffer>
#include <QImage>
#include <QtGlobal>

namespace {

// Qt writes no GIF: a two-colour GIF whose one image is empty data (clear, end).
QByteArray gifBytes(QSize pixels)
{
    QByteArray gif("GIF89a");
    const auto le16 = [&gif](int v) { gif.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    le16(pixels.width());
    le16(pixels.height());
    gif.append("\x80\x00\x00", 3);                  // a global colour table of two colours
    gif.append("\x00\x00\x00\xff\xff\xff", 6);
    gif.append(',');                                // the image descriptor
    le16(0);
    le16(0);
    le16(pixels.width());
    le16(pixels.height());
    gif.append('\0');
    gif.append("\x02\x01\x2c\x00", 4);              // code size 2; codes 4 (clear) and 5 (end)
    gif.append(';');
    return gif;
}

} // namespace

QByteArray pictureBytes(const char* format, QSize pixels, int bytes)
{
    QByteArray data;
    if (qstrcmp(format, "GIF") == 0) {
        data = gifBytes(pixels);
    } else {
        QImage image(pixels, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, format)) qFatal("cannot write a %s fixture", format);
    }
    if (data.size() < bytes) data.append(bytes - data.size(), '\0');
    return data;
}

QByteArray pictureWith(const QByteArray& rest) { return QByteArray("RIFF\0\0\0\0WEBP", 12) + rest; }

QByteArray pictureOfSize(int bytes, char fill) { return pictureWith(QByteArray(qMax(0, bytes - 12), fill)); }
