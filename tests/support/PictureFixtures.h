#pragma once
#include <QByteArray>
#include <QSize>

// The bytes of a real picture of `pixels` in `format` ("PNG", "JPEG", "GIF", "WEBP"), one
// colour, padded with zeros to `bytes` bytes when that is more (a reader stops at the
// picture's end, so padding sets a file size without touching the pixel size).
QByteArray pictureBytes(const char* format, QSize pixels, int bytes = 0);

// A body that starts as a picture does (a WebP file's header, its length left out; a
// body that does not is never saved), then `rest`, which tells the bodies apart. No reader
// makes pixels of it, and none says so on stderr: its pixel size stays unknown.
QByteArray pictureWith(const QByteArray& rest);
// The same, `bytes` long in all, filled with `fill`.
QByteArray pictureOfSize(int bytes, char fill = 'x');
