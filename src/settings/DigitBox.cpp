/*
 * Computes the pixel width a line edit needs for a given number of digits: it measures the widest
 * digit repeated that many times in the box's font, adds the cursor and the text and contents
 * margins, and lets the box's style add its frame through sizeFromContents.
 */
#include "settings/DigitBox.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// A line edit keeps this much room between its frame and its text on either side.
constexpr int kTextMargin = 2;
}

int widthForDigits(const QLineEdit* box, int digits)
{
    const QFontMetrics metrics(box->font());
    // Each digit is tried because digits can differ in width in a proportional font; for 5 digits
    // the widest of "00000" to "99999" is kept.
    int number = 0;   // the widest number of that many digits
    for (char digit = '0'; digit <= '9'; ++digit)
        number = qMax(number, metrics.horizontalAdvance(QString(digits, QLatin1Char(digit))));

    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;

    const QMargins text = box->textMargins();
    const QMargins contents = box->contentsMargins();
    const int cursor = box->style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, box) + 1;
    const int inner = number + cursor + 2 * kTextMargin + text.left() + text.right() + contents.left()
                      + contents.right();
    return box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, metrics.height()), box).width();
}
