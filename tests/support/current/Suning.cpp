#include "CurrentProducts.h"

namespace currentProducts {

CurrentProduct Suning()
{
    // The shop's rules have no description stage: no browser, whatever the box says.
    return {.market = "suning",
            .style = "og:image only",
            .page = R"~(<!DOCTYPE html><html><head><meta charset="utf-8"><title>【苏宁易购】冰箱</title>
<meta property="og:title" content="对开门 冰箱 &amp; 保鲜">
<META content='http://{H}/p/sn1.jpg' PROPERTY='og:image'>
<meta name=og:image content=http://{H}/p/sn2.jpg>
</head><body><img src="http://{H}/p/snd.jpg"></body></html>)~",
            .folder = "对开门 冰箱 & 保鲜",
            .files = {"主图/", "主图/0.jpg=/p/sn1.jpg", "主图/1.jpg=/p/sn2.jpg", "描述/"}};
}

} // namespace currentProducts
