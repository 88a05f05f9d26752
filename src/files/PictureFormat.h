#pragma once
#include <QByteArrayView>
#include <QString>

// What a body is, told from its first bytes (the format's magic), never from its address
// or its Content-Type: a login wall or an error page under a ".jpg" address is no picture.
enum class PictureFormat { None, Jpeg, Png, Gif, WebP, Bmp, Avif, Heif, Ico, Tiff };

// How many first bytes are enough to tell any format apart.
constexpr int kPictureHeadBytes = 64;

// The format whose magic `head` (a body's first bytes) starts with; None when it starts
// with none (a page, a JSON error, nothing, too few bytes to tell).
PictureFormat pictureFormatOf(QByteArrayView head);
// "jpeg", "png", "gif", "webp", "bmp", "avif", "heif", "ico", "tiff"; empty for None.
QLatin1String pictureFormatName(PictureFormat format);
