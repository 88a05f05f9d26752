/*
 * Describes a tmall page whose description images carry a one-pixel data: GIF in src. The real
 * address sits in data-src on the first image and in data-ks-lazyload on the second, with the
 * attributes in a different order on each.
 */
#include "CurrentProducts.h"

namespace currentProducts {

CurrentProduct Tmall()
{
    // The expected description files are the data-src and data-ks-lazyload addresses, numbered in
    // page order. The gallery images repeat the JSON-LD pictures and are expected only once, under
    // 主图. The JSON-LD description "护眼 LED" becomes [源描述].txt.
    return {.market = "tmall",
            .style = "JSON-LD list, lazy description pictures",
            .page = R"~(<!DOCTYPE html><html><head><meta charset="utf-8"><title>天猫 Tmall.com</title>
<script type="application/ld+json">{"@context":"https://schema.org","@type":"Product","name":"智能 台灯","description":"护眼 LED",
"image":["http://{H}/p/tm1.jpg","http://{H}/p/tm2.jpg"]}</script></head>
<body><div class="gallery"><img src="http://{H}/p/tm1.jpg"><img src="http://{H}/p/tm2.jpg"></div>
<div class="desc"><img src="data:image/gif;base64,R0lGODlhAQABAAAAACw=" data-src="http://{H}/p/tmd1.jpg">
<img data-ks-lazyload="http://{H}/p/tmd2.jpg" src="data:image/gif;base64,R0lGODlhAQABAAAAACw="></div></body></html>)~",
            .folder = "智能 台灯",
            .files = {"主图/", "主图/0.jpg=/p/tm1.jpg", "主图/1.jpg=/p/tm2.jpg", "颜色图/", "描述/", "描述/0.jpg=/p/tmd1.jpg",
                      "描述/1.jpg=/p/tmd2.jpg", "[源描述].txt"},
            .txt = "护眼 LED\r\n"};
}

} // namespace currentProducts
