/*
 * Returns the Tmall product fixture: a GBK page with thumbnails, a colour swatch and a setup
 * script, plus the folder entries two runs should produce. The thumbnail m1 is listed twice but
 * expected once, m2.webp is left out and its number 1 stays unused, and the description path
 * matches desc.url rather than api.descUrl.
 */
#include "MarketFixtures.h"

namespace marketFixtures {

FixtureProduct Tmall()
{
    // The description-only run expects the description text saved as [源描述].txt, ending in CR LF,
    // beside its one image.
    return {.market = "tmall",
            .gbkPages = true,
            .page = R"~(<html><head><title>天猫 商品</title></head><body>
<ul id="J_UlThumb" class="tb-thumb tm-clear"><li><img src="//{H}/p/m1.jpg_60x60q90.jpg"></li>
<li><img src="//{H}/p/m1.jpg_60x60q90.jpg"></li><li><img src="//{H}/p/m2.webp"></li><li><img src="//{H}/p/m3.jpg"></li></ul>
<dl class="tb-prop tm-sale-prop tm-clear tm-img-prop "><dd><a style="background:url(//{H}/p/t1.jpg_40x40.jpg)"></a></dd></dl>
<script>TShop.Setup({"api":{"descUrl":"//{H}/dsc/old.js"},"desc":{"url":"//{H}/dsc/tmall.js"}});</script></body></html>)~",
            .descPath = "/dsc/tmall.js",
            .desc = "var desc='<p>天猫描述</p><img src=\"http://{H}/p/td1.gif\">';",
            .folder = "天猫 商品",
            .clearsList = true,
            .runs = {
               {"main only", true, false,
                {"主图/", "主图/0.jpg=/p/m1.jpg", "主图/2.jpg=/p/m3.jpg", "颜色图/", "颜色图/0.jpg=/p/t1.jpg"}, {}},
               {"description only", false, true, {"描述/", "描述/0.gif=/p/td1.gif", "[源描述].txt"},
                "<p>天猫描述</p><img src=\"http://{H}/p/td1.gif\">\r\n"},
            }};
}

} // namespace marketFixtures
