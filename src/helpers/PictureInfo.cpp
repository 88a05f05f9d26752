/*
 * Reads picture dimensions from file content, formats them as width×height, tests them against
 * minimum sizes, and hashes files with SHA-256 as hex text.
 */
#include "PictureInfo.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>

QSize pictureSize(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);   // addresses seldom tell the truth about formats
    return reader.size();
}

QString sizeText(const QSize& size)
{
    return size.isValid() ? QStringLiteral("%1×%2").arg(size.width()).arg(size.height()) : QString();
}

bool meetsPixelMinimum(const QSize& size, int minWidth, int minHeight)
{
    // With no positive minimum even an unreadable picture passes; minimums 800×0 accept 800×1 but
    // reject 799×5000.
    if (minWidth <= 0 && minHeight <= 0) return true;
    return size.isValid() && size.width() >= minWidth && size.height() >= minHeight;
}

QByteArray sha256OfFile(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) return QByteArray();
    return hash.result().toHex();
}
