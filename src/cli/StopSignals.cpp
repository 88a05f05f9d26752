/*
 * Turns SIGINT and SIGTERM into a flag plus a byte on a non-blocking self-pipe, so that both
 * polling code and the Qt event loop can learn of a stop. installStopSignals creates the pipe that
 * StopSignalWatch's notifier and readAllUnlessStopped's poll listen on. If the pipe is missing
 * they rely on the flag alone. Shown code only ever sets the flag, so once it is set every later
 * endIfStopped throws.
 */
#include "cli/StopSignals.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Only the handler writes it; volatile sig_atomic_t keeps reads from ordinary code well defined.
volatile std::sig_atomic_t g_stop = 0;
// The signal handler writes a byte here, which wakes the event loop.
int g_wake[2] = {-1, -1};

void onStopSignal(int)
{
    g_stop = 1;
    // The handler can interrupt code that is about to inspect errno, and write may change it, so
    // it is put back.
    const int saved = errno;
    if (g_wake[1] >= 0) {
        const ssize_t written = ::write(g_wake[1], "", 1);   // a full pipe wakes the reader all the same
        (void)written;
    }
    errno = saved;
}

} // namespace

void installStopSignals()
{
    // The pipe is made once; if pipe2 fails, both ends are -1 and the handler, the watch and the
    // poll all skip it.
    if (g_wake[0] < 0 && ::pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) g_wake[0] = g_wake[1] = -1;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    action.sa_flags = SA_RESETHAND;   // the second signal takes its default course
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    holdStopSignals(false);
}

bool stopSignalled() { return g_stop != 0; }

void holdStopSignals(bool on)
{
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigprocmask(on ? SIG_BLOCK : SIG_UNBLOCK, &stops, nullptr);
}

void endIfStopped()
{
    if (stopSignalled()) throw StoppedBeforeRun();
}

struct StopSignalWatch::Impl {
    std::function<void()> stop;
    std::unique_ptr<QSocketNotifier> wake;
    QTimer early;
};

StopSignalWatch::StopSignalWatch(std::function<void()> stop) : d(std::make_unique<Impl>())
{
    d->stop = std::move(stop);
    if (g_wake[0] >= 0) {
        d->wake = std::make_unique<QSocketNotifier>(g_wake[0], QSocketNotifier::Read);
        QObject::connect(d->wake.get(), &QSocketNotifier::activated, [this] {
            char bytes[16];
            // Drains every pending byte, stopping at EAGAIN since the pipe is non-blocking, so the
            // notifier does not fire again for the same signals.
            while (::read(g_wake[0], bytes, sizeof bytes) > 0) {}
            d->stop();
        });
    }
    // A signal that came before the watch existed is answered through a zero-delay timer, so stop
    // runs from the event loop, not inside the constructor.
    if (stopSignalled()) {
        d->early.setSingleShot(true);
        QObject::connect(&d->early, &QTimer::timeout, [this] { d->stop(); });
        d->early.start(0);
    }
}

StopSignalWatch::~StopSignalWatch() = default;

bool readAllUnlessStopped(int fd, QByteArray* bytes)
{
    char buffer[64 * 1024];
    for (;;) {
        pollfd waits[2] = {{fd, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
        // No timeout: a signal either interrupts poll with EINTR or makes the pipe readable, and
        // endIfStopped then throws before any read.
        const int ready = ::poll(waits, g_wake[0] >= 0 ? 2 : 1, -1);
        endIfStopped();
        if (ready < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        bytes->append(buffer, n);
    }
}
