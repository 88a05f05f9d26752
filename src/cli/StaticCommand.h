#pragma once
#include <QStringList>

struct JsonAnswer;

// korvane-cli static: takes the arguments after the command name and returns the exit
// status (see ExitStatus), filling in its answer for --json. Errors it throws are turned
// into exit status 1 by runGuarded.
int runStatic(const QStringList& args, JsonAnswer& json);
