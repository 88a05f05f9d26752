#pragma once
#include <QStringList>

// The korvane-cli commands that run in its own process; each takes the arguments after
// the command name and returns the exit status (see ExitStatus). Errors they throw are
// turned into exit status 1 by runGuarded.
int runCollect(const QStringList& args);
int runSave(const QStringList& args);
int runStatic(const QStringList& args);

// `page` needs the browser, which korvane-cli does not link: korvane-page runs in this
// process's place with `args` (argv after "page", null-terminated), keeping its
// standard streams and exit status. Returns only when it cannot be started.
int execPageProgram(char** args);
