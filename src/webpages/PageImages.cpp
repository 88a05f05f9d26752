/*
 * Works out which picture address each image element of a page shows and, when asked, which other
 * addresses the page used may also be pictures. pictureAddressOf tries a lazy attribute where src
 * is a placeholder, then the largest srcset candidate, then src, and returns nothing for a
 * one-pixel tracker. picturesOfPage lists the elements first; with more sources it then adds
 * backgrounds, links and metadata, then script loads, keeping an address only once and never one
 * an element or icon already named. The helpers in the anonymous namespaces parse srcset text, CSS
 * url() values and file extensions.
 */
#include "webpages/PageImages.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QUrl>

namespace {

struct Candidate {
    QString address;
    double width = 0;     // its "w"; 0 without one
    double density = 1;   // its "x"
};

// Only these five ASCII characters split srcset text; any other character, a non-breaking space
// for one, stays part of an address.
bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// The candidates of one srcset text, as the HTML standard reads them: an address up to
// white space (trailing commas cut off), then descriptors up to the next comma outside
// parentheses.
QList<Candidate> candidatesOf(const QString& srcset)
{
    QList<Candidate> candidates;
    qsizetype i = 0;
    const qsizetype n = srcset.size();
    while (true) {
        while (i < n && (isSpace(srcset.at(i)) || srcset.at(i) == u',')) ++i;
        if (i >= n) break;
        const qsizetype start = i;
        while (i < n && !isSpace(srcset.at(i))) ++i;
        Candidate candidate;
        candidate.address = srcset.mid(start, i - start);
        QString descriptors;
        // An address ending in commas has no descriptors: "a.jpg, b.jpg 2x" gives a.jpg at density
        // 1, then b.jpg at density 2.
        if (candidate.address.endsWith(u',')) {
            while (candidate.address.endsWith(u',')) candidate.address.chop(1);
        } else {
            int depth = 0;
            for (; i < n && (depth > 0 || srcset.at(i) != u','); ++i) {
                if (srcset.at(i) == u'(') ++depth;
                else if (srcset.at(i) == u')' && depth > 0) --depth;
                descriptors += srcset.at(i);
            }
        }
        for (const QString& token : descriptors.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            // The last character of each token is its unit: "800w" sets width 800, while a token
            // with another unit, such as "h", or a value that is no number or not above zero, is
            // ignored.
            const double value = token.chopped(1).toDouble(&ok);
            if (!ok || value <= 0) continue;
            if (token.endsWith(u'w')) candidate.width = value;
            else if (token.endsWith(u'x')) candidate.density = value;
        }
        if (!candidate.address.isEmpty()) candidates << candidate;
    }
    return candidates;
}

QString resolved(const QString& base, const QString& address)
{
    if (base.isEmpty()) return address;
    return QUrl(base).resolved(QUrl(address)).toString(QUrl::FullyEncoded);
}

// Both sides must be at most one, so 1x1 and 0x1 count, but 1x2 does not.
bool atMostOnePixel(QSize size) { return size.width() <= 1 && size.height() <= 1; }

bool isWebAddress(const QString& address)
{
    const QString scheme = QUrl(address).scheme();
    return scheme == u"http" || scheme == u"https";
}

// The extension of the address's last path segment, in lower case; empty without one.
QString extensionOf(const QString& address)
{
    const QString path = QUrl(address).path();
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// A style sheet asks for its fonts and imported sheets as it asks for its pictures.
bool isFontOrStyleSheet(const QString& address)
{
    static const QStringList extensions = QStringLiteral("css woff woff2 ttf otf eot").split(u' ');
    return extensions.contains(extensionOf(address));
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The text of a CSS string or url() without its escapes: a backslash before a character
// stands for it, before up to six hex digits (and one white space) for that code point.
QString unescapedCss(const QString& text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as written.
        if (text.at(i) != u'\\' || i + 1 == text.size()) {
            plain += text.at(i);
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && end - i <= 6 && isHexDigit(text.at(end))) ++end;
        // With no hex digit after it, the backslash yields the next character itself, e.g. "\("
        // gives "(".
        if (end == i + 1) {
            plain += text.at(++i);
            continue;
        }
        const char32_t code = text.mid(i + 1, end - i - 1).toUInt(nullptr, 16);
        plain += code == 0 || code > 0x10FFFF ? QString(QChar::ReplacementCharacter) : QString::fromUcs4(&code, 1);
        // In "\41 b" the code 0x41 becomes "A" and the single space after the digits is consumed,
        // giving "Ab"; code 0 or a code above 0x10FFFF becomes U+FFFD.
        i = end < text.size() && isSpace(text.at(end)) ? end : end - 1;
    }
    return plain;
}

} // namespace

const QStringList& lazyAttributes()
{
    static const QStringList names = {
        QStringLiteral("data-src"), QStringLiteral("data-original"), QStringLiteral("data-lazy-src"),
        QStringLiteral("data-ks-lazyload"), QStringLiteral("data-lazyload"),
    };
    return names;
}

bool isPlaceholder(const QString& address)
{
    // Case is ignored, so "  DATA:image/gif…" is a placeholder, as is text that is only white
    // space.
    const QString text = address.trimmed();
    for (const char* scheme : {"data:", "about:", "javascript:"})
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) return true;
    return text.isEmpty();
}

QString largestSrcsetCandidate(const QStringList& srcsets)
{
    // best points into all, which is not changed after it is filled, so the pointer stays valid.
    const Candidate* best = nullptr;
    QList<Candidate> all;
    for (const QString& srcset : srcsets) all << candidatesOf(srcset);
    for (const Candidate& candidate : all) {
        if (isPlaceholder(candidate.address)) continue;
        // Width decides first, then density, so "800w" beats any candidate without a width; on a
        // full tie the earlier candidate is kept.
        if (!best || std::pair(candidate.width, candidate.density) > std::pair(best->width, best->density))
            best = &candidate;
    }
    return best ? best->address : QString();
}

QString pictureAddressOf(const PageImage& image)
{
    QString address;
    // Lazy attributes are read only when src is a placeholder; they are resolved against the base,
    // but a usable src is returned as written.
    if (isPlaceholder(image.src))
        for (const QString& lazy : image.lazy)
            if (!isPlaceholder(lazy)) {
                address = resolved(image.base, lazy.trimmed());
                break;
            }
    if (address.isEmpty()) {
        const QString candidate = largestSrcsetCandidate(image.srcsets);
        if (!candidate.isEmpty()) address = resolved(image.base, candidate);
    }
    if (address.isEmpty() && !isPlaceholder(image.src)) address = image.src;
    if (address.isEmpty()) return QString();

    // A declared size counts only when both sides are known, since a default QSize is -1 by -1.
    const bool declaredTracker = image.declared.width() >= 0 && image.declared.height() >= 0
                                 && atMostOnePixel(image.declared);
    // The loaded size counts only when the browser shows the chosen address itself, so a one-pixel
    // placeholder loaded before a lazy swap does not drop the real picture.
    const bool loadedTracker = image.natural.isValid() && atMostOnePixel(image.natural) && address == image.current;
    return declaredTracker || loadedTracker ? QString() : address;
}

SourceWords sourceWords(PictureSource source)
{
    switch (source) {
    case PictureSource::Element: return {QString(), QStringLiteral("img")};
    case PictureSource::Background: return {QStringLiteral("背景图"), QStringLiteral("background")};
    case PictureSource::Link: return {QStringLiteral("链接"), QStringLiteral("link")};
    case PictureSource::Metadata: return {QStringLiteral("页面元数据"), QStringLiteral("metadata")};
    case PictureSource::ScriptLoad: return {QStringLiteral("脚本加载"), QStringLiteral("script")};
    // Icon falls through to an empty pair; Element has an empty first word.
    case PictureSource::Icon: break;
    }
    return {};
}

QStringList cssUrls(const QString& value, const QString& base)
{
    // url( then a quoted string or an unquoted address (where a hex escape takes one white
    // space along), then ); not part of a longer name.
    static const QRegularExpression url(
        QStringLiteral(R"re((?<![\w-])url\(\s*(?:"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)'|((?:[^"'()\\\s]|\\[0-9a-f]{1,6}\s?|\\.)*))\s*\))re"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList addresses;
    for (auto match = url.globalMatch(value); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        QString address;
        // The groups hold the double-quoted, single-quoted and unquoted forms in turn; url("")
        // leaves the address empty, and it is then dropped as a placeholder.
        for (int group = 1; group <= 3 && address.isEmpty(); ++group) address = m.captured(group);
        address = unescapedCss(address).trimmed();
        if (!isPlaceholder(address)) addresses << resolved(base, address);
    }
    return addresses;
}

bool looksLikePicture(const QString& address, const OriginalRules& rules)
{
    static const QStringList extensions = QStringLiteral("jpg jpeg jpe jfif png gif webp bmp avif").split(u' ');
    // An address counts as a picture if its extension is listed or if a rule rewrites it, even
    // with no extension.
    return extensions.contains(extensionOf(address)) || rules.originalOf(address) != address;
}

namespace {

// The addresses a picture element names, whichever of them it shows.
QStringList addressesNamedBy(const PageImage& image)
{
    // src and current go in unresolved, as the element reports them, beside the resolved lazy and
    // srcset addresses.
    QStringList named{image.src, image.current};
    for (const QString& lazy : image.lazy) named << resolved(image.base, lazy.trimmed());
    for (const QString& srcset : image.srcsets)
        for (const Candidate& candidate : candidatesOf(srcset)) named << resolved(image.base, candidate.address);
    return named;
}

// What a script fetched (fetch(), XMLHttpRequest), a picture or anything else.
bool fetchedByScript(const PageImage& item)
{
    // The initiator must match in lower case exactly.
    return item.source == PictureSource::ScriptLoad
        && (item.initiator == u"fetch" || item.initiator == u"xmlhttprequest");
}

// The addresses of one of the other sources that may be pictures of the page.
QStringList candidatesFrom(const PageImage& item, const OriginalRules& rules)
{
    const QString address = isPlaceholder(item.src) ? QString() : resolved(item.base, item.src.trimmed());
    switch (item.source) {
    // For a background, src holds the CSS value, which may give several addresses or none.
    case PictureSource::Background: return cssUrls(item.src, item.base);
    case PictureSource::Link:
        return looksLikePicture(address, rules) ? QStringList{address} : QStringList{};
    // A metadata item is always passed on; an empty or non-web address is dropped later by
    // isWebAddress.
    case PictureSource::Metadata: return {address};
    case PictureSource::ScriptLoad:
        if (item.initiator == u"img") return {address};
        // A load started by a style sheet counts unless it is a font or another sheet.
        if (item.initiator == u"css") return isFontOrStyleSheet(address) ? QStringList{} : QStringList{address};
        if (fetchedByScript(item)) return {address};
        return {};
    case PictureSource::Element:
    case PictureSource::Icon: break;
    }
    return {};
}

} // namespace

QList<FoundPicture> picturesOfPage(const QList<PageImage>& found, bool moreSources, const OriginalRules& rules)
{
    QList<FoundPicture> pictures;
    // seen is filled only with more sources; element rows themselves are not checked against it,
    // so two elements showing one address give two rows.
    QSet<QString> seen;   // what an element or an icon names, and what is listed already
    for (const PageImage& item : found) {
        if (item.source == PictureSource::Element) {
            const QString address = pictureAddressOf(item);
            if (!address.isEmpty()) pictures.append({item.name + address, PictureSource::Element});
            if (moreSources) {
                seen.insert(address);
                for (const QString& named : addressesNamedBy(item)) seen.insert(named);
            }
        } else if (item.source == PictureSource::Icon) {
            // Icons are never listed; their addresses only keep the other sources from listing
            // them.
            seen.insert(resolved(item.base, item.src.trimmed()));
        }
    }
    if (!moreSources) return pictures;

    // The elements' sources first, then what the page loaded that they did not name.
    for (const bool loads : {false, true}) {
        for (const PageImage& item : found) {
            if ((item.source == PictureSource::ScriptLoad) != loads) continue;
            for (const QString& address : candidatesFrom(item, rules)) {
                if (!isWebAddress(address) || seen.contains(address)) continue;
                seen.insert(address);
                // The flag is set only for a fetch() or XMLHttpRequest load whose address has no
                // picture extension and is not rewritten by any rule.
                pictures.append({address, item.source, fetchedByScript(item) && !looksLikePicture(address, rules)});
            }
        }
    }
    return pictures;
}
