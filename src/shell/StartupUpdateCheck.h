#pragma once

struct WindowSettings;

// The start-up update check with the program's settings, real message boxes and the
// desktop's browser: false when the program must end without showing its window.
bool runStartupUpdateCheck(const WindowSettings& settings);
