/*
 * Derives Tmall's rules from Taobao's. It changes the key, place, domain and page markers, and
 * keeps Taobao's prefixes and description picture list.
 */
#include "marketplaces/RuleParts.h"

namespace markets {

MarketRules Taobao();

// Taobao's rules with the markers of Tmall's pages.
MarketRules Tmall()
{
    MarketRules r = Taobao();
    r.key = "tmall";
    r.place = 2;
    r.domain = {"tmall.com", "tmall_domain"};
    r.clearsImageList = true;
    r.main.cut = {"<ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\">", "</ul>"};
    // Tmall's thumbnails carry _60x60q90.jpg, which is removed the same way.
    r.main.split = {{"//", "\r\n//"}, {"\"", "\r\n\""}, {"_60x60q90.jpg", ""}};
    r.main.sizeTest = false;
    r.colour.cut = {"<dl class=\"tb-prop tm-sale-prop tm-clear tm-img-prop \">", "</dl>"};
    r.description.addressCut = {"TShop.Setup(", "</script>"};
    r.description.scriptSplit = {{"//", "\r\n//"}, {"\"", "\r\n\""}};
    // The open step cuts the colour block with the same markers the collection uses.
    r.open.second = r.colour.cut;
    r.open.siteName = "天猫";
    return r;
}

} // namespace markets
