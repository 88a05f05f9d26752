/*
 * Builds Vip's rules on the web page base. Main pictures come from the slider, with _1.jpg renamed
 * to .jpg, and description pictures over http or https are cut from the image block.
 */
#include "marketplaces/RuleParts.h"

using namespace ruleParts;

namespace markets {

MarketRules Vip()
{
    MarketRules r = webPageShop("vip", 10, kMainOnly);
    r.main.cut = {"<div class=\"pic-sliderwrap\">", "<div class=\"pic-slider\""};
    r.main.split << Replacement{"_1.jpg", ".jpg"};
    r.description.source = DescriptionSource::PageCut;
    PictureList& p = r.description.pictures;
    p.cut = {"<div class=\"dc-img\">", "<div class=\"FW-recomBox J-data-module clearfix\""};
    p.split = {{"http://", "\r\nhttp://"}, {"https://", "\r\nhttps://"}, {"\"", "\r\n\""}};
    p.keep = KeepRule{{{"http://"}, {"https://"}}, {}, {}};
    p.extension = ExtensionRule::Dotted;
    p.folder = kDesc;
    return r;
}

} // namespace markets
