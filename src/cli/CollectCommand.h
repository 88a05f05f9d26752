#pragma once
#include <QStringList>

// korvane-cli collect: takes the arguments after the command name and returns the exit
// status (see ExitStatus). Errors it throws are turned into exit status 1 by runGuarded.
int runCollect(const QStringList& args);
