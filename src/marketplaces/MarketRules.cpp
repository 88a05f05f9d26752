/*
 * Gathers the marketplace rule sets listed from markets/, orders them by place once, and answers
 * lookups by key; KeepRule::keeps decides which list lines survive.
 */
#include "marketplaces/MarketRules.h"

#include <algorithm>

// Written by the build: every file of markets/, in file-name order.
namespace markets {
QList<MarketRules> all();
}

bool KeepRule::keeps(const QString& line) const
{
    if (!startsWith.isEmpty() && !line.startsWith(startsWith)) return false;
    for (const QString& lack : lacks)
        if (line.contains(lack)) return false;
    if (anyOf.isEmpty()) return true;
    for (const QStringList& group : anyOf) {
        bool all = true;
        for (const QString& text : group) all = all && line.contains(text);
        if (all) return true;
    }
    return false;
}

const QList<MarketRules>& allMarketRules()
{
    static const QList<MarketRules> rules = [] {
        QList<MarketRules> listed = markets::all();
        // The stable sort keeps file-name order among sets with the same place.
        std::stable_sort(listed.begin(), listed.end(),
                         [](const MarketRules& a, const MarketRules& b) { return a.place < b.place; });
        return listed;
    }();
    return rules;
}

const MarketRules* marketRules(const QString& key)
{
    for (const MarketRules& r : allMarketRules())
        if (r.key == key) return &r;
    return nullptr;
}

QString marketDomain(const MarketRules& rules, const MarketSettings& settings) { return settings.hostOf(rules.domain); }
