#pragma once
// Product pages of today's markup, one a marketplace, each in a style of its own: none of
// the markers its rules know, its pictures stated as search engines read them (JSON-LD as
// a list, in an @graph, as ImageObjects, a ProductGroup with variants, og:image alone), or
// built by script from a JSON request, with lazy and script-added description pictures.
// Each is a file of current/, defining `CurrentProduct currentProducts::<Name>()`. "{H}"
// stands for the loopback server's host and port; pictures are the MarketServer's.
#include <QList>
#include <QString>
#include <QStringList>

#include "MarketFixtures.h"

struct CurrentProduct {
    QString market;
    QString style;           // how it states its pictures
    QString page;            // served as UTF-8, charset declared
    QList<std::pair<QString, QString>> served{};   // other paths it asks for, "path" → JSON or script
    bool needsBrowser = false;   // its pictures are there only once its scripts ran
    QString folder;          // the product folder: its name, cleaned
    QStringList files;       // what a run with the description box leaves below it
    QString txt{};           // "[源描述].txt" as text with CR LF; null: none

    QString pagePath() const { return QStringLiteral("/current/%1.html").arg(market); }
};

namespace currentProducts {
QList<CurrentProduct> all();   // written by the build from current/
}

inline CurrentProduct currentProduct(const QString& market)
{
    for (const CurrentProduct& p : currentProducts::all())
        if (p.market == market) return p;
    return {};
}

// Serves the product's page and what it asks for on `server`; returns the page address.
inline QString serveCurrentProduct(MarketServer& server, const CurrentProduct& product)
{
    const auto fill = [&](QString text) { return text.replace(QLatin1String("{H}"), server.host()); };
    server.setUtf8Page(product.pagePath(), fill(product.page));
    for (const auto& [path, body] : product.served)
        server.set(path, fill(body).toUtf8(), path.endsWith(QLatin1String(".js")) ? "text/javascript" : "application/json");
    return QStringLiteral("http://") + server.host() + product.pagePath();
}

// A page that opened, but names no picture of a product: no markers, no data.
inline QString serveProductWithoutPictures(MarketServer& server)
{
    server.setUtf8Page(QStringLiteral("/current/gone.html"),
                       QStringLiteral("<html><head><meta charset=\"utf-8\"><title>商品已下架</title></head><body>"
                                      "<p>此商品已下架</p><img src=\"/p/logo.png\" width=\"120\" height=\"40\"></body></html>"));
    return QStringLiteral("http://") + server.host() + QStringLiteral("/current/gone.html");
}
