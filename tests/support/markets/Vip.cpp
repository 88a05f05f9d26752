/*
 * Returns the Vip fixture: a UTF-8 page with a main-image slider and a description box, and one
 * run over both. Only v1.jpg and v3.gif are expected as main images, numbered 0 and 1 with no gap.
 * The description keeps both copies of w1.jpg, and w2 keeps its .png extension even under the
 * /jpg/ folder.
 */
#include "MarketFixtures.h"

namespace marketFixtures {

FixtureProduct Vip()
{
    return {.market = "vip",
            .page = R"~(<html><head><meta charset="utf-8"><title>唯品会 鞋</title></head><body>
<div class="pic-sliderwrap"><img src="http://{H}/p/v1_1.jpg"><img src="https://{H}/p/v2.jpg"><img src="http://{H}/p/v1.jpg">
<img src="http://{H}/p/v3.gif"></div><div class="pic-slider"></div>
<div class="dc-img"><img src="http://{H}/p/w1.jpg"><img src="http://{H}/p/w1.jpg"><img src="http://{H}/jpg/w2.png"></div>
<div class="FW-recomBox J-data-module clearfix"></div></body></html>)~",
            .folder = "唯品会 鞋",
            .runs = {
               {"all boxes", true, true,
                {"主图/", "主图/0.jpg=/p/v1.jpg", "主图/1.gif=/p/v3.gif", "描述/", "描述/0.jpg=/p/w1.jpg",
                 "描述/1.jpg=/p/w1.jpg", "描述/2.png=/jpg/w2.png"}, {}},
            }};
}

} // namespace marketFixtures
