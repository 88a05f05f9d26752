#include "shell/WidgetKit.h"

#include <QFontMetrics>

void placeInGap(QLabel* label, QWidget* box, const QString& before, int blanks)
{
    box->setParent(label);
    const QFontMetrics metrics(label->font());
    const int left = metrics.horizontalAdvance(before) + 2;
    const int width = qMax(28, metrics.horizontalAdvance(QString(blanks, QLatin1Char(' '))) - 4);
    const int height = qMin(22, qMax(label->sizeHint().height(), metrics.height() + 6));
    label->setFixedHeight(height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    box->setGeometry(left, 0, width, height);
}
