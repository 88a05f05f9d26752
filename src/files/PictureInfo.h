#pragma once
#include <QByteArray>
#include <QSize>
#include <QString>

// A picture file's pixel size, read from its header only (Qt's image reader: JPEG, PNG,
// GIF, BMP, and WebP or AVIF where Qt's image plugins are installed); invalid when the
// file is no picture Qt can read.
QSize pictureSize(const QString& path);
// "800×600", or empty for an invalid size.
QString sizeText(const QSize& size);
// Whether a picture of `size` is at least `minWidth` wide and `minHeight` high. A
// minimum of 0 is no limit; a size that could not be read fails any other minimum.
bool meetsPixelMinimum(const QSize& size, int minWidth, int minHeight);

// The SHA-256 of a file's bytes as lower-case hex; empty when it cannot be read.
QByteArray sha256OfFile(const QString& path);
