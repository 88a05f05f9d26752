#pragma once
#include <QString>
#include <QStringList>

// `page` needs the browser, which korvane-cli does not link: korvane-page runs in this
// process's place with `args` (argv after "page", null-terminated), keeping its
// standard streams and exit status. Returns only when it cannot be started.
int execPageProgram(char** args);

// Where korvane-page may be, in the order it is looked for: next to this program (the
// build tree, or an installation that keeps both together), then the libexec folder of
// the installation this program sits in, then the one it was configured for.
QStringList pageProgramCandidates();
// The first of them that can be run; empty when none can.
QString pageProgramPath();
