#pragma once
#include <QString>

// The save root a fresh start shows: "E:/" on Windows, else the Pictures folder + "/".
// The window and korvane-cli both start from it.
QString defaultSaveRoot();
