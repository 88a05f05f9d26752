/*
 * Builds Zhe800's rules on the web page base. Main pictures come from the 400px figure with
 * .400x.jpg renamed to .jpg. Colour pictures come from the colour list, and description pictures
 * from the detail block.
 */
#include "marketplaces/RuleParts.h"

using namespace ruleParts;

namespace markets {

MarketRules Zhe800()
{
    MarketRules r = webPageShop("zhe800", 9, kMainAndColour);
    r.main.cut = {"<figure style=\"height: 400px;\">", "</ul>"};
    r.main.split << Replacement{".400x.jpg", ".jpg"};
    r.main.keep = KeepRule{{{"http://"}}, {".58x58.jpg"}, {}};
    r.colour = r.main;
    r.colour.cut = {"<dl class=\"color clear\">", "</ul>"};
    r.colour.split = {{".jpg", ".jpg\r\n"}, {"http://", "\r\nhttp://"}, {".33x33.jpg", ".jpg\r\n"}};
    r.colour.keep = containing({"http://"});
    r.colour.folder = kColour;
    r.description.source = DescriptionSource::PageCut;
    PictureList& p = r.description.pictures;
    p.cut = {"<div class=\"info clear js_detail_div\">", "<div class=\"shouhoubaoz red_tit\""};
    p.split = {{"http://", "\r\nhttp://"}, {"\"", "\r\n\""}};
    p.keep = containing({"http://"});
    p.extension = ExtensionRule::Dotted;
    p.folder = kDesc;
    return r;
}

} // namespace markets
