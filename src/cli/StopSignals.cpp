#include "cli/StopSignals.h"

#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;
// The signal handler writes a byte here, which wakes the event loop.
int g_wake[2] = {-1, -1};

void onStopSignal(int)
{
    g_stop = 1;
    if (g_wake[1] >= 0) {
        const char byte = 's';
        [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &byte, 1);
    }
}

} // namespace

void installStopSignals()
{
    if (g_wake[0] < 0 && ::pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) g_wake[0] = g_wake[1] = -1;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    action.sa_flags = SA_RESETHAND;   // the second signal takes its default course
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool stopSignalled() { return g_stop != 0; }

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
            while (::read(g_wake[0], bytes, sizeof bytes) > 0) {}
            d->stop();
        });
    }
    if (stopSignalled()) {
        d->early.setSingleShot(true);
        QObject::connect(&d->early, &QTimer::timeout, [this] { d->stop(); });
        d->early.start(0);
    }
}

StopSignalWatch::~StopSignalWatch() = default;
