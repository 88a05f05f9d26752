#pragma once

// SIGINT and SIGTERM ask the running command to stop: its transfers end, no temporary
// file stays, and the command exits with status 130. A second signal ends the process
// at once.
void installStopSignals();
bool stopSignalled();
