#pragma once
#include <QByteArray>
#include <QSize>

// The bytes of a real picture of `pixels` in `format` ("PNG", "JPEG", "GIF", "WEBP"), one
// colour, padded with zeros to `bytes` bytes when that is more (a reader stops at the
// picture's end, so padding sets a file size without touching the pixel size).
QByteArray pictureBytes(const char* format, QSize pixels, int bytes = 0);
