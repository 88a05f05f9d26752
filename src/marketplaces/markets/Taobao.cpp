/*
 * Builds Taobao's rules, which Tmall's rules start from. Main pictures come from the J_UlThumb
 * list and colour pictures from the colour property block. A description address is picked out of
 * the page's script by the word dsc and read through the shared description picture list.
 */
#include "marketplaces/RuleParts.h"

using namespace ruleParts;

namespace markets {

MarketRules Taobao()
{
    MarketRules r;
    r.key = "taobao";
    r.place = 1;
    r.domain = {"taobao.com", "taobao_domain"};
    r.slashAddresses = true;
    r.mainFolders = kMainAndColour;
    r.main.cut = {"id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">", "<script>"};
    // Removing _50x50.jpg turns a thumbnail's a.jpg_50x50.jpg back into a.jpg.
    r.main.split = {{"//", "\r\n//"}, {"\"", "\r\n\""}, {"_50x50.jpg", ""}};
    r.main.keep = containing({"//"});
    r.main.removeDuplicates = true;
    r.main.prefix = "http:";
    r.main.sizeTest = true;
    r.main.folder = kMain;
    r.colour.cut = {"<dl class=\"J_Prop tb-prop tb-clear  J_Prop_Color", "</dl>"};
    r.colour.split = {{"//", "\r\n//"}, {".jpg", ".jpg\r\n"}};
    r.colour.keep = containing({"//"});
    r.colour.removeDuplicates = true;
    r.colour.prefix = "http:";
    r.colour.folder = kColour;
    r.description.source = DescriptionSource::ScriptLines;
    r.description.addressCut = {"<script>", "</script>"};
    r.description.scriptSplit = {{"//", "\r\n//"}, {"'", "\r\n'"}};
    r.description.needle = "dsc";
    r.description.addressPrefix = "http:";
    // The fetched description is a script, var desc='…';, so this wrapper is removed before the
    // text is written and split.
    r.description.removed = {"var desc='", "';"};
    r.description.writesText = true;
    r.description.pictures = fetchedDescriptionPictures();
    // "①打开" cuts the colour block at its whole class attribute.
    r.open.second = {"<dl class=\"J_Prop tb-prop tb-clear  J_Prop_Color \">", "</dl>"};
    r.open.siteName = "淘宝";
    return r;
}

} // namespace markets
