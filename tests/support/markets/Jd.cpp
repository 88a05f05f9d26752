/*
 * Describes a GBK jd page whose description is the string in a script served at /desc/jd.js.
 */
#include "MarketFixtures.h"

namespace marketFixtures {

FixtureProduct Jd()
{
    // The main pictures are expected with every n5 in their address replaced by imgzone. That
    // includes the file name, so b_n5.png becomes b_imgzone.png. The description's data-lazyload
    // image is expected. j1.jpg appears twice, once https and once protocol-relative, and is
    // expected both times at 0 and 2. The expected text is the string's HTML followed by "\r\n".
    return {.market = "jd",
            .gbkPages = true,
            .page = R"~(<html><head><title>京东 手机</title></head><body>
<div class="spec-items"><ul><li><img data-url='//{H}/n5/jfs/a.jpg' src='//{H}/n5/jfs/a.jpg'></li>
<li><img src='//{H}/n5/jfs/b_n5.png'></li></ul></div>
<script>var pageConfig={desc:'//{H}/desc/jd.js',skuid:1};</script></body></html>)~",
            .descPath = "/desc/jd.js",
            .desc = "var desc='<div><img src=\"https://{H}/p/j1.jpg\"><img data-lazyload=\"//{H}/p/j2.gif\"><img src=\"//{H}/p/j1.jpg\"></div>';",
            .folder = "京东 手机",
            .clearsList = true,
            .runs = {
               {"all boxes", true, true,
                {"主图/", "主图/0.jpg=/imgzone/jfs/a.jpg", "主图/1.png=/imgzone/jfs/b_imgzone.png", "描述/",
                 "描述/0.jpg=/p/j1.jpg", "描述/1.gif=/p/j2.gif", "描述/2.jpg=/p/j1.jpg", "[源描述].txt"},
                "<div><img src=\"https://{H}/p/j1.jpg\"><img data-lazyload=\"//{H}/p/j2.gif\">"
                "<img src=\"//{H}/p/j1.jpg\"></div>\r\n"},
            }};
}

} // namespace marketFixtures
