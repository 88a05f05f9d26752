/*
 * Describes a suning page whose main pictures are given by src2, with no description script.
 */
#include "MarketFixtures.h"

namespace marketFixtures {

FixtureProduct Suning()
{
    // s1's 800x800 src2 is expected once, although it appears twice. The protocol-relative s3 is
    // not expected, and s4 takes index 1. No description files or text are expected.
    return {.market = "suning",
            .page = R"~(<html><head><meta charset="utf-8"><title>苏宁 电视</title></head><body>
<div class="imgzoom-thumb-main"><ul><li><img src="http://{H}/p/s1_60x60.jpg" src2="http://{H}/p/s1_800x800.jpg"></li>
<li><img src2="//{H}/p/s3_800x800.jpg"></li><li><img src2="http://{H}/p/s1_800x800.jpg"></li>
<li><img src2="http://{H}/p/s4_800x800.jpg"></li></ul></div></body></html>)~",
            .folder = "苏宁 电视",
            .runs = {
               {"all boxes", true, true, {"主图/", "主图/0.jpg=/p/s1_800x800.jpg", "主图/1.jpg=/p/s4_800x800.jpg", "描述/"}, {}},
            }};
}

} // namespace marketFixtures
