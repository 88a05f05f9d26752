#pragma once
#include <QByteArray>

// SIGINT and SIGTERM ask the running command to stop: its transfers end, no temporary
// file stays, and the command exits with status 130. A second signal ends the process
// at once.
void installStopSignals();
bool stopSignalled();

// Reads `fd` to its end, also while it waits for input (a terminal, a pipe): a stop
// signal ends the wait at once and throws RunStopped. False, with errno set, when it
// cannot be read.
bool readAllUnlessStopped(int fd, QByteArray* bytes);
