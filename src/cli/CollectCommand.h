#pragma once
#include <QStringList>

struct JsonAnswer;

// korvane-cli collect: takes the arguments after the command name and returns the exit
// status (see ExitStatus), filling in its answer for --json. Errors it throws are turned
// into exit status 1 by runGuarded.
int runCollect(const QStringList& args, JsonAnswer& json);
