#pragma once
// The marketplace fixtures at work: one small product page per marketplace (and its
// description text where the shop serves one apart), each in a file of markets/, written
// to exercise its rule set, with what runs over it leave. "{H}" stands for the loopback
// server's host and port. The code-page shops' pages are served in GBK, the others in
// UTF-8 with a declared charset.
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "MarketFixtures.h"
#include "RunHarness.h"
#include "marketplaces/ProductCollection.h"

// Every rule set's fixture (tests/support/markets, one file each), in file-name order.
inline QList<FixtureProduct> fixtureProducts() { return marketFixtures::all(); }

inline FixtureProduct fixtureProduct(const QString& market)
{
    for (const FixtureProduct& p : fixtureProducts())
        if (p.market == market) return p;
    return {};
}

// The closing message of a run over the product's page `times` times.
inline QString closingMessage(const FixtureProduct& product, int times = 1)
{
    const int failed = product.unfetchable * times;
    return failed == 0 ? QStringLiteral("采集完毕！") : QStringLiteral("采集完毕！\n其中 %1 张图片下载失败").arg(failed);
}

// Serves the product's page (and description) on `server`; returns the page address.
inline QString serveProduct(MarketServer& server, const FixtureProduct& product)
{
    auto fill = [&](QString text) { return text.replace(QLatin1String("{H}"), server.host()); };
    if (product.gbkPages) {
        server.setGbkPage(product.pagePath(), fill(product.page));
        if (!product.descPath.isEmpty()) server.setGbkPage(product.descPath, fill(product.desc));
    } else {
        server.setUtf8Page(product.pagePath(), fill(product.page));
        // The description server of the shops fetched like a browser still speaks the code page.
        if (!product.descPath.isEmpty()) server.setGbkPage(product.descPath, fill(product.desc));
    }
    return QStringLiteral("http://") + server.host() + product.pagePath();
}

// The settings the fixtures are collected with: the description server is `server`.
inline MarketSettings marketSettings(const MarketServer& server)
{
    MarketSettings settings;
    settings.hosts.insert(QStringLiteral("gome_desc_host"), server.host());
    return settings;
}

// The same as a settings file in `dir`, for korvane-cli; its path.
inline QString marketSettingsFile(const QTemporaryDir& dir, const MarketServer& server)
{
    const QString path = dir.filePath(QStringLiteral("korvane.ini"));
    QFile ini(path);
    if (ini.open(QIODevice::WriteOnly)) ini.write("[marketplaces]\ngome_desc_host=" + server.host().toUtf8() + "\n");
    return path;
}

// What a marketplace run told, recorded: everything a run tells, and each product's title.
class CollectionRecording : public Recording<CollectionObserver> {
public:
    void titleShown(const QString& text) override
    {
        title = text;
        titles << text;
    }
    QString title;
    QStringList titles;
};

// A request for `market`'s flow as the window makes it with its boxes at start: main
// pictures, no description, the threshold 50.
inline CollectionRequest collectionRequest(const QString& market, const QStringList& lines = {},
                                           const QString& saveRoot = QString())
{
    CollectionRequest request;
    request.rules = marketRules(market);
    request.lines = lines;
    request.saveRoot = saveRoot;
    return request;
}

// Runs `request` to its end, as the window ends it, recorded in `shown`.
inline RunOutcome collectRecorded(const CollectionRequest& request, CollectionRecording& shown,
                                  const NetworkLimits& limits = NetworkLimits())
{
    RunStart start;
    start.limits = limits;
    ProductCollection run(request, start, &shown);
    return shown.finish(run);
}

// What the window and korvane-cli are held to: `market`'s flow with `settings`, saving under
// `root` (ending in "/"). Returns the title it gave the page.
inline QString collectForReference(const QString& market, const MarketSettings& settings, const QStringList& lines,
                                   bool main, bool desc, const QString& root)
{
    CollectionRequest request = collectionRequest(market, lines, root);
    request.marketplaces = settings;
    request.mainBox = main;
    request.descBox = desc;
    CollectionRecording shown;
    collectRecorded(request, shown);
    return shown.title;
}
