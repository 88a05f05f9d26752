/*
 * Returns the Yhd fixture, with one address counted as unfetchable, and two runs. In the main box,
 * y1_50x50.jpg is listed twice but appears once, yet y2_50x50.jpg and y2.jpg both appear as y2.jpg
 * at numbers 1 and 2. y3.bmp leaves number 3 unused and y4 keeps number 4. With the main box
 * unchecked, only the description folder is expected.
 */
#include "MarketFixtures.h"

namespace marketFixtures {

FixtureProduct Yhd()
{
    return {.market = "yhd",
            .page = R"~(<html><head><meta charset="utf-8"><title>1号店 牛奶</title></head><body>
<div class="mBox clearfix"><img src="http://{H}/p/y1_50x50.jpg"><img src="http://{H}/p/y1_50x50.jpg">
<img src="http://{H}/p/y2_50x50.jpg"><img src="http://{H}/p/y2.jpg"><img src="http://{H}/p/y3.bmp"><img src="http://{H}/p/y4_50x50.jpg"></div>
<div class="desbox"><img src="http://{H}/p/yd1.jpg"><img src="http://{H}/p/yd2.webp"><img src="//{H}/p/yd3.gif">
<img src="http://{H}/p/yd4.png"></div><div id="rightProdDescNavDiv"></div></body></html>)~",
            .unfetchable = 1,
            .folder = "1号店 牛奶",
            .runs = {
               {"all boxes", true, true,
                {"主图/", "主图/0.jpg=/p/y1.jpg", "主图/1.jpg=/p/y2.jpg", "主图/2.jpg=/p/y2.jpg", "主图/4.jpg=/p/y4.jpg",
                 "颜色图/", "描述/", "描述/0.jpg=/p/yd1.jpg", "描述/2.png=/p/yd4.png"}, {}},
               {"main unchecked", false, true, {"描述/", "描述/0.jpg=/p/yd1.jpg", "描述/2.png=/p/yd4.png"}, {}},
            }};
}

} // namespace marketFixtures
