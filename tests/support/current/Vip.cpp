/*
 * Describes a vip page that arrives empty, with a blank title and an empty root element. Its
 * script is served separately and builds everything from a JSON request, so needsBrowser is set.
 */
#include "CurrentProducts.h"

namespace currentProducts {

CurrentProduct Vip()
{
    // The script sets document.title to brand plus name, but the expected folder is the name
    // alone, "羊毛 大衣". The gallery goes into the JSON-LD node as ImageObjects and becomes the main
    // pictures. Each detail becomes a picture element: a source whose srcset offers -400.jpg at
    // 400w and -800.jpg at 800w, and an img whose src is the -400 file. Only the -800 files are
    // expected, one per detail. The node has no description, so no text file is expected.
    return {.market = "vip",
            .style = "an empty page its own script builds from a JSON request, responsive description pictures",
            .page = R"~(<!DOCTYPE html><html><head><meta charset="utf-8"><title></title></head>
<body><div id="root"></div><script src="/static/vip-app.js"></script></body></html>)~",
            .served = {{"/static/vip-app.js", R"~(
fetch('/api/vip/product.json').then(function (r) { return r.json(); }).then(function (p) {
  document.title = p.brand + ' ' + p.name;
  var ld = document.createElement('script');
  ld.type = 'application/ld+json';
  ld.text = JSON.stringify({'@context': 'https://schema.org', '@type': 'Product', name: p.name,
                            image: p.gallery.map(function (g) { return {'@type': 'ImageObject', url: g}; })});
  document.head.appendChild(ld);
  var root = document.getElementById('root');
  p.gallery.forEach(function (g) { var i = document.createElement('img'); i.src = g; root.appendChild(i); });
  p.details.forEach(function (d) {
    var picture = document.createElement('picture');
    var source = document.createElement('source');
    source.srcset = d + '-400.jpg 400w, ' + d + '-800.jpg 800w';
    picture.appendChild(source);
    var img = document.createElement('img');
    img.src = d + '-400.jpg';
    picture.appendChild(img);
    root.appendChild(picture);
  });
});)~"},
                       {"/api/vip/product.json",
                        R"~({"brand": "唯品会", "name": "羊毛 大衣", "gallery": ["http://{H}/p/vp1.jpg", "http://{H}/p/vp2.jpg"],
 "details": ["http://{H}/p/vpd1", "http://{H}/p/vpd2"]})~"}},
            .needsBrowser = true,
            .folder = "羊毛 大衣",
            .files = {"主图/", "主图/0.jpg=/p/vp1.jpg", "主图/1.jpg=/p/vp2.jpg", "描述/", "描述/0.jpg=/p/vpd1-800.jpg",
                      "描述/1.jpg=/p/vpd2-800.jpg"}};
}

} // namespace currentProducts
