/*
 * Builds the [marketplaces] settings table from the rule sets and resolves which host is in force.
 * Each rule set's domain key, then each description link host key, becomes a table key whose
 * reader stores only values the file actually writes into `hosts`. hostOf then prefers that stored
 * value and otherwise falls back to the rule set's own host.
 */
#include "marketplaces/MarketSettings.h"

#include "marketplaces/MarketRules.h"

QString MarketSettings::hostOf(const MarketHost& host) const
{
    // A host that is not a setting never looks at `hosts`.
    if (host.setting.isEmpty()) return host.fallback;
    return hosts.value(host.setting, host.fallback);
}

namespace {

SettingKey<MarketSettings> hostKey(const MarketHost& host, const QString& comment)
{
    return {host.setting,
            [](SectionReader& reader, const QString& key, MarketSettings& s) {
                const QString written = reader.text(key);
                // Only a written value is stored, so an absent key leaves hostOf on the fallback.
                if (!written.isNull()) s.hosts.insert(key, written);
            },
            [fallback = host.fallback](const MarketSettings&) { return fallback; }, comment, {}};
}

} // namespace

const SettingsTable<MarketSettings>& MarketSettings::table()
{
    // Built once, on the first call.
    static const SettingsTable<MarketSettings> table = [] {
        SettingsTable<MarketSettings> t{QStringLiteral("marketplaces"), {}, {}};
        QString comment = QStringLiteral("Host names the collectors recognise addresses by. Change them only when a\n"
                                         "marketplace moves.");
        for (const MarketRules& market : allMarketRules()) {
            if (market.domain.setting.isEmpty()) continue;
            t.keys.push_back(hostKey(market.domain, comment));
            // Clearing after the first key gives the domain keys one shared comment.
            comment.clear();   // the first one's covers them all
        }
        for (const MarketRules& market : allMarketRules()) {
            const MarketHost& host = market.description.linkHost;
            if (host.setting.isEmpty()) continue;
            // Capitalises the first letter only, e.g. "gome" → "Gome".
            const QString name = market.key.left(1).toUpper() + market.key.mid(1);   // "Gome"
            t.keys.push_back(hostKey(host, QStringLiteral("Host of the %1 description pages (\"http://\" + host + \"/html\" is their prefix).")
                                               .arg(name)));
        }
        return t;
    }();
    return table;
}
