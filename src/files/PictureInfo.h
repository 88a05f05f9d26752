#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QSize>
#include <QString>

// A picture's pixel size, read from its header as its bytes come (a download) or from its
// file: JPEG, PNG, GIF, BMP, WebP, ICO and TIFF, as Qt's image readers give it, without
// loading them. Invalid when the bytes are no picture of those formats or end before the
// size (AVIF and HEIF, which Debian's Qt cannot read, have none either).
class PictureSizeReader {
public:
    // Takes the next bytes; true once more bytes would change nothing.
    bool add(QByteArrayView bytes);
    // There are no more bytes: what came decides.
    void end();
    bool done() const { return m_done; }
    // The size; invalid until it is known, and for good when it cannot be.
    QSize size() const { return m_size; }

private:
    QByteArray m_head;   // the bytes so far, until the size is known
    QSize m_size;
    bool m_done = false;
};

// The pixel size of the picture file at `path`, read from its header only.
QSize pictureSize(const QString& path);
// "800×600", or empty for an invalid size.
QString sizeText(const QSize& size);
// Whether a picture of `size` is at least `minWidth` wide and `minHeight` high. A
// minimum of 0 is no limit; a size that could not be read fails any other minimum.
bool meetsPixelMinimum(const QSize& size, int minWidth, int minHeight);

// The SHA-256 of a file's bytes as lower-case hex; empty when it cannot be read.
QByteArray sha256OfFile(const QString& path);
