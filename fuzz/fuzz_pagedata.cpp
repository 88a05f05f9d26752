// What a product page states, read from any page text: the start-tag scanner and the
// JSON-LD reader take it apart, and every address they give is an absolute web one.
#include <QUrl>

#include "FuzzInput.h"
#include "marketplaces/ProductPageData.h"
#include "text/HtmlTags.h"

namespace {

// Markup and JSON from their own pieces, so tags, scripts and nodes meet often.
QString fuzzMarkup(FuzzedDataProvider& data)
{
    static const char* const pieces[] = {
        "<script type=\"application/ld+json\">", "</script>", "<meta property=og:image content='", "'>",
        "<!--", "-->", "<title>", "</title>", "<base href=", "{\"@type\":\"Product\"", "\"ProductGroup\"",
        ",\"image\":", "[", "]", "{", "}", "\"@graph\":", "\"hasVariant\":", "\"@id\":\"#a\"", "\"url\":",
        "\"//h/a.jpg\"", "\"x.png\"", "&amp;", "&#x", ";", "\"", "'", "<", ">", "/", " ", "\n", "data:", "http://",
    };
    QString text;
    const size_t count = data.ConsumeIntegralInRange<size_t>(0, 400);
    for (size_t i = 0; i < count && data.remaining_bytes() > 0; ++i)
        text += data.ConsumeBool() ? QString::fromUtf8(pieces[data.ConsumeIntegralInRange<size_t>(0, std::size(pieces) - 1)])
                                   : fuzzWord(data, 4);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const QString page = data.ConsumeBool() ? fuzzText(data, 16384) : fuzzMarkup(data);
    for (const HtmlTag& tag : htmlTags(page, {QStringLiteral("meta"), QStringLiteral("script")}))
        FUZZ_CHECK(tag.name == QLatin1String("meta") || tag.name == QLatin1String("script"));
    const ProductPageData stated = productPageData(page, QStringLiteral("https://shop.example/item/1.html"));
    for (const QString& address : stated.pictures + stated.variantPictures) {
        const QUrl url(address);
        FUZZ_CHECK((url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && !url.host().isEmpty());
    }
    return 0;
}
