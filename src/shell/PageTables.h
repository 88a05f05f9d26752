#pragma once
// The function tree's fixed part: its two groups and the web pages' nodes. The
// marketplaces' nodes and pages come from their rule sets. Internal to the shell.
#include "shell/Unitzurn.h"

// A member of the window together with its name (the member name is the objectName).
#define KORVANE_MEMBER(name) &Tfrmzurn::name, #name

inline constexpr const char* kWebGroup = "普通采集";
inline constexpr const char* kMarketGroup = "网店信息采集";

// The web pages' nodes, each with the page of pgcliebiao it brings to the front (by its
// objectName).
struct WebTreeEntry {
    const char* child;
    const char* page;
};

inline constexpr WebTreeEntry kWebTreeEntries[] = {
    {"动态页面", "tsdongtai"},
    {"静态页面", "tsjingtai"},
};
