#include "PageHelpers.h"

namespace {
std::function<void()> g_pump;
}

void setNetworkPump(std::function<void()> pump) { g_pump = std::move(pump); }
