#pragma once
#include <functional>
#include <memory>

// SIGINT and SIGTERM ask the running command to stop: its transfers end, no temporary
// file stays, and the command exits with status 130. A second signal ends the process
// at once.
void installStopSignals();
bool stopSignalled();

// While it lives, a stop signal (one that came before it was made included) calls `stop`
// from the event loop.
class StopSignalWatch {
public:
    explicit StopSignalWatch(std::function<void()> stop);
    ~StopSignalWatch();
    StopSignalWatch(const StopSignalWatch&) = delete;
    StopSignalWatch& operator=(const StopSignalWatch&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
