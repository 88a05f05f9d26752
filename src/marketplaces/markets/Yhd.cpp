/*
 * Builds Yhd's rules on the web page base with main and colour folders. Thumbnails are renamed to
 * full size after keeping, and description pictures come from the description box.
 */
#include "marketplaces/RuleParts.h"

using namespace ruleParts;

namespace markets {

MarketRules Yhd()
{
    MarketRules r = webPageShop("yhd", 6, kMainAndColour);
    r.main.cut = {"<div class=\"mBox clearfix\">", "</div>"};
    r.main.afterKeep = {{"_50x50.jpg", ".jpg"}};
    r.description.source = DescriptionSource::PageCut;
    PictureList& p = r.description.pictures;
    p.cut = {"<div class=\"desbox\">", "<div id=\"rightProdDescNavDiv\""};
    p.split = {{"http://", "\r\nhttp://"}, {"\"", "\r\n\""}};
    p.keep = KeepRule{{{"http://", ".jpg"}, {".png"}, {".gif"}}, {}, {}};
    p.folder = kDesc;
    return r;
}

} // namespace markets
