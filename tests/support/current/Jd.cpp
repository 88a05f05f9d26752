/*
 * Describes a jd page whose Product node is the third entry of an @graph, after a WebSite and a
 * BreadcrumbList node. Both of its images are main pictures, and the second keeps its .png ending.
 * The description image's src is the 400w file, but the expected file is the 1200w entry of its
 * srcset. So the widest candidate is expected over the src.
 */
#include "CurrentProducts.h"

namespace currentProducts {

CurrentProduct Jd()
{
    return {.market = "jd",
            .style = "JSON-LD in an @graph, a responsive description picture",
            .page = R"~(<!DOCTYPE html><html><head><meta charset="utf-8"><title>京东(JD.COM)</title>
<script type="application/ld+json">{"@context":"https://schema.org","@graph":[{"@type":"WebSite","name":"京东","url":"http://{H}/"},
{"@type":"BreadcrumbList","itemListElement":[{"@type":"ListItem","position":1,"name":"数码"}]},
{"@type":"Product","name":"蓝牙 耳机","sku":"100012","image":["http://{H}/p/jd1.jpg","http://{H}/p/jd2.png"]}]}</script>
</head><body><img src="http://{H}/p/jd1.jpg"><p>商品介绍</p>
<img src="http://{H}/p/jdd1-400.jpg" srcset="http://{H}/p/jdd1-400.jpg 400w, http://{H}/p/jdd1-1200.jpg 1200w" sizes="100vw">
</body></html>)~",
            .folder = "蓝牙 耳机",
            .files = {"主图/", "主图/0.jpg=/p/jd1.jpg", "主图/1.png=/p/jd2.png", "描述/", "描述/0.jpg=/p/jdd1-1200.jpg"}};
}

} // namespace currentProducts
