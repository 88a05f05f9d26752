/*
 * Describes a dangdang page whose main, colour and description pictures sit in fixed page regions.
 * There is one run with every box on.
 */
#include "MarketFixtures.h"

namespace marketFixtures {

FixtureProduct Dangdang()
{
    // The first main picture is expected at its data-imghref address, d1_u_4. d3_w_4 is expected
    // as d3_u_4, while d2_x_4 is not expected. Among the colour images only k1_u_4 is expected. In
    // the description x1_b is expected twice, at 0 and 1, and x2_u_4 not at all. No text is
    // expected.
    return {.market = "dangdang",
            .page = R"~(<html><head><meta charset="utf-8"><title>当当 图书</title></head><body>
<ul class="pic_list clearfix" id="main-img-slider"><li><a data-imghref="http://{H}/p/d1_u_4.jpg"><img src="http://{H}/p/d1_w_4.jpg"></a></li>
<li><img src="http://{H}/p/d2_x_4.jpg"></li><li><img src="http://{H}/p/d3_w_4.jpg"></li></ul>
<ul class="color"><li><img src="http://{H}/p/k1_b.jpg"></li><li><img src="http://{H}/p/k1_u_4.jpg"></li></ul>
<div class="pro_content" id="detail"><img src="http://{H}/p/x1_b.jpg"><img src="http://{H}/p/x2_u_4.jpg"><img src="http://{H}/p/x1_b.jpg"></div>
<div id="comment_all"></div></body></html>)~",
            .folder = "当当 图书",
            .runs = {
               {"all boxes", true, true,
                {"主图/", "主图/0.jpg=/p/d1_u_4.jpg", "主图/1.jpg=/p/d3_u_4.jpg", "颜色图/", "颜色图/0.jpg=/p/k1_u_4.jpg",
                 "描述/", "描述/0.jpg=/p/x1_b.jpg", "描述/1.jpg=/p/x1_b.jpg"}, {}},
            }};
}

} // namespace marketFixtures
