#pragma once
#include <QString>

// The save root a fresh start shows: "E:/" on Windows, else the Pictures folder + "/".
// The window and korvane-cli both start from it.
QString defaultSaveRoot();

// A save root given on the command line: with the trailing separator added when it is
// missing, since product folders are appended to the root directly. Empty stays empty.
QString saveRootArgument(const QString& dir);
