#pragma once
#include <QMap>
#include <QString>

#include "config/SettingsFile.h"

// A host of a marketplace's: its own default, which the settings' [marketplaces] section
// may override under `setting`.
struct MarketHost {
    QString fallback;           // "taobao.com"; empty: none
    QString setting;            // "taobao_domain"; empty: not a setting
};

// [marketplaces] of the settings file: the hosts the rule sets name, as written. The keys
// are the rule sets' own: a marketplace's file adds its key to the section.
struct MarketSettings {
    QMap<QString, QString> hosts;   // by setting

    // The host in force: the settings' where they write one, else the rule set's own.
    QString hostOf(const MarketHost& host) const;

    static const SettingsTable<MarketSettings>& table();
};
