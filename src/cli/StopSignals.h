#pragma once
#include <functional>
#include <memory>
#include <QByteArray>
#include <exception>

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
// A stop signal that came while a command waited on its input, before any run: the
// command ends there with the stop line and status 130.
class StoppedWhileWaiting : public std::exception {};

// Reads `fd` to its end, also while it waits for input (a terminal, a pipe): a stop
// signal ends the wait at once and throws StoppedWhileWaiting. False, with errno set, when
// it cannot be read.
bool readAllUnlessStopped(int fd, QByteArray* bytes);
