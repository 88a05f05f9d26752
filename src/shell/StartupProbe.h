#pragma once
#include <QElapsedTimer>

class Tfrmzurn;

// Optional start-up instruments, switched on by environment variables:
//   KORVANE_STARTUP_TIME=1   prints the milliseconds from main() to the window's first
//                            paint on stderr and ends the program;
//   KORVANE_SCREENSHOT=FILE  sets the window as a seller meets it after ②解析 (the
//                            dynamic page, pictures in the image list, the count box
//                            open), writes a picture of it to FILE a few seconds later,
//                            then ends;
//   KORVANE_SCREENSHOT_MAXIMISED=1  with it, maximises the window first.
void watchStartup(Tfrmzurn* window, const QElapsedTimer& sinceMain);
