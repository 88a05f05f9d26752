#pragma once
#include <QString>
#include <QStringList>

#include "run/Surface.h"

// What a marketplace run sees of its page: the address memo, the two boxes and the
// title label, plus the window's general surface. The boxes are asked at every use,
// so a box ticked during a run counts from its next read on.
class CollectorPage {
public:
    virtual ~CollectorPage() = default;

    virtual Surface& surface() = 0;

    // The memo as it stands now: its number of lines, and line `index` (from 0), used
    // exactly as typed. A run takes the count once and reads each line at its turn, so
    // a line edited during the run is taken as it stands when its turn comes.
    virtual int memoLineCount() const = 0;
    virtual QString memoLine(int index) const = 0;
    virtual bool mainChecked() const = 0;
    virtual bool descChecked() const = 0;

    // The title label: the run writes the title into it and reads the folder name back.
    virtual void setTitle(const QString& text) = 0;
    virtual QString title() const = 0;

    // Told when the run starts on product `index` (from 0) of `count`; fronts without a
    // window use it to show where a run is.
    virtual void productStarted(int index, int count) { Q_UNUSED(index); Q_UNUSED(count); }
    // Told after picture `index` (from 0) of a download stage's `count` was handled.
    virtual void pictureDone(int index, int count) { Q_UNUSED(index); Q_UNUSED(count); }
};

// A page held in plain values: for korvane-cli and the tests.
class PlainCollectorPage : public CollectorPage {
public:
    explicit PlainCollectorPage(Surface& surface) : m_surface(surface) {}

    Surface& surface() override { return m_surface; }
    int memoLineCount() const override { return int(lines.size()); }
    QString memoLine(int index) const override { return lines.value(index); }
    bool mainChecked() const override { return main; }
    bool descChecked() const override { return desc; }
    void setTitle(const QString& text) override { m_title = text; }
    QString title() const override { return m_title; }

    QStringList lines;
    bool main = true;
    bool desc = false;

private:
    Surface& m_surface;
    QString m_title;
};
