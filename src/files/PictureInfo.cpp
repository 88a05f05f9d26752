#include "files/PictureInfo.h"

#include <QFile>
#include <QImageReader>

#include "files/Sha256.h"

QSize pictureSize(const QString& path)
{
    // The file's suffix is tried first (it is right for most pictures, and only that
    // format's plugin loads), then its content.
    QImageReader reader(path);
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
