/*
 * Describes a GBK taobao page with two runs: one with every box on and one with both flags off.
 */
#include "MarketFixtures.h"

namespace marketFixtures {

FixtureProduct Taobao()
{
    // Thumbnail addresses lose their _50x50.jpg suffix. a.jpg (size 52224) and c.png (size 60000)
    // are expected at 0 and 2, while b.jpg (size 51200) and the repeated a.jpg are not. Colour
    // pictures come from background:url with _40x40q90.jpg removed. The description's "\n" is
    // expected as "\r\n", and the text ends with one more. With both flags off no files and no
    // text are expected.
    return {.market = "taobao",
            .gbkPages = true,
            .page = R"~(<html><head><title>春季 新款/连衣裙</title></head><body>
<ul id="J_UlThumb" class="tb-thumb tb-clearfix"><li><img src="//{H}/size/52224/a.jpg_50x50.jpg" /></li>
<li><img src="//{H}/size/51200/b.jpg_50x50.jpg" /></li><li><img src="//{H}/size/60000/c.png_50x50.jpg"></li>
<li><img src="//{H}/size/52224/a.jpg_50x50.jpg"></li></ul>
<script>var g_config={api:{descUrl:'//{H}/dsc/taobao.js',x:'y'}};</script>
<dl class="J_Prop tb-prop tb-clear  J_Prop_Color"><dd><a style="background:url(//{H}/p/c1.jpg_40x40q90.jpg) center"></a>
<a style="background:url(//{H}/p/c2.jpg)"></a></dd></dl></body></html>)~",
            .descPath = "/dsc/taobao.js",
            .desc = "var desc='<p>细节 说明</p>\n<p><img src=\"http://{H}/p/d1.jpg\"/><img src=\"http://{H}/p/d2.png\"></p>';",
            .folder = "春季 新款-连衣裙",
            .runs = {
               {"all boxes", true, true,
                {"主图/", "主图/0.jpg=/size/52224/a.jpg", "主图/2.png=/size/60000/c.png", "颜色图/", "颜色图/0.jpg=/p/c1.jpg",
                 "颜色图/1.jpg=/p/c2.jpg", "描述/", "描述/0.jpg=/p/d1.jpg", "描述/1.png=/p/d2.png", "[源描述].txt"},
                "<p>细节 说明</p>\r\n<p><img src=\"http://{H}/p/d1.jpg\"/><img src=\"http://{H}/p/d2.png\"></p>\r\n"},
               {"no boxes", false, false, {}, {}},
            }};
}

} // namespace marketFixtures
