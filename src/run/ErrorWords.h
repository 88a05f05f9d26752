#pragma once
#include <QString>

#include "files/Error.h"

// The one table of what an error is called: the Chinese reason the window's boxes and
// korvane-cli's failure lines show, and the stable word scripts read ("http_404",
// "timeout", "no_space", …; never translated).
QString reasonOf(const Error& error);
QString wordOf(const Error& error);
