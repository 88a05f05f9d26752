#pragma once
#include <QString>

// What the system said went wrong with a file or folder (an errno), in the user's words:
// the one table every box, failure reason and warning takes them from. The C library's
// own text is English (or whatever its locale gives) and is never shown as a reason.
// Empty for 0 (no errno known).
QString systemReason(int errnoValue);
