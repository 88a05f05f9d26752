#pragma once
#include <QProgressBar>

#include "run/Job.h"

// g1: a horizontal bar gauge showing a GaugeState. The state does the clamping (a
// position beyond the maximum is held there); the bar only draws it.
class Gauge : public QProgressBar {
    Q_OBJECT
public:
    explicit Gauge(QWidget* parent = nullptr);

    GaugeState& state() { return m_state; }
    const GaugeState& state() const { return m_state; }

    // Draws the state again after it changed.
    void refresh();

    void setPosition(int position) { m_state.setPosition(position); refresh(); }
    void setMaximum(int maximum) { m_state.setMaximum(maximum); refresh(); }

private:
    GaugeState m_state;
};
