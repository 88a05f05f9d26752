/*
 * Data-driven tests for three free functions of PageImages. pictureAddressOf picks the one address
 * a picture element stands for. cssUrls lists the picture addresses in a background-image value,
 * resolved against a base. picturesOfPage merges everything the browser reported into an ordered
 * list without repeats. The helpers in the anonymous namespace build PageImage values whose base
 * is kBase, so each relative address in the tables resolves against the same page. Each _data slot
 * fills rows that its partner slot fetches and compares, and picturesOfPage is run a second time
 * without extra sources to check that only element pictures remain.
 */
#include <QtTest>

#include "webpages/PageImages.h"

// Registering PageImage and its list as metatypes is what lets them be QTest columns and QFETCH
// targets.
Q_DECLARE_METATYPE(PageImage)
Q_DECLARE_METATYPE(QList<PageImage>)

namespace {

// Every relative address in the tables resolves against this page, e.g. "../pic/big.jpg" from
// /item/page.html gives /pic/big.jpg and a bare "l.jpg" gives /item/l.jpg.
const QString kBase = QStringLiteral("http://shop.example.org/item/page.html");
// A data: placeholder, which pictureAddressOf never returns, so lazy attributes or srcset
// candidates take over when src holds it.
const QString kBlank = QStringLiteral("data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

// Builds a picture element from its src, its lazy attribute values in page order and one srcset
// string per source, with kBase as base; current is set to src, as if the browser shows what src
// names.
PageImage img(const QString& src, const QStringList& lazy = {}, const QStringList& srcsets = {})
{
    PageImage image{QString(), src, lazy, srcsets, kBase};
    image.current = src;
    return image;
}

// Sets the natural size the browser measured after loading; a loaded 1x1 src counts as a tracker
// only when no lazy attribute offers another picture.
PageImage loaded(PageImage image, QSize natural)
{
    image.natural = natural;
    return image;
}

// Sets the size written in the markup; 1x1 or 0x0 marks a tracker, while -1 on one side leaves the
// picture alone, per the pictureAddress rows.
PageImage declared(PageImage image, QSize size)
{
    image.declared = size;
    return image;
}

// A place other than a picture element that names a picture, as the browser reports it.
PageImage shown(PictureSource source, const QString& src, const QString& initiator = {})
{
    // Only the first two fields are brace-initialised; base, source and initiator are set one by
    // one so each helper below differs only in its PictureSource.
    PageImage item{QString(), src};
    item.base = kBase;
    item.source = source;
    item.initiator = initiator;
    return item;
}
PageImage background(const QString& value) { return shown(PictureSource::Background, value); }
PageImage link(const QString& href) { return shown(PictureSource::Link, href); }
PageImage metadata(const QString& address) { return shown(PictureSource::Metadata, address); }
// The initiator is the resource-timing word ("img", "css", "fetch" and so on) that picturesOfPage
// uses to decide whether a loaded address is kept.
PageImage loadedBy(const QString& initiator, const QString& address)
{
    return shown(PictureSource::ScriptLoad, address, initiator);
}
PageImage icon(const QString& address) { return shown(PictureSource::Icon, address); }

} // namespace

// Which address a picture element of today's markup stands for.
class TestPageImages : public QObject {
    Q_OBJECT
private slots:
    // QTest calls each _data slot before its partner, which then runs once per row added there.
    void pictureAddress_data();
    void pictureAddress();
    void cssUrls_data();
    void cssUrls();
    void picturesOfPage_data();
    void picturesOfPage();
};

void TestPageImages::pictureAddress_data()
{
    QTest::addColumn<PageImage>("image");
    QTest::addColumn<QString>("address");

    const QString a = QStringLiteral("http://img.example.org/a.jpg");
    QTest::newRow("src") << img(a) << a;
    // A placeholder src falls through to the first lazy attribute, resolved against kBase:
    // "../pic/big.jpg" from /item/ climbs to /pic/big.jpg.
    QTest::newRow("data: placeholder, data-src resolved") << img(kBlank, {"../pic/big.jpg"})
                                                          << "http://shop.example.org/pic/big.jpg";
    QTest::newRow("empty src, lazy attribute") << img(QString(), {"//cdn.example.org/b.jpg"})
                                               << "http://cdn.example.org/b.jpg";
    QTest::newRow("about:blank, lazy attribute") << img("about:blank", {"/c.jpg"}) << "http://shop.example.org/c.jpg";
    // Lazy attributes are tried in order, skipping the placeholder and the blank " ", so /d.jpg
    // wins and /e.jpg is never reached.
    QTest::newRow("first real lazy attribute") << img(kBlank, {kBlank, " ", "/d.jpg", "/e.jpg"})
                                               << "http://shop.example.org/d.jpg";
    // A real src wins; lazy attributes count only when src is a placeholder, empty or about:blank.
    QTest::newRow("lazy attribute only behind a placeholder") << img(a, {"/other.jpg"}) << a;
    // The widest candidate wins whatever its position: 800w beats 400w and 200w, and l.jpg
    // resolves under /item/.
    QTest::newRow("largest width in srcset")
        << img(a, {}, {"s.jpg 200w, l.jpg 800w,m.jpg 400w"}) << "http://shop.example.org/item/l.jpg";
    // A candidate without a descriptor counts as 1x, so three.jpg at 3x beats two.jpg at 2x and
    // one.jpg.
    QTest::newRow("largest density, bare is 1x") << img(a, {}, {"one.jpg, three.jpg 3x, two.jpg 2x"})
                                                 << "http://shop.example.org/item/three.jpg";
    // Commas inside an address do not split it; x.jpg?s=1,2 at 100w beats y.jpg?s=3,4 at 50w.
    QTest::newRow("commas inside an address") << img(a, {}, {"x.jpg?s=1,2 100w, y.jpg?s=3,4 50w"})
                                              << "http://shop.example.org/item/x.jpg?s=1,2";
    // Each string is one source of the picture element; all candidates compete together, so 1200w
    // in the first beats 800w in the second.
    QTest::newRow("picture sources count for their img")
        << img(a, {}, {"/w/a.webp 1200w, /w/b.webp 600w", "/j/a.jpg 800w"}) << "http://shop.example.org/w/a.webp";
    QTest::newRow("srcset behind a placeholder") << img(kBlank, {}, {"/s/a.jpg 1x"}) << "http://shop.example.org/s/a.jpg";
    // A lazy attribute is preferred to srcset even when the srcset names a 2x picture.
    QTest::newRow("lazy attribute before srcset") << img(kBlank, {"/lazy.jpg"}, {"/s/a.jpg 2x"})
                                                  << "http://shop.example.org/lazy.jpg";
    // A placeholder candidate is never chosen, so the real src stays.
    QTest::newRow("placeholder in srcset skipped") << img(a, {}, {kBlank + " 2x"}) << a;

    // Rows from here on expect an empty address: nothing a picture can be fetched from, or a
    // tracker.
    QTest::newRow("data: only") << img(kBlank) << "";
    QTest::newRow("empty") << img(QString()) << "";
    QTest::newRow("about:blank") << img("about:blank") << "";
    QTest::newRow("javascript:") << img("javascript:void(0)") << "";
    QTest::newRow("declared 1x1 tracker") << declared(img("http://t.example.org/p.gif"), {1, 1}) << "";
    QTest::newRow("declared 0x0 tracker") << declared(img("http://t.example.org/p.gif"), {0, 0}) << "";
    QTest::newRow("loaded 1x1 tracker") << loaded(img("http://t.example.org/p.gif"), {1, 1}) << "";
    // Only one side is declared (-1 on the other), so this is not taken as a tracker.
    QTest::newRow("one side declared") << declared(img(a), {1, -1}) << a;
    // The loaded 1x1 is the placeholder's own size; the lazy picture behind it is still returned.
    QTest::newRow("1x1 placeholder loaded, lazy picture kept")
        << loaded(img(kBlank, {"/big.jpg"}), {1, 1}) << "http://shop.example.org/big.jpg";
    QTest::newRow("loaded picture") << loaded(img(a), {800, 600}) << a;
}

void TestPageImages::pictureAddress()
{
    QFETCH(PageImage, image);
    QFETCH(QString, address);
    QCOMPARE(pictureAddressOf(image), address);
}

// The pictures of a background-image value, computed (absolute, quoted) or inline.
void TestPageImages::cssUrls_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("addresses");

    // A computed value comes absolute and quoted; unquoted relative values are trimmed and
    // resolved against kBase.
    QTest::newRow("computed") << R"(url("http://cdn.example.org/a.jpg"))" << QStringList{"http://cdn.example.org/a.jpg"};
    QTest::newRow("unquoted, relative") << "url( ../bg/b.png )" << QStringList{"http://shop.example.org/bg/b.png"};
    // Gradients are skipped and their inner commas do not split layers; URL( is matched in any
    // case.
    QTest::newRow("layers, gradients between") << R"(linear-gradient(rgba(0, 0, 0, 0.5), red), url("/l1.jpg"), )"
                                                  R"(radial-gradient(circle, red, blue), URL('/l2.webp'))"
                                               << QStringList{"http://shop.example.org/l1.jpg", "http://shop.example.org/l2.webp"};
    // Every choice of an image-set is listed in order, not just the densest.
    QTest::newRow("image-set's choices") << R"(-webkit-image-set(url("/1x.jpg") 1x, url("/2x.jpg") 2x))"
                                         << QStringList{"http://shop.example.org/1x.jpg", "http://shop.example.org/2x.jpg"};
    // CSS escapes are undone: \" gives a quote (percent-encoded as %22 in the address), \26 plus
    // the space that ends it gives &, and \) is a literal parenthesis.
    QTest::newRow("escapes") << R"css(url("/a\"b.jpg"), url(/c\26 d.jpg), url('/e\)f.jpg'))css"
                             << QStringList{"http://shop.example.org/a%22b.jpg", "http://shop.example.org/c&d.jpg",
                                            "http://shop.example.org/e)f.jpg"};
    QTest::newRow("parentheses inside quotes") << R"(url("/p(1).jpg"))" << QStringList{"http://shop.example.org/p(1).jpg"};
    // data: and empty url() values are left out while later layers still count.
    QTest::newRow("data: and empty left out") << R"(url("data:image/png;base64,iVBOR"), url(""), url(/k.png))"
                                              << QStringList{"http://shop.example.org/k.png"};
    QTest::newRow("none") << "none" << QStringList{};
    QTest::newRow("gradient alone") << "linear-gradient(to right, #fff, #000)" << QStringList{};
    // url( counts only as a whole function name, not as the tail of a longer one.
    QTest::newRow("a name ending in url( is no url") << "myurl(/x.jpg)" << QStringList{};
}

void TestPageImages::cssUrls()
{
    QFETCH(QString, value);
    QFETCH(QStringList, addresses);
    // The global scope operator calls the library function rather than this slot of the same name.
    QCOMPARE(::cssUrls(value, kBase), addresses);
}

// What ②解析 measures from what the browser found: the elements' pictures as always,
// then with more sources the others, in page order, each once, none an element names.
void TestPageImages::picturesOfPage_data()
{
    QTest::addColumn<QList<PageImage>>("found");
    // Each expected entry is the source's word, a space, then the address, with " (by its answer)"
    // appended when the picture is typed by the answer.
    QTest::addColumn<QStringList>("pictures");   // the source's JSON word, then the address

    const QString a = QStringLiteral("http://img.example.org/a.jpg");
    const QString big = QStringLiteral("http://img.example.org/big.jpg");
    const QString page = QStringLiteral("http://shop.example.org/");

    // Element pictures come first in page order, then every other source in page order with its
    // background layers expanded, and resource-timing loads last even though this one is reported
    // first.
    QTest::newRow("elements first, then page order, resource timing last")
        << QList<PageImage>{loadedBy("img", page + "loaded.jpg"), background(R"(url("/bg1.jpg"), url("/bg2.png"))"),
                            img(a), link(big), metadata("/og.jpg"), img(page + "b.jpg")}
        << QStringList{"img " + a, "img " + page + "b.jpg", "background " + page + "bg1.jpg",
                       "background " + page + "bg2.png", "link " + big, "metadata " + page + "og.jpg",
                       "script " + page + "loaded.jpg"};

    // Any address a picture element names is its picture, whichever it shows; a
    // tracker's is never revived by the request it made.
    PageImage lazy = img(kBlank, {"/lazy.jpg"}, {"/w/small.jpg 200w, /w/large.jpg 800w"});
    // The browser shows the small srcset candidate, but the element's address is still the lazy
    // attribute; every address it names (lazy, small, large) and the tracker's are kept out of the
    // other sources.
    lazy.current = page + "w/small.jpg";
    QTest::newRow("nothing an element names")
        << QList<PageImage>{lazy, declared(img(page + "t/p.gif"), {1, 1}), link(page + "lazy.jpg"),
                            background("url(/w/large.jpg)"), loadedBy("img", page + "w/small.jpg"),
                            loadedBy("img", page + "t/p.gif")}
        << QStringList{"img " + page + "lazy.jpg"};
    // One address reported by four sources is listed once, under the source that reported it
    // first.
    QTest::newRow("each once, at its first place")
        << QList<PageImage>{metadata(big), background("url(" + big + ")"), link(big), loadedBy("css", big)}
        << QStringList{"metadata " + big};

    // Only P.JPEG and the imageView2 address are kept; a page, a query-only address, javascript:,
    // mailto: and a path ending in a slash are dropped.
    QTest::newRow("links to pictures only")
        << QList<PageImage>{link(page + "item/2.html"), link(page + "P.JPEG"), link(page + "pic?id=3"),
                            link("http://i.example.org/p/77?imageView2/2/w/800"), link("javascript:void(0)"),
                            link("mailto:shop@example.org"), link(page + "dir.jpg/")}
        << QStringList{"link " + page + "P.JPEG", "link http://i.example.org/p/77?imageView2/2/w/800"};
    // Loads initiated by img, css, fetch and xmlhttprequest are kept, except the font and
    // stylesheet; script, link and other initiators are dropped, and the JSON answer is marked as
    // typed by its answer.
    QTest::newRow("what the page loaded, by initiator")
        << QList<PageImage>{loadedBy("img", page + "beacon"), loadedBy("css", page + "f.woff2"),
                            loadedBy("css", page + "more.css"), loadedBy("css", page + "sprite.png"),
                            loadedBy("fetch", page + "api/list.json"), loadedBy("fetch", page + "canvas.jpg"),
                            loadedBy("xmlhttprequest", page + "x.webp"), loadedBy("script", page + "app.jpg"),
                            loadedBy("link", page + "preload.jpg"), loadedBy("other", page + "o.jpg")}
        << QStringList{"script " + page + "beacon", "script " + page + "sprite.png",
                       "script " + page + "api/list.json (by its answer)", "script " + page + "canvas.jpg",
                       "script " + page + "x.webp"};
    // An icon's address is excluded from every source, even when reached through a relative path
    // that resolves to the same address.
    QTest::newRow("never the page's icons")
        << QList<PageImage>{icon(page + "favicon.ico"), icon("/icons/touch.png"), loadedBy("img", page + "favicon.ico"),
                            link(page + "icons/touch.png"), metadata(page + "og.png")}
        << QStringList{"metadata " + page + "og.png"};
    // blob:, data:, empty and ftp: addresses are never listed from any source.
    QTest::newRow("web addresses only")
        << QList<PageImage>{background(R"(url("blob:http://shop.example.org/5f2c"))"), metadata(kBlank), metadata(""),
                            loadedBy("img", "blob:http://shop.example.org/77"), metadata("ftp://files.example.org/a.jpg")}
        << QStringList{};
}

void TestPageImages::picturesOfPage()
{
    QFETCH(QList<PageImage>, found);
    QFETCH(QStringList, pictures);
    QStringList listed;
    // true turns on the extra sources; each result is rendered in the same form as the expected
    // strings.
    for (const FoundPicture& picture : ::picturesOfPage(found, true, OriginalRules::standard()))
        listed << sourceWords(picture.source).word + QLatin1Char(' ') + picture.address
                      + (picture.typedByAnswer ? QStringLiteral(" (by its answer)") : QString());
    QCOMPARE(listed, pictures);

    // Without more sources, the picture elements' alone, as they always were.
    QStringList elements;
    // With extra sources off, every result must come from a picture element.
    for (const FoundPicture& picture : ::picturesOfPage(found, false, OriginalRules::standard())) {
        QCOMPARE(picture.source, PictureSource::Element);
        elements << picture.address;
    }
    QStringList expected;
    // The expected elements are the "img " rows with their four-character prefix cut off, in the
    // same order.
    for (const QString& picture : pictures)
        if (picture.startsWith(QStringLiteral("img "))) expected << picture.mid(4);
    QCOMPARE(elements, expected);
}

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestPageImages)
#include "tst_pageimages.moc"
