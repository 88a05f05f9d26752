/*
 * Draws the program's icons at run time with QPainter instead of loading images: tile makes a
 * rounded coloured square with an optional letter, and node makes a small page with a hill and a
 * sun.
 */
#include "shell/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap tile(int size, QColor colour, const QString& mark, QColor ink = Qt::white)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The corner radius is a fifth of the side and the letter is 62% of it; 24 px gives a radius
    // of 4.8 and a 14 px font.
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    if (!mark.isEmpty()) {
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(int(size * 0.62));
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, mark);
    }
    return pixmap;
}

// A folder-like tab: a document with a picture corner.
QPixmap node(int size, QColor body, QColor corner)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The page covers 70% by 80% of the pixmap, inset 15% and 10%; 24 px gives 3.6, 2.4, 16.8 by
    // 19.2.
    const QRectF page(size * 0.15, size * 0.1, size * 0.7, size * 0.8);
    p.setPen(QPen(body.darker(140), 1));
    p.setBrush(body);
    p.drawRoundedRect(page, 2, 2);
    QPainterPath hill;
    hill.moveTo(page.left() + 2, page.bottom() - 2);
    hill.lineTo(page.left() + page.width() * 0.4, page.top() + page.height() * 0.45);
    hill.lineTo(page.left() + page.width() * 0.65, page.bottom() - page.height() * 0.3);
    hill.lineTo(page.right() - 2, page.bottom() - 2);
    hill.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(corner);
    p.drawPath(hill);
    p.drawEllipse(QPointF(page.right() - page.width() * 0.28, page.top() + page.height() * 0.25), size * 0.07,
                  size * 0.07);
    return pixmap;
}

} // namespace

QIcon appIcon()
{
    QIcon icon;
    // One pixmap per size, so QIcon can pick the nearest size for each use.
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(tile(size, QColor(0x0f, 0x52, 0xba), QStringLiteral("K")));
    return icon;
}

QIcon treeNodeIcon()
{
    QIcon icon;
    icon.addPixmap(node(24, QColor(0xe8, 0xf0, 0xff), QColor(0x0f, 0x52, 0xba)), QIcon::Normal);
    // A second palette for the Selected mode, so a selected tree item shows its own colours.
    icon.addPixmap(node(24, QColor(0xff, 0xf4, 0xd6), QColor(0xe0, 0x7b, 0x00)), QIcon::Selected);
    return icon;
}

QIcon markIcon(const QString& mark, QColor colour)
{
    QIcon icon;
    icon.addPixmap(tile(20, colour, mark));
    return icon;
}
