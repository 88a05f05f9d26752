#include "shell/Gauge.h"

Gauge::Gauge(QWidget* parent) : QProgressBar(parent)
{
    setOrientation(Qt::Horizontal);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    refresh();
}

void Gauge::refresh()
{
    // An empty range would make QProgressBar spin as "busy"; an empty gauge reads 0%.
    const int maximum = m_state.maximum();
    QProgressBar::setRange(0, maximum > 0 ? maximum : 1);
    QProgressBar::setValue(maximum > 0 ? m_state.position() : 0);
}
