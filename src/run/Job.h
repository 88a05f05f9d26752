#pragma once
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "net/NetworkLimits.h"
#include "run/Outcome.h"

class TransferSession;

// One row of the image list: caption ("NO." + number), the columns "  图片地址",
// "商品信息", "网站", and the picture's pixel size ("尺寸"), invalid where the row's
// picture was never downloaded. Where the row stands for a thumbnail's original (原图):
// whether the original is the one listed, or the thumbnail as found.
struct ImageRow {
    QString caption;
    QString address;
    QString info;
    QString site;
    QSize pixels{};
    std::optional<bool> original{};
    QString source{};   // where the page showed the picture, a stable word, when that was asked; else empty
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
    bool operator==(const GaugeState&) const = default;

private:
    int m_position = 0;
    int m_maximum = 100;
};

// What a run tells its front end while it works: the status bar's gauge and picture
// counter, the image list, each picture as it is settled, the bytes that arrive, and the
// boxes a run shows on its way (it does not wait for them). Every call is made from the
// event loop, never from inside a transfer; none may block or start another run. Runs
// with more to tell extend it.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void gaugeChanged(const GaugeState& gauge) { Q_UNUSED(gauge); }
    virtual void counterChanged(const QString& text) { Q_UNUSED(text); }
    virtual void rowsCleared() {}
    virtual void rowAdded(const ImageRow& row) { Q_UNUSED(row); }
    // A picture settled, in order: saved (or found unchanged) at `file`, or not saved
    // (`file` empty) for `reason`.
    virtual void pictureSettled(const QString& address, const QString& file, const QString& reason)
    {
        Q_UNUSED(address); Q_UNUSED(file); Q_UNUSED(reason);
    }
    virtual void bytesReceived(qint64 bytes) { Q_UNUSED(bytes); }
    // A box the run shows on its way; the run goes on.
    virtual void note(const QString& text) { Q_UNUSED(text); }
};

// The observer a run was given, or one that hears nothing.
template <typename Observer> Observer& observerOrSilent(Observer* observer)
{
    static Observer silent;
    return observer ? *observer : silent;
}

// What every run takes from its front end when it starts, beside its own request.
struct RunStart {
    NetworkLimits limits;
    int codePage = 936;
    // The status bar as it stands when the run starts: the run moves on from there.
    GaugeState gauge{};
    QString counter = QStringLiteral("0");
};

// A run of a collector, a save or a measuring: started from a request value taken once,
// it reports through its observer and ends with an outcome (see RunOutcome). Driven by the
// event loop: start() and stop() return at once, and `finished` is emitted from the event
// loop once the outcome is complete. A step that raises a KorvaneError ends the run with
// that error; stop() ends it as stopped, keeping what it committed.
class Job : public QObject {
    Q_OBJECT
public:
    Job(const RunStart& start, RunObserver* observer, QObject* parent = nullptr);
    ~Job() override;

    void start();
    void stop();
    bool isFinished() const { return m_finished; }
    const RunOutcome& outcome() const { return m_outcome; }

signals:
    void finished();

protected:
    // The run's first step.
    virtual void begin() = 0;
    // Moves the run on as far as what has arrived allows; called after every event.
    virtual void advance() = 0;
    // The run ends before its end (stopped, or by an error): record what it committed and
    // drop the rest (its transfers are cancelled next).
    virtual void wrapUp() {}

    // Something arrived: advance() runs (again) where its errors are handled.
    void changed();
    // The run is over: `finished` follows from the event loop.
    void finish();
    TransferSession& net();
    RunObserver& observer() { return *m_observer; }
    const RunStart& startValues() const { return m_start; }

    // The status bar as the run moves it, told to the observer at every change.
    void setGaugePosition(int position);
    void setGaugeMaximum(int maximum);
    void stepGauge();
    const GaugeState& gauge() const { return m_gauge; }
    void setCounter(const QString& text);
    const QString& counter() const { return m_counter; }

    RunOutcome m_outcome;

private:
    // Runs a step; a KorvaneError ends the run with it.
    void guarded(const std::function<void()>& step);
    void fail(const RunError& error);

    RunStart m_start;
    RunObserver* m_observer;
    RunObserver m_silent;
    std::unique_ptr<TransferSession> m_net;
    GaugeState m_gauge;
    QString m_counter;
    bool m_started = false;
    bool m_finished = false;
    bool m_advancing = false;
    bool m_again = false;
};
