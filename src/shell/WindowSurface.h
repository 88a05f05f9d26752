#pragma once
#include "Surface.h"

class Tfrmzurn;

// The engine's view of the collector window (placeholder until the window lands).
class WindowSurface {
public:
    explicit WindowSurface(Tfrmzurn* window) : m_window(window) {}

private:
    Tfrmzurn* m_window;
};
