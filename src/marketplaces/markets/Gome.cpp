/*
 * Builds Gome's rules on the web page base. Description pictures come through a separate
 * description host and are split at single quotes.
 */
#include "marketplaces/RuleParts.h"

using namespace ruleParts;

namespace markets {

MarketRules Gome()
{
    MarketRules r = webPageShop("gome", 8, kMainAndColour);
    r.main.cut = {"<div class=\"pic-small j-gRbox j-pichover clearfix\">", "</ul>"};
    r.main.keep = containing({"http://", "_800.jpg"});
    r.colour = r.main;
    r.colour.cut = {"<div class=\"prdcol prd-img-item\">", "</li>"};
    // Colour inherits main's _800.jpg test, so its small b_60.jpg becomes b_800.jpg and is kept.
    r.colour.split << Replacement{"_60.jpg", "_800.jpg"};
    r.colour.folder = kColour;
    r.description.source = DescriptionSource::LinkPieces;
    r.description.linkHost = {"desc.gome.com.cn", "gome_desc_host"};
    r.description.fetchedEarly = true;
    PictureList& p = r.description.pictures;
    p.split = {{"http://", "\r\nhttp://"}, {"'", "\r\n'"}};
    p.keep = KeepRule{{}, {"grey.gif"}, "http"};
    p.folder = kDesc;
    return r;
}

} // namespace markets
