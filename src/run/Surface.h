#pragma once
#include <QSize>
#include <QString>
#include <optional>

#include "net/Transfer.h"
#include "run/BuildSettings.h"
#include "run/Outcome.h"

// How engine code touches the window it runs for. The collector window implements it
// over its real controls, korvane-cli over the terminal, tests with RecordingSurface.
// Every value is read at the moment of use: nothing is cached by the engine.

// One row of the image list: caption ("NO." + number), the columns "  图片地址",
// "商品信息", "网站", and the picture's pixel size ("尺寸"), invalid where the row's
// picture was never downloaded. Where the row stands for a thumbnail's original (原图):
// whether the original is the one listed, or the thumbnail as found.
struct ImageRow {
    QString caption;
    QString address;
    QString info;
    QString site;
    QSize pixels;
    std::optional<bool> original;
    bool operator==(const ImageRow&) const = default;
};

// The progress gauge: minimum 0, maximum 100 and position 0 at start; a position
// beyond the maximum is held at the maximum, also when the maximum shrinks.
class GaugeState {
public:
    int position() const { return m_position; }
    int maximum() const { return m_maximum; }
    void setPosition(int p) { m_position = p < 0 ? 0 : (p > m_maximum ? m_maximum : p); }
    void setMaximum(int m) { m_maximum = m < 0 ? 0 : m; if (m_position > m_maximum) m_position = m_maximum; }

private:
    int m_position = 0;
    int m_maximum = 100;
};

class Surface {
public:
    virtual ~Surface() = default;

    // The message pump: lets the window repaint and handle clicks (nested runs included).
    virtual void pumpMessages() = 0;
    // Called while a network transfer waits, at least every 30 ms: a window repaints and
    // keeps its stop button clickable. Not one of the flow's own pumps.
    virtual void keepResponsive() {}
    // Told how many body bytes each finished transfer brought.
    virtual void bytesReceived(qint64 bytes) { Q_UNUSED(bytes); }
    // Told as each picture of a download is settled, in order: saved (or found unchanged)
    // at `file`, or not saved (`file` empty) for `reason`.
    virtual void pictureHandled(const QString& address, const QString& file, const QString& reason)
    {
        Q_UNUSED(address); Q_UNUSED(file); Q_UNUSED(reason);
    }
    // The settings this front end runs with (each front end loads its own; the engine
    // keeps none of its own).
    virtual const BuildSettings& settings() const = 0;
    // The bounds and parallelism of this front end's transfers.
    virtual NetworkLimits networkLimits() const { return settings().networkLimits(); }
    // True once the user asked the running runs to stop; a run's transfers then end and
    // the run unwinds with RunStopped.
    virtual bool stopRequested() const { return false; }
    // Modal box titled "提示信息" with an OK button.
    virtual void showMessage(const QString& text) = 0;
    // Modal box titled "提示信息" with OK and Cancel; true for OK.
    virtual bool askOkCancel(const QString& text) = 0;
    // A run's closing message: a line more for each kind of failure (pictures, pages,
    // blank memo lines, manifests), and their list where the front end can show it.
    virtual void showClosingMessage(const QString& text, const RunOutcome& outcome)
    {
        showMessage(outcome.closingText(text));
    }
    // The shell's default action on a folder (the file manager opens it).
    virtual void openFolder(const QString& path) = 0;

    // Gauge g1 and picture counter lblzhang of the status bar.
    virtual GaugeState& gauge() = 0;
    virtual void gaugeChanged() {}   // called after the engine moved the gauge
    virtual QString counter() const = 0;
    virtual void setCounter(const QString& text) = 0;

    // The image list lv1.
    virtual void clearRows() = 0;
    virtual void addRow(const ImageRow& row) = 0;
    virtual int rowCount() const = 0;
    virtual ImageRow rowAt(int index) const = 0;   // 0 <= index < rowCount()
    virtual int selectedRow() const = 0;           // -1 when no row is selected

    // Save settings of the save-location window: save root and size threshold texts.
    virtual QString saveRoot() const = 0;
    virtual QString sizeThreshold() const = 0;

    // The current-path folder: the caption of lbldir.
    virtual QString currentPath() const = 0;
    // Where pictures fetched in this session are kept for reuse; empty: nowhere beyond
    // the run that fetched them.
    virtual QString pictureCacheFolder() const { return QString(); }

    // Convenience for the progress rules.
    void setGaugePosition(int p) { gauge().setPosition(p); gaugeChanged(); }
    void setGaugeMaximum(int m) { gauge().setMaximum(m); gaugeChanged(); }
    void stepGauge() { gauge().setPosition(gauge().position() + 1); gaugeChanged(); }
};

// The transfers of a run for `surface`: its limits; the waits keep it responsive, its stop
// request ends the run, and it is told the bytes each transfer brought.
TransferSession transfersFor(Surface& surface);
