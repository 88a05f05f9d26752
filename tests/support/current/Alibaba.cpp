/*
 * Describes a 1688 page whose JSON-LD lists its pictures as ImageObjects. The picture address sits
 * under url in one node and under contentUrl in the other, and both are expected as main pictures.
 * Of the two body images, only the one not already a main picture is expected under 描述. The
 * product description becomes [源描述].txt.
 */
#include "CurrentProducts.h"

namespace currentProducts {

CurrentProduct Alibaba()
{
    return {.market = "1688",
            .style = "JSON-LD ImageObjects",
            .page = R"~(<!DOCTYPE html><html><head><meta charset="utf-8"><title>阿里巴巴</title>
<script type="application/ld+json">{"@context":"http://schema.org/","@type":"Product","name":"批发 收纳盒",
"image":[{"@type":"ImageObject","url":"http://{H}/p/al1.jpg"},{"@type":"ImageObject","contentUrl":"http://{H}/p/al2.jpg","width":"800"}],
"description":"PP 材质"}</script></head>
<body><img src="http://{H}/p/al1.jpg"><img src="http://{H}/p/ald1.jpg"></body></html>)~",
            .folder = "批发 收纳盒",
            .files = {"主图/", "主图/0.jpg=/p/al1.jpg", "主图/1.jpg=/p/al2.jpg", "描述/", "描述/0.jpg=/p/ald1.jpg", "[源描述].txt"},
            .txt = "PP 材质\r\n"};
}

} // namespace currentProducts
