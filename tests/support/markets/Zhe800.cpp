/*
 * Returns the Zhe800 fixture with one run over all three boxes. The expected names drop the
 * '.400x' and '.58x58' size parts, so z1, seen twice, is saved once, and the colour swatches lose
 * '.33x33'. In the description a '?fmt=jpg' query does not set the extension: i2.png is saved as
 * .png and i3.webp is not expected.
 */
#include "MarketFixtures.h"

namespace marketFixtures {

FixtureProduct Zhe800()
{
    return {.market = "zhe800",
            .page = R"~(<html><head><meta charset="utf-8"><title>折800 T恤</title></head><body>
<figure style="height: 400px;"><img src="http://{H}/p/z1.400x.jpg"></figure><ul><li><img src="http://{H}/p/z1.58x58.jpg"></li>
<li><img src="http://{H}/p/z2.400x.jpg"></li></ul>
<dl class="color clear"><dd><img src="http://{H}/p/k1.33x33.jpg" alt="红"><img src="http://{H}/p/k2.jpg" alt="蓝"></dd></ul>
<div class="info clear js_detail_div"><img src="http://{H}/p/i1.jpg"><img src="http://{H}/p/i2.png?fmt=jpg">
<img src="http://{H}/p/i3.webp?fmt=jpg"></div><div class="shouhoubaoz red_tit"></div></body></html>)~",
            .folder = "折800 T恤",
            .runs = {
               {"all boxes", true, true,
                {"主图/", "主图/0.jpg=/p/z1.jpg", "主图/1.jpg=/p/z2.jpg", "颜色图/", "颜色图/0.jpg=/p/k1.jpg",
                 "颜色图/1.jpg=/p/k2.jpg", "描述/", "描述/0.jpg=/p/i1.jpg", "描述/1.png=/p/i2.png"}, {}},
            }};
}

} // namespace marketFixtures
