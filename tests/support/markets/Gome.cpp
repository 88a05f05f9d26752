/*
 * Describes a gome page whose description address is descUrl inside a script object. The other
 * address next to it in the same object is not the one served.
 */
#include "MarketFixtures.h"

namespace marketFixtures {

FixtureProduct Gome()
{
    // Main pictures come from bigsrc, including the second image that has no src, and not from the
    // 60-pixel src. For colours only c1_800 is expected, not c1_60. grey.gif is absent from the
    // description files, so gd2.png is numbered 1. The description has no text expectation.
    return {.market = "gome",
            .page = R"~(<html><head><meta charset="utf-8"><title>国美 冰箱</title></head><body>
<div class="pic-small j-gRbox j-pichover clearfix"><ul><li><img src="http://{H}/p/g1_60.jpg" bigsrc="http://{H}/p/g1_800.jpg"></li>
<li><img bigsrc="http://{H}/p/g2_800.jpg"></li></ul></div>
<div class="prdcol prd-img-item"><a><img src="http://{H}/p/c1_60.jpg"><img src="http://{H}/p/c1_800.jpg"></a></li>
<script>var prdInfo={descUrl:"http://{H}/html/gome.html",other:"http://{H}/html/other.html"};</script></body></html>)~",
            .descPath = "/html/gome.html",
            .desc = "<p><img src='http://{H}/p/gd1.jpg'><img src='http://{H}/p/grey.gif'><img src='http://{H}/p/gd2.png'>说明</p>",
            .folder = "国美 冰箱",
            .runs = {
               {"all boxes", true, true,
                {"主图/", "主图/0.jpg=/p/g1_800.jpg", "主图/1.jpg=/p/g2_800.jpg", "颜色图/", "颜色图/0.jpg=/p/c1_800.jpg",
                 "描述/", "描述/0.jpg=/p/gd1.jpg", "描述/1.png=/p/gd2.png"}, {}},
            }};
}

} // namespace marketFixtures
