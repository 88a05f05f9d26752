/*
 * Describes a dangdang page with a ProductGroup. The group's own image is the only main picture,
 * and each variant's image goes to 颜色图. The blue variant lists two images, but only its first,
 * dd-blue.jpg, is expected. Body images that repeat a main or colour picture are not expected
 * again under 描述. The group has no description, so no [源描述].txt is expected.
 */
#include "CurrentProducts.h"

namespace currentProducts {

CurrentProduct Dangdang()
{
    return {.market = "dangdang",
            .style = "a ProductGroup with variants",
            .page = R"~(<!DOCTYPE html><html><head><meta charset="utf-8"><title>当当</title>
<script type="application/ld+json">[{"@context":"https://schema.org","@type":"ProductGroup","name":"儿童 绘本 套装",
"productGroupID":"dd-1","image":["http://{H}/p/dd1.jpg"],"variesBy":["https://schema.org/color"],
"hasVariant":[{"@type":"Product","name":"红","color":"红","image":"http://{H}/p/dd-red.jpg"},
{"@type":"Product","name":"蓝","color":"蓝","image":["http://{H}/p/dd-blue.jpg","http://{H}/p/dd-blue2.jpg"]}]}]</script></head>
<body><img src="http://{H}/p/dd1.jpg"><img src="http://{H}/p/dd-red.jpg"><img src="http://{H}/p/ddd1.jpg"></body></html>)~",
            .folder = "儿童 绘本 套装",
            .files = {"主图/", "主图/0.jpg=/p/dd1.jpg", "颜色图/", "颜色图/0.jpg=/p/dd-red.jpg", "颜色图/1.jpg=/p/dd-blue.jpg",
                      "描述/", "描述/0.jpg=/p/ddd1.jpg"}};
}

} // namespace currentProducts
