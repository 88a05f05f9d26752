#pragma once
#include "marketplaces/MarketSettings.h"
#include "net/NetworkSettings.h"
#include "run/Job.h"
#include "text/SystemSettings.h"

// The sections of the settings file every collector's run reads: the code page, the
// bounds of the transfers and the marketplaces' hosts.
struct CollectorSettings {
    SystemSettings system;
    NetworkSettings network;
    MarketSettings marketplaces;

    void readFrom(SettingsFile& file)
    {
        system = SystemSettings::table().read(file);
        network = NetworkSettings::table().read(file);
        marketplaces = MarketSettings::table().read(file);
    }

    // What a run takes from them when it starts.
    RunStart runStart() const
    {
        RunStart start;
        start.limits = network.limits();
        start.codePage = system.codePage;
        return start;
    }
};
