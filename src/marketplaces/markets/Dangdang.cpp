/*
 * Builds Dangdang's rules on the browser-like web page base. Main and colour pictures both end in
 * the _u_4.jpg size, and description pictures are cut from the product content block.
 */
#include "marketplaces/RuleParts.h"

using namespace ruleParts;

namespace markets {

MarketRules Dangdang()
{
    MarketRules r = webPageShop("dangdang", 7, kMainAndColour);
    r.main.cut = {"<ul class=\"pic_list clearfix\"", "</ul>"};
    r.main.split << Replacement{"_w_4.jpg", "_u_4.jpg"};
    r.main.keep = containing({"http://", "_u_4.jpg"});
    r.colour = r.main;
    r.colour.cut = {"<ul class=\"color\">", "</ul>"};
    // Colour copies main's keep rule, so its _b.jpg thumbnails are renamed: a_b.jpg becomes
    // a_u_4.jpg and passes the _u_4.jpg test.
    r.colour.split = {{"\"", "\r\n\""}, {"http://", "\r\nhttp://"}, {"_b.jpg", "_u_4.jpg"}};
    r.colour.folder = kColour;
    r.description.source = DescriptionSource::PageCut;
    PictureList& p = r.description.pictures;
    p.cut = {"<div class=\"pro_content\"", "<div id=\"comment_all\""};
    p.split = {{"http://", "\r\nhttp://"}, {"\"", "\r\n\""}, {".jpg", ".jpg\r\n"}};
    p.keep = containing({"http://", "_b."});
    p.folder = kDesc;
    return r;
}

} // namespace markets
