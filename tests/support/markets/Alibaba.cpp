/*
 * Describes a 1688 page with its separate description script and one run with every box on. Run
 * entries hold a name, two flags, the expected files and the expected text.
 */
#include "MarketFixtures.h"

namespace marketFixtures {

FixtureProduct Alibaba()
{
    // In the expected names the index counts every candidate, so gaps show pictures not expected
    // as files. Main pictures have 0 and 2, and description pictures have 0 and 2 without the
    // .jpeg at 1. The first thumbnail's saved address is the data-imgs preview, not its 60x60 src
    // or the original. The whole HTML held in the description script's string is the expected
    // text, followed by "\r\n".
    return {.market = "1688",
            .gbkPages = true,
            .page = R"~(<html><head><title>阿里 批发</title></head><body>
<div class="tab-content-container"><ul><li data-imgs='{"preview":"http://{H}/p/z1.jpg","original":"http://{H}/p/z1.400x400.jpg"}'>
<img src="http://{H}/p/z1.60x60.jpg"></li><li><img src="//{H}/p/z3.jpg"></li><li><img src="http://{H}/p/z4.png"></li>
<li><img src="http://{H}/p/z5.jpg"></li><li><img src="http://{H}/p/z5.jpg"></li></ul></div><div class="obj-fav">
<div id="desc-lazyload-container" data-tfs-url="http://{H}/desc/1688.js" data-enable="true"></div></body></html>)~",
            .descPath = "/desc/1688.js",
            .desc = R"~(var desc='<p>面料说明</p><img src=\"http://{H}/p/e1.jpg\"><img src=\"//{H}/p/e2.jpeg\"><img src=\"//{H}/p/e3.gif\">';)~",
            .folder = "阿里 批发",
            .clearsList = true,
            .runs = {
               {"all boxes", true, true,
                {"主图/", "主图/0.jpg=/p/z1.jpg", "主图/2.jpg=/p/z5.jpg", "描述/", "描述/0.jpg=/p/e1.jpg",
                 "描述/2.gif=/p/e3.gif", "[源描述].txt"},
                "<p>面料说明</p><img src=\"http://{H}/p/e1.jpg\"><img src=\"//{H}/p/e2.jpeg\">"
                "<img src=\"//{H}/p/e3.gif\">\r\n"},
            }};
}

} // namespace marketFixtures
