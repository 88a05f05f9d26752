#pragma once
// What several marketplaces' rule sets (markets/*.cpp) are made of.
#include "marketplaces/MarketRules.h"

namespace ruleParts {

inline const QString kMain = QStringLiteral("/主图/");
inline const QString kColour = QStringLiteral("/颜色图/");
inline const QString kDesc = QStringLiteral("/描述/");
inline const QStringList kMainAndColour = {QStringLiteral("/主图"), QStringLiteral("/颜色图")};
inline const QStringList kMainOnly = {QStringLiteral("/主图")};

inline KeepRule containing(const QStringList& all) { return KeepRule{{all}, {}, {}}; }

// The description text of the shops that serve it as a script ("var desc='…';"),
// split behind every picture extension and in front of every "http".
inline PictureList fetchedDescriptionPictures()
{
    PictureList p;
    p.split = {{".jpg", ".jpg\r\n"}, {".png", ".png\r\n"}, {".gif", ".gif\r\n"}, {"http", "\r\nhttp"}};
    p.keep = containing({"http"});
    p.folder = kDesc;
    return p;
}

// The shops whose pages are fetched like a browser: absolute "http://" addresses split out at double quotes.
inline MarketRules webPageShop(const char* key, int place, const QStringList& mainFolders)
{
    MarketRules r;
    r.key = key;
    r.place = place;
    r.fetch = PageFetch::BrowserLike;
    r.mainFolders = mainFolders;
    r.main.split = {{"\"", "\r\n\""}, {"http://", "\r\nhttp://"}};
    r.main.keep = containing({"http://"});
    r.main.removeDuplicates = true;
    r.main.folder = kMain;
    return r;
}

} // namespace ruleParts
