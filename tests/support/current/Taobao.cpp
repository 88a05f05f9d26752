/*
 * Describes a taobao page that has no product data until its script runs. That is why needsBrowser
 * is set.
 */
#include "CurrentProducts.h"

namespace currentProducts {

CurrentProduct Taobao()
{
    // The script fetches the JSON below, then builds the JSON-LD node and an img for every main
    // and detail picture. All of them are protocol-relative addresses. The title "连衣裙 2024/夏" is
    // expected as the folder "连衣裙 2024-夏", so the slash becomes a hyphen. The description's "\n"
    // appears as "\r\n" in the expected text, which also ends with a "\r\n". The details keep
    // their own endings, .jpg and .png.
    return {.market = "taobao",
            .style = "built by script from a JSON request",
            .page = R"~(<!DOCTYPE html><html><head><meta charset="utf-8"><title>淘宝网 - 淘！我喜欢</title></head>
<body><div id="app"></div>
<script>
fetch('/api/taobao/item.json').then(function (r) { return r.json(); }).then(function (item) {
  var ld = document.createElement('script');
  ld.type = 'application/ld+json';
  ld.text = JSON.stringify({'@context': 'https://schema.org', '@type': 'Product', name: item.title,
                            description: item.desc, image: item.images});
  document.head.appendChild(ld);
  var app = document.getElementById('app');
  item.images.concat(item.details).forEach(function (src) {
    var img = document.createElement('img');
    img.src = src;
    app.appendChild(img);
  });
});
</script></body></html>)~",
            .served = {{"/api/taobao/item.json",
                        R"~({"title": "连衣裙 2024/夏", "desc": "雪纺面料\n两色可选",
 "images": ["//{H}/size/60000/tb1.jpg", "//{H}/size/60000/tb2.jpg", "//{H}/size/30000/tb3.jpg"],
 "details": ["//{H}/p/tbd1.jpg", "//{H}/p/tbd2.png"]})~"}},
            .needsBrowser = true,
            .folder = "连衣裙 2024-夏",
            // The third main picture is below Taobao's size threshold.
            .files = {"主图/", "主图/0.jpg=/size/60000/tb1.jpg", "主图/1.jpg=/size/60000/tb2.jpg", "颜色图/", "描述/",
                      "描述/0.jpg=/p/tbd1.jpg", "描述/1.png=/p/tbd2.png", "[源描述].txt"},
            .txt = "雪纺面料\r\n两色可选\r\n"};
}

} // namespace currentProducts
