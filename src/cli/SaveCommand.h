#pragma once
#include <QStringList>

struct JsonAnswer;

// korvane-cli save: takes the arguments after the command name and returns the exit
// status (see ExitStatus), filling in its answer for --json. Errors it throws are turned
// into exit status 1 by runGuarded.
int runSave(const QStringList& args, JsonAnswer& json);
