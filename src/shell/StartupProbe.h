#pragma once
#include <QElapsedTimer>

class QWidget;

// Optional start-up instruments, switched on by environment variables:
//   KORVANE_STARTUP_TIME=1   prints the milliseconds from main() to the window's first
//                            paint on stderr and ends the program;
//   KORVANE_SCREENSHOT=FILE  writes a picture of the shown window (browser content
//                            included) to FILE a few seconds after it shows, then ends;
//   KORVANE_SCREENSHOT_MAXIMISED=1  with it, maximises the window first.
void watchStartup(QWidget* window, const QElapsedTimer& sinceMain);
