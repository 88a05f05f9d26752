/*
 * Describes a yhd page whose JSON-LD Product has no @context. Its image is a single ImageObject,
 * not a list, and it is the one main picture.
 */
#include "CurrentProducts.h"

namespace currentProducts {

CurrentProduct Yhd()
{
    // The 3000-pixel spacer puts the description images below the first view. One is a
    // class="lazy" image with a data: placeholder and its address in data-original; the other uses
    // loading="lazy" with a real src. Both are expected, and the GIF keeps its .gif ending as
    // 描述/1.gif.
    return {.market = "yhd",
            .style = "one ImageObject, description pictures loaded lazily below the fold",
            .page = R"~(<!DOCTYPE html><html><head><meta charset="utf-8"><title>1号店</title>
<script type="application/ld+json">{"@type":"Product","name":"有机 牛奶","image":{"@type":"ImageObject","url":"http://{H}/p/yh1.jpg"},
"description":"250ml×12"}</script></head>
<body style="margin:0"><img src="http://{H}/p/yh1.jpg"><div style="height:3000px"></div>
<div id="detail"><img class="lazy" src="data:image/gif;base64,R0lGODlhAQABAAAAACw=" data-original="http://{H}/p/yhd1.jpg">
<img loading="lazy" src="http://{H}/p/yhd2.gif"></div></body></html>)~",
            .folder = "有机 牛奶",
            .files = {"主图/", "主图/0.jpg=/p/yh1.jpg", "颜色图/", "描述/", "描述/0.jpg=/p/yhd1.jpg", "描述/1.gif=/p/yhd2.gif",
                      "[源描述].txt"},
            .txt = "250ml×12\r\n"};
}

} // namespace currentProducts
