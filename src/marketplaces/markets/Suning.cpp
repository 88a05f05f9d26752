#include "marketplaces/RuleParts.h"

using namespace ruleParts;

namespace markets {

MarketRules Suning()
{
    MarketRules r = webPageShop("suning", 5, kMainOnly);
    r.main.cut = {"<div class=\"imgzoom-thumb-main\">", "</ul>"};
    // Its pictures are served over HTTPS today: such an address counts as an http:// one.
    r.main.split << Replacement{"https://", "\r\nhttps://"};
    r.main.keep = KeepRule{{{"http://", "800x800.jpg"}, {"https://", "800x800.jpg"}}, {}, {}};
    return r;
}

} // namespace markets
