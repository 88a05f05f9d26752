/*
 * Builds JD's rules. Main pictures are protocol-relative addresses from the spec list, given an
 * http: prefix. The description address is found in the page's script by the word desc, and its
 * fetched script text is both written out and split into pictures.
 */
#include "marketplaces/RuleParts.h"

using namespace ruleParts;

namespace markets {

MarketRules Jd()
{
    MarketRules r;
    r.key = "jd";
    r.place = 3;
    r.domain = {"jd.com", "jd_domain"};
    r.clearsImageList = true;
    r.mainFolders = kMainOnly;
    r.main.cut = {"<div class=\"spec-items\">", "</div>"};
    r.main.split = {{"//", "\r\n//"}, {"'", "\r\n'"}};
    r.main.keep = containing({"//"});
    r.main.removeDuplicates = true;
    r.main.afterKeep = {{"n5", "imgzone"}};   // the full-size folder instead of the thumbnails'
    r.main.prefix = "http:";
    r.main.folder = kMain;
    r.description.source = DescriptionSource::ScriptLines;
    r.description.addressCut = {"<script>", "</script>"};
    r.description.scriptSplit = {{"//", "\r\n//"}, {"'", "\r\n'"}};
    r.description.needle = "desc";
    r.description.addressPrefix = "http:";
    r.description.removed = {"var desc='", "';"};
    r.description.writesText = true;
    PictureList& p = r.description.pictures;
    p.split = {{"//", "\r\n//"}, {".jpg", ".jpg\r\n"}, {".png", ".png\r\n"}, {".gif", ".gif\r\n"}};
    p.keep = containing({"//"});
    p.afterKeep = {{"//", "http://"}};
    p.folder = kDesc;
    // Opening the pictures reuses main's n5 to imgzone replacement, so it reaches the same
    // full-size folder.
    r.open.rows = r.main.afterKeep;
    r.open.utf8Title = true;
    r.open.siteName = "京东";
    return r;
}

} // namespace markets
