#pragma once

// The start-up update check with the settings in force, real message boxes and the
// desktop's browser: false when the program must end without showing its window.
bool runStartupUpdateCheck();
