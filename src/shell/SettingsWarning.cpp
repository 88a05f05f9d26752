/*
 * Puts the settings warnings into the status panel as one red label of fixed width. Only the first
 * warning shows, cut with an ellipsis to fit, while the tooltip and the accessible description
 * carry every warning, one per line.
 */
#include "shell/SettingsWarning.h"

#include <QBoxLayout>
#include <QLabel>

void showSettingsWarnings(QWidget* statusPanel, const QList<SettingsWarning>& causes)
{
    auto* row = qobject_cast<QBoxLayout*>(statusPanel->layout());
    // An empty list, or a panel whose layout is not a box layout, adds no label at all.
    if (causes.isEmpty() || !row) return;
    QStringList warnings;
    for (const SettingsWarning& cause : causes) warnings << cause.text();
    constexpr int kGap = 12;
    constexpr int kWidth = 280;
    const QString text = warnings.join(QLatin1Char('\n'));
    auto* label = new QLabel(statusPanel);
    label->setObjectName(QStringLiteral("lblwarning"));
    label->setStyleSheet(QStringLiteral("color: red;"));
    label->setContentsMargins(kGap, 0, 0, 0);
    label->setFixedWidth(kWidth);
    // The text gets the width less the left margin, e.g. 280 - 12 = 268 px, so the ellipsis stays
    // inside the label.
    label->setText(label->fontMetrics().elidedText(warnings.first(), Qt::ElideRight, kWidth - kGap));
    label->setToolTip(text);
    label->setAccessibleDescription(text);
    row->insertWidget(2, label);   // after "当前路径：" and the path
}
