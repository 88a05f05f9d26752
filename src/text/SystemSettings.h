#pragma once
#include "config/SettingsFile.h"

// [system] of the settings file.
struct SystemSettings {
    int codePage = 936;   // the ANSI code page: page text is decoded in it, local pages written in it

    static const SettingsTable<SystemSettings>& table();
};
