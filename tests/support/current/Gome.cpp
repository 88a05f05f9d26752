/*
 * Describes a gome page whose JSON-LD array also holds an Organization node. That node's logo is
 * not among the expected files; only the Product's image is a main picture.
 */
#include "CurrentProducts.h"

namespace currentProducts {

CurrentProduct Gome()
{
    // The description pictures exist only after a scroll event arrives within 20 pixels of the
    // page's bottom. The 3000-pixel spacer makes sure the first view is not already there.
    // window.described makes the JSON request run once, and the two addresses it returns become
    // 描述/0.jpg and 描述/1.jpg.
    return {.market = "gome",
            .style = "JSON-LD beside other nodes, description pictures a script adds after a scroll",
            .page = R"~(<!DOCTYPE html><html><head><meta charset="utf-8"><title>国美</title>
<script type="application/ld+json">[{"@context":"https://schema.org","@type":"Organization","name":"国美","logo":"http://{H}/p/gome-logo.png"},
{"@context":"https://schema.org","@type":"Product","name":"空气 净化器","image":"http://{H}/p/gm1.jpg","description":"除甲醛 除菌"}]</script>
</head><body style="margin:0"><img src="http://{H}/p/gm1.jpg"><div style="height:3000px"></div><div id="desc"></div>
<script>
window.addEventListener('scroll', function () {
  if (window.described || window.scrollY + window.innerHeight < document.body.scrollHeight - 20) return;
  window.described = true;
  fetch('/api/gome/desc.json').then(function (r) { return r.json(); }).then(function (list) {
    list.forEach(function (src) {
      var img = document.createElement('img');
      img.src = src;
      document.getElementById('desc').appendChild(img);
    });
  });
});
</script></body></html>)~",
            .served = {{"/api/gome/desc.json", R"~(["http://{H}/p/gmd1.jpg", "http://{H}/p/gmd2.jpg"])~"}},
            .folder = "空气 净化器",
            .files = {"主图/", "主图/0.jpg=/p/gm1.jpg", "颜色图/", "描述/", "描述/0.jpg=/p/gmd1.jpg", "描述/1.jpg=/p/gmd2.jpg",
                      "[源描述].txt"},
            .txt = "除甲醛 除菌\r\n"};
}

} // namespace currentProducts
