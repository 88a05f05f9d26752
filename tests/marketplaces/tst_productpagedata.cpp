// What a product page states for search engines, read the ways pages write it: JSON-LD
// as a list, in an @graph, with ImageObjects, a ProductGroup and its variants, then
// Open Graph; broken JSON and other nodes passed over.
#include <QtTest>

#include "marketplaces/ProductPageData.h"

namespace {

// Wraps JSON text in a script element of the JSON-LD type; the text goes in unchanged, so a row
// can hand in broken JSON or JSON inside a comment wrapper.
QString ld(const QString& json) { return "<script type=\"application/ld+json\">" + json + "</script>"; }

} // namespace

// The slots are defined below the class: moc misreads some raw strings inside a class body.
class tst_productpagedata : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
};

// Each row gives a page and the four fields productPageData should return for it; relative
// addresses resolve against the page address that read() passes in.
void tst_productpagedata::read_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QStringList>("variants");
    QTest::addColumn<QString>("description");

    QTest::newRow("a list of texts, relative ones resolved, each once")
        << ld(R"({"@context":"https://schema.org","@type":"Product","name":" Lamp ","description":"Bright",
                  "image":["//cdn.test/a.jpg","/b.jpg","https://cdn.test/a.jpg?x=1","//cdn.test/a.jpg"]})")
        << "Lamp" << QStringList{"https://cdn.test/a.jpg", "https://shop.test/b.jpg", "https://cdn.test/a.jpg?x=1"}
        << QStringList{} << "Bright";
    // The BreadcrumbList's image is not taken: only the node whose type list includes Product
    // gives a name and pictures.
    QTest::newRow("inside @graph, among other nodes")
        << ld(R"({"@context":"https://schema.org","@graph":[{"@type":"BreadcrumbList","image":"https://x.test/no.jpg"},
                  {"@type":["Product","Thing"],"name":"In graph","image":"https://cdn.test/g.jpg"}]})")
        << "In graph" << QStringList{"https://cdn.test/g.jpg"} << QStringList{} << "";
    // An Organization's logo is no picture, and a type written with the schema: prefix still
    // counts as Product.
    QTest::newRow("ImageObjects: url, else contentUrl")
        << ld(R"([{"@type":"Organization","logo":"https://x.test/logo.png"},{"@type":"schema:Product","name":"Objects",
                  "image":[{"@type":"ImageObject","url":"https://cdn.test/1.jpg"},
                           {"@type":"ImageObject","contentUrl":"https://cdn.test/2.png"}]}])")
        << "Objects" << QStringList{"https://cdn.test/1.jpg", "https://cdn.test/2.png"} << QStringList{} << "";
    // Only the group's own image lands in pictures; each variant adds its first picture: red.jpg,
    // then blue.jpg found through the #blue reference to the graph node; the variant without an
    // image adds nothing, and the last variant's red.jpg is not listed twice.
    QTest::newRow("a ProductGroup: its pictures, each variant's first, variants by reference")
        << ld(R"({"@context":"https://schema.org","@graph":[
                  {"@type":"http://schema.org/ProductGroup","name":"Shirt","image":"https://cdn.test/main.jpg",
                   "hasVariant":[{"@type":"Product","image":["https://cdn.test/red.jpg","https://cdn.test/red2.jpg"]},
                                 {"@id":"#blue"},{"@type":"Product","name":"no picture"},
                                 {"@type":"Product","image":"https://cdn.test/red.jpg"}]},
                  {"@id":"#blue","@type":"Product","image":{"@type":"ImageObject","url":"https://cdn.test/blue.jpg"}}]})")
        << "Shirt" << QStringList{"https://cdn.test/main.jpg"}
        << QStringList{"https://cdn.test/red.jpg", "https://cdn.test/blue.jpg"} << "";
    // Under a plain Product, hasVariant yields no variant pictures, and a product without a name
    // leaves the name empty.
    QTest::newRow("a Product's variants are no colours")
        << ld(R"({"@type":"Product","image":"https://cdn.test/p.jpg","hasVariant":[{"@type":"Product","image":"https://cdn.test/v.jpg"}]})")
        << "" << QStringList{"https://cdn.test/p.jpg"} << QStringList{} << "";
    // Attribute names and property values match in any case, quoted either way or not at all;
    // &amp; is decoded in the title and addresses; og:image:width is not a picture; og:description
    // is expected over the plain description meta.
    QTest::newRow("og:image only, in order; og:title; og:description")
        << R"(<meta property="og:title" content="Kettle &amp; lid"><META CONTENT='https://cdn.test/o1.jpg?a=1&amp;b=2' PROPERTY='OG:IMAGE'>
              <meta name=og:image content=/o2.jpg><meta property="og:image:width" content="800">
              <meta name="description" content="meta words"><meta property="og:description" content="og words">)"
        << "Kettle & lid" << QStringList{"https://cdn.test/o1.jpg?a=1&b=2", "https://shop.test/o2.jpg"} << QStringList{}
        << "og words";
    // The JSON-LD product names no picture, so pictures come from og:image while the name still
    // comes from the JSON-LD.
    QTest::newRow("JSON-LD without a picture: og:image, and the product's name")
        << ld(R"({"@type":"Product","name":"Named"})") + R"(<meta property="og:image" content="https://cdn.test/og.jpg">)"
        << "Named" << QStringList{"https://cdn.test/og.jpg"} << QStringList{} << "";
    // The name comes from the same product as the pictures: the first, pictureless product's name
    // is not kept.
    QTest::newRow("the first product that names a picture")
        << ld(R"({"@type":"Product","name":"Empty"})") + ld(R"({"@type":"Product","name":"Full","image":"https://cdn.test/f.jpg"})")
        << "Full" << QStringList{"https://cdn.test/f.jpg"} << QStringList{} << "";
    // The first block has a trailing comma and is passed over whole; in the second, the HTML
    // comment wrapper is forgiven and the raw line break inside the name reads as a space, giving
    // "Two lines".
    QTest::newRow("broken JSON passed over; line breaks in strings, comment wrapper forgiven")
        << ld(R"({"@type":"Product","image":"https://cdn.test/broken.jpg",})")
               + ld("<!--\n{\"@type\":\"Product\",\"name\":\"Two\nlines\",\"image\":\"https://cdn.test/ok.jpg\"}\n-->")
        << "Two lines" << QStringList{"https://cdn.test/ok.jpg"} << QStringList{} << "";
    // The script type is matched regardless of case, and a parameter after the semicolon does not
    // stop it matching.
    QTest::newRow("type with a charset, any case")
        << R"(<SCRIPT TYPE="Application/LD+JSON; charset=utf-8">{"@type":"Product","image":"https://cdn.test/c.jpg"}</SCRIPT>)"
        << "" << QStringList{"https://cdn.test/c.jpg"} << QStringList{} << "";
    // x.jpg resolves against the base href, not the page address; the data:, javascript: and empty
    // entries give no picture.
    QTest::newRow("<base> for relative addresses; data: and javascript: are none")
        << R"(<base href="https://img.test/p/">)"
               + ld(R"~({"@type":"Product","image":["x.jpg","data:image/png;base64,AA==","javascript:void(0)",""]})~")
        << "" << QStringList{"https://img.test/p/x.jpg"} << QStringList{} << "";
    // A space in the host, a bracketed host that is no IP address and an empty host each drop
    // their entry; only ok.test is kept.
    QTest::newRow("hosts that are no hosts")
        << ld(R"({"@type":"Product","image":["http://a b/x.jpg","http://[zz]/x.jpg","http:///x.jpg","http://ok.test/x.jpg"]})")
        << "" << QStringList{"http://ok.test/x.jpg"} << QStringList{} << "";
    // The Product JSON sits in a script without a type and in one of plain application/json, so
    // nothing is read and every field stays empty.
    QTest::newRow("other scripts and other types are no data")
        << R"(<script>var j={"@type":"Product","image":"https://cdn.test/s.jpg"}</script>
              <script type="application/json">{"@type":"Product","image":"https://cdn.test/j.jpg"}</script>)"
        << "" << QStringList{} << QStringList{} << "";
    QTest::newRow("nothing") << "<html><body><div id=\"app\"></div></body></html>" << "" << QStringList{} << QStringList{} << "";
}

// Compares all four fields exactly, so order, duplicates and trimming in the expected lists all
// matter.
void tst_productpagedata::read()
{
    QFETCH(QString, html);
    QFETCH(QString, name);
    QFETCH(QStringList, pictures);
    QFETCH(QStringList, variants);
    QFETCH(QString, description);
    const ProductPageData data = productPageData(html, "https://shop.test/item/1.html");
    QCOMPARE(data.name, name);
    QCOMPARE(data.pictures, pictures);
    QCOMPARE(data.variantPictures, variants);
    QCOMPARE(data.description, description);
}

QTEST_GUILESS_MAIN(tst_productpagedata)
#include "tst_productpagedata.moc"
