#pragma once
#include <functional>
#include <memory>
#include <QByteArray>
#include <exception>

// SIGINT and SIGTERM ask the running command to stop: its transfers end, no temporary
// file stays, and the command exits with status 130. A second signal ends the process
// at once. Installed first thing in main(), before anything slow, so that a stop at any
// moment of the start is a stop like any other; the signals are unblocked then, and one
// held back until now (across korvane-cli's exec of korvane-page) arrives.
void installStopSignals();
bool stopSignalled();
// Holds the stop signals back, for an exec: the program started takes them once its own
// handlers are in. Unblocks them again when `on` is false.
void holdStopSignals(bool on);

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
// A stop signal that came before any run (while a command waited on its input, or
// started): the command ends there with the stop line and status 130.
class StoppedBeforeRun : public std::exception {};
// Throws StoppedBeforeRun when a stop signal came.
void endIfStopped();

// Reads `fd` to its end, also while it waits for input (a terminal, a pipe): a stop
// signal ends the wait at once and throws StoppedBeforeRun. False, with errno set, when
// it cannot be read.
bool readAllUnlessStopped(int fd, QByteArray* bytes);
