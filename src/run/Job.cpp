/*
 * Drives a run from the event loop: start() calls begin() once, each later changed() calls
 * advance() until a pass asks for no more, and stop() or a thrown error calls wrapUp() before
 * finish() cancels every transfer and queues `finished`. Every step goes through guarded(), so an
 * exception becomes the run's first RunError instead of escaping into the event loop. The gauge
 * and counter live here, and each change is told to the observer.
 */
#include "run/Job.h"

#include <QMetaObject>

#include "net/Transfer.h"
#include "text/Errors.h"

Job::Job(const RunStart& start, RunObserver* observer, QObject* parent)
    : QObject(parent), m_start(start), m_observer(observer ? observer : &m_silent), m_gauge(start.gauge),
      m_counter(start.counter)
{
}

Job::~Job() = default;

TransferSession& Job::net()
{
    // The session is made on first use with the start's limits, so a run that never transfers
    // makes none; its hook passes each received byte count on to the observer.
    if (!m_net) {
        m_net = std::make_unique<TransferSession>(m_start.limits);
        m_net->setReceivedHook([this](qint64 bytes) { m_observer->bytesReceived(bytes); });
    }
    return *m_net;
}

void Job::start()
{
    if (m_started) return;
    m_started = true;
    guarded([this] { begin(); });
}

void Job::stop()
{
    if (!m_started || m_finished) return;
    m_outcome.stopped = true;
    guarded([this] { wrapUp(); });
    finish();
}

void Job::changed()
{
    if (m_finished) return;
    // A changed() that comes during advance() only marks another pass; the loop below runs
    // advance() again, so nothing that arrived is missed and advance() never nests inside itself.
    if (m_advancing) {
        m_again = true;
        return;
    }
    m_advancing = true;
    do {
        m_again = false;
        guarded([this] { advance(); });
    } while (m_again && !m_finished);
    m_advancing = false;
}

void Job::finish()
{
    if (m_finished) return;
    m_finished = true;
    if (m_net) m_net->cancelAll();
    // Told from the event loop, never from inside the step that ended the run.
    QMetaObject::invokeMethod(this, &Job::finished, Qt::QueuedConnection);
}

void Job::guarded(const std::function<void()>& step)
{
    if (m_finished) return;
    try {
        step();
    } catch (const KorvaneError& e) {
        fail(RunError{e.text(), e.word()});
    } catch (const std::exception& e) {
        fail(RunError{QString::fromLocal8Bit(e.what()), QStringLiteral("internal_error")});
    }
}

void Job::fail(const RunError& error)
{
    if (m_finished || m_outcome.error) return;
    m_outcome.error = error;
    try {
        wrapUp();
    } catch (...) {
        // The first error is the one the run ended by.
    }
    finish();
}

void Job::setGaugePosition(int position)
{
    m_gauge.setPosition(position);
    m_observer->gaugeChanged(m_gauge);
}

void Job::setGaugeMaximum(int maximum)
{
    m_gauge.setMaximum(maximum);
    m_observer->gaugeChanged(m_gauge);
}

void Job::stepGauge() { setGaugePosition(m_gauge.position() + 1); }

void Job::setCounter(const QString& text)
{
    m_counter = text;
    m_observer->counterChanged(text);
}
