#include "marketplaces/ProductPageData.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <optional>

#include "text/HtmlTags.h"
#include "text/TextRules.h"

namespace {

// The wrappers pages put around a script's JSON so that old browsers skip it.
const std::pair<QStringView, QStringView> kWrappers[] = {
    {u"<!--", u"-->"}, {u"//<![CDATA[", u"//]]>"}, {u"/*<![CDATA[*/", u"/*]]>*/"}, {u"<![CDATA[", u"]]>"},
};

// A JSON-LD script's value, as pages write it: wrapped in a comment or CDATA, or with raw
// line breaks in its strings (which JSON forbids, and Qt's reader forgives as browsers do).
std::optional<QJsonValue> jsonLdValue(const QString& script)
{
    QString json = script.trimmed();
    for (const auto& [open, close] : kWrappers) {
        if (json.startsWith(open)) json = json.sliced(open.size()).trimmed();
        if (json.endsWith(close)) json.chop(close.size());
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// The node's types without their vocabulary: "schema:Product", "https://schema.org/Product"
// and "Product" alike.
QStringList typesOf(const QJsonObject& node)
{
    const QJsonValue type = node.value(QStringLiteral("@type"));
    QStringList names;
    for (const QJsonValue& t : type.isArray() ? type.toArray() : QJsonArray{type}) {
        const QString name = t.toString();
        names << name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u':')) + 1);
    }
    return names;
}

bool isProduct(const QJsonObject& node)
{
    const QStringList types = typesOf(node);
    return types.contains(QStringLiteral("Product")) || types.contains(QStringLiteral("ProductGroup"));
}

// The JSON-LD of a page: its products in page order (not those inside a product, which
// are its variants or offers) and every node named by an "@id", for references.
class JsonLdGraph {
public:
    void add(const QJsonValue& value)
    {
        index(value);
        findProducts(value);
    }
    const QList<QJsonObject>& products() const { return m_products; }

    // A node that only refers to another ({"@id": …}) stands for that one.
    QJsonObject resolved(const QJsonObject& node) const
    {
        const QString id = node.value(QStringLiteral("@id")).toString();
        if (node.size() == 1 && !id.isEmpty()) return m_byId.value(id, node);
        return node;
    }

private:
    void index(const QJsonValue& value)
    {
        if (value.isArray()) {
            for (const QJsonValue& item : value.toArray()) index(item);
        } else if (value.isObject()) {
            const QJsonObject node = value.toObject();
            const QString id = node.value(QStringLiteral("@id")).toString();
            if (!id.isEmpty() && node.size() > 1 && !m_byId.contains(id)) m_byId.insert(id, node);
            for (const QJsonValue& member : node) index(member);
        }
    }

    // "@graph" first: the members of an object come in the order of their keys.
    void findProducts(const QJsonValue& value)
    {
        if (value.isArray()) {
            for (const QJsonValue& item : value.toArray()) findProducts(item);
            return;
        }
        if (!value.isObject()) return;
        const QJsonObject node = value.toObject();
        if (isProduct(node)) {
            m_products << node;
            return;
        }
        findProducts(node.value(QStringLiteral("@graph")));
        for (auto it = node.begin(); it != node.end(); ++it)
            if (it.key() != QLatin1String("@graph")) findProducts(it.value());
    }

    QHash<QString, QJsonObject> m_byId;
    QList<QJsonObject> m_products;
};

// The addresses an "image" names, as written: a text, an ImageObject (url, else
// contentUrl), or a list of either.
QStringList imageTexts(const QJsonValue& image, const JsonLdGraph& graph)
{
    if (image.isString()) return {image.toString()};
    QStringList texts;
    if (image.isArray()) {
        for (const QJsonValue& item : image.toArray()) texts << imageTexts(item, graph);
    } else if (image.isObject()) {
        const QJsonObject object = graph.resolved(image.toObject());
        const QJsonValue url = object.value(QStringLiteral("url"));
        texts << imageTexts(url.isUndefined() ? object.value(QStringLiteral("contentUrl")) : url, graph);
    }
    return texts;
}

// Absolute http(s) addresses of `texts`, against `base`, each once.
QStringList absolute(const QStringList& texts, const QUrl& base)
{
    QStringList addresses;
    for (const QString& text : texts) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty()) continue;
        const QUrl url = base.resolved(QUrl(trimmed));
        if (!url.isValid() || url.host().isEmpty()) continue;
        if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) continue;
        const QString address = url.toString(QUrl::FullyEncoded);
        // What cannot be written back as an address (a host Qt reads but cannot encode) is none.
        if (QUrl(address).host().isEmpty()) continue;
        addresses << address;
    }
    removeDuplicates(addresses);
    return addresses;
}

QString textOf(const QJsonObject& node, const char* key) { return node.value(QLatin1String(key)).toString().trimmed(); }

// The products' pictures and variants' first pictures, as written.
struct ProductPictures {
    QStringList pictures;
    QStringList variants;
};

ProductPictures picturesOf(const QJsonObject& product, const JsonLdGraph& graph)
{
    ProductPictures found;
    found.pictures = imageTexts(product.value(QStringLiteral("image")), graph);
    if (!typesOf(product).contains(QStringLiteral("ProductGroup"))) return found;
    const QJsonValue variants = product.value(QStringLiteral("hasVariant"));
    for (const QJsonValue& variant : variants.isArray() ? variants.toArray() : QJsonArray{variants}) {
        if (!variant.isObject()) continue;
        const QStringList images = imageTexts(graph.resolved(variant.toObject()).value(QStringLiteral("image")), graph);
        if (!images.isEmpty()) found.variants << images.first();
    }
    return found;
}

// The value of the first <meta> whose property or name is one of `keys`, or of every one.
QStringList metaContents(const QList<HtmlTag>& tags, std::initializer_list<QStringView> keys)
{
    QStringList contents;
    for (const HtmlTag& tag : tags) {
        if (tag.name != QLatin1String("meta")) continue;
        QString key = tag.attribute(u"property").trimmed().toLower();
        if (key.isEmpty()) key = tag.attribute(u"name").trimmed().toLower();
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) contents << tag.attribute(u"content").trimmed();
    }
    return contents;
}

QString firstOf(const QStringList& texts)
{
    for (const QString& text : texts)
        if (!text.isEmpty()) return text;
    return {};
}

} // namespace

ProductPageData productPageData(const QString& html, const QString& pageAddress)
{
    const QList<HtmlTag> tags = htmlTags(html, {QStringLiteral("script"), QStringLiteral("meta"), QStringLiteral("base")});
    QUrl base(pageAddress);
    bool baseSet = false;   // the first <base> with an address counts
    JsonLdGraph graph;
    for (const HtmlTag& tag : tags) {
        const QString href = tag.attribute(u"href").trimmed();
        if (tag.name == QLatin1String("base") && !href.isEmpty() && !baseSet) {
            base = base.resolved(QUrl(href));
            baseSet = true;
        }
        if (tag.name != QLatin1String("script")) continue;
        if (!tag.attribute(u"type").trimmed().toLower().startsWith(QLatin1String("application/ld+json"))) continue;
        if (const std::optional<QJsonValue> value = jsonLdValue(tag.text)) graph.add(*value);
    }

    ProductPageData data;
    std::optional<QJsonObject> product;
    ProductPictures pictures;
    for (const QJsonObject& candidate : graph.products()) {
        pictures = picturesOf(candidate, graph);
        if (!pictures.pictures.isEmpty() || !pictures.variants.isEmpty()) {
            product = candidate;
            break;
        }
    }
    if (!product && !graph.products().isEmpty()) {
        product = graph.products().first();
        pictures = {};
    }
    if (product) {
        data.name = textOf(*product, "name").simplified();
        data.description = textOf(*product, "description");
    }
    data.pictures = absolute(pictures.pictures, base);
    data.variantPictures = absolute(pictures.variants, base);
    if (data.pictures.isEmpty()) data.pictures = absolute(metaContents(tags, {u"og:image", u"og:image:url"}), base);
    if (data.name.isEmpty()) data.name = firstOf(metaContents(tags, {u"og:title"})).simplified();
    if (data.description.isEmpty()) data.description = firstOf(metaContents(tags, {u"og:description"}));
    if (data.description.isEmpty()) data.description = firstOf(metaContents(tags, {u"description"}));
    return data;
}
