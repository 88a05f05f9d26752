/*
 * Builds the rule set for 1688 pages. Main pictures are cut from the tab container, split into one
 * address per line and kept as .jpg ones. The description's address is read from a data-tfs-url
 * attribute. Its script text is stripped of the var desc wrapper and backslashes, written out, and
 * then split into pictures.
 */
#include "marketplaces/RuleParts.h"

using namespace ruleParts;

namespace markets {

// 1688.
MarketRules Alibaba()
{
    MarketRules r;
    r.key = "1688";
    r.place = 4;
    r.domain = {"1688.com", "alibaba_domain"};
    r.clearsImageList = true;
    r.mainFolders = kMainOnly;
    r.main.cut = {"<div class=\"tab-content-container\">", "<div class=\"obj-fav\">"};
    r.main.split = {{"http", "\r\nhttp"}, {"\"", "\r\n\""}};
    r.main.keep = KeepRule{{{"http"}}, {"400x400.jpg", "60x60.jpg"}, {}};
    r.main.removeDuplicates = true;
    r.main.extension = ExtensionRule::JpgOnly;
    r.main.folder = kMain;
    r.description.source = DescriptionSource::Attribute;
    r.description.addressCut = {"data-tfs-url=\"", "\" data-enable=\"true\">"};
    r.description.removed = {"var desc='", "';", "\\"};
    r.description.writesText = true;
    PictureList& p = r.description.pictures;
    p.split = {{"http", "\r\nhttp"}, {"\"", "\r\n\""}, {"\"", "\"\r\n"}, {".png", ".png\r\n"},
               {".jpg", ".jpg\r\n"}, {".jpeg", ".jpeg\r\n"}, {".gif", ".gif\r\n"}};
    p.keep = containing({"//"});
    p.prefix = "http:";
    p.prefixUnless = "http";
    p.folder = kDesc;
    // The sizes a.400x400.jpg and a.60x60.jpg go back to the full picture a.jpg.
    r.open.split << Replacement{"400x400.jpg", "jpg"} << Replacement{"60x60.jpg", "jpg"};
    r.open.siteName = "1688";
    return r;
}

} // namespace markets
