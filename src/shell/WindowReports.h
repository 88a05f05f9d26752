#pragma once
// How a run reports to the collector window's controls; included by the window's own
// files only.
#include <QLabel>

#include "run/Job.h"
#include "shell/Gauge.h"
#include "shell/ImageList.h"
#include "shell/Unitzurn.h"
#include "shell/WindowPrompts.h"

// The status bar's gauge and picture counter, the image list and the boxes a run shows on
// its way; `Observer` is the run's own kind of observer, whose more a page adds.
template <typename Observer> class Tfrmzurn::Reports : public Observer {
public:
    explicit Reports(Tfrmzurn* window) : m_window(window) {}

    void gaugeChanged(const GaugeState& gauge) override
    {
        m_window->g1->state() = gauge;
        m_window->g1->refresh();
    }
    void counterChanged(const QString& text) override { m_window->lblzhang->setText(text); }
    void rowsCleared() override { m_window->lv1->clear(); }
    void rowAdded(const ImageRow& row) override { m_window->lv1->addRow(row); }
    void note(const QString& text) override { m_window->prompts().showMessage(text); }

protected:
    Tfrmzurn* m_window;
};
