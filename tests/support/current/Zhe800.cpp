/*
 * Describes a zhe800 page whose JSON-LD is wrapped in //<![CDATA[ ... //]]> comment lines around
 * the JSON.
 */
#include "CurrentProducts.h"

namespace currentProducts {

CurrentProduct Zhe800()
{
    // The group's hasVariant entries hold only @id references. The expected colour pictures come
    // from the nodes those ids name, in reference order: #white gives 颜色图/0.jpg and #black gives
    // 颜色图/1.jpg. The group image is the one main picture. The body's PNG is the description
    // picture, and the body's copy of the main picture is not repeated.
    return {.market = "zhe800",
            .style = "a ProductGroup whose variants are references in an @graph, in a CDATA wrapper",
            .page = R"~(<!DOCTYPE html><html><head><meta charset="utf-8"><title>折800</title>
<script type="application/ld+json">//<![CDATA[
{"@context":"https://schema.org","@graph":[
{"@id":"#group","@type":"ProductGroup","name":"休闲 运动鞋","image":"http://{H}/p/z1.jpg","hasVariant":[{"@id":"#white"},{"@id":"#black"}]},
{"@id":"#white","@type":"Product","color":"白","image":"http://{H}/p/z-white.jpg"},
{"@id":"#black","@type":"Product","color":"黑","image":"http://{H}/p/z-black.jpg"}]}
//]]></script></head>
<body><img src="http://{H}/p/z1.jpg"><img src="http://{H}/p/zd1.png"></body></html>)~",
            .folder = "休闲 运动鞋",
            .files = {"主图/", "主图/0.jpg=/p/z1.jpg", "颜色图/", "颜色图/0.jpg=/p/z-white.jpg", "颜色图/1.jpg=/p/z-black.jpg",
                      "描述/", "描述/0.png=/p/zd1.png"}};
}

} // namespace currentProducts
