#pragma once
#include <QString>
#include <QStringList>

#include "marketplaces/MarketRules.h"
#include "run/Surface.h"
#include "webpages/Browser.h"
#include "webpages/OriginalRules.h"
#include "webpages/WebpageSurfaces.h"

// "①打开": opens the typed address in the browser; a Taobao, Tmall, JD or 1688 product
// page also fills the image list with its thumbnail and colour pictures.
void openPage(Surface& surface, DynamicPageSurface& page, Browser& browser);

// "自动滚屏" and each tick of the scroll timer: one scroll step down.
void scrollStep(DynamicPageSurface& page, Browser& browser);

// "停止": ends the scrolling.
void stopScrolling(Surface& surface, DynamicPageSurface& page);

// "②解析": every picture of the document measured by downloading it; those above the
// threshold fill the image list and a preview page shown in the preview browser. With
// 原图, each picture's original by `rules` stands in for it where it can be fetched.
RunOutcome parsePictures(Surface& surface, DynamicPageSurface& page, Browser& browser,
                         const OriginalRules& rules = OriginalRules::standard());

// The marketplace cut of "①打开", exposed for tests: the candidate picture lines of a
// page text for an address (the marketplace domains of `settings`), and the site name
// ("" for no marketplace).
struct MarketplaceCut {
    QString siteName;
    Replacements rows;        // on each listed address
    bool utf8Title = false;
    QStringList lines;
};
MarketplaceCut cutMarketplacePictures(const QString& pageText, const QString& address, const BuildSettings& settings);
