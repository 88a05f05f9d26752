/*
 * Scans HTML text for start tags in one forward pass, skipping comments, declarations and end tags
 * the way a browser's tokenizer does. htmlTags finds each "<" and reads the tag name, then
 * readAttributes reads attributes up to ">", decoding their values with decodeCharacterReferences.
 * For script, style, title and textarea it takes the text up to endTagOf's match and resumes
 * there. Every tag is parsed, named or not, so the insides of unwanted raw-text elements are
 * passed over too; only the requested names are kept.
 */
#include "text/HtmlTags.h"

namespace {

bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Elements whose insides are text, not tags; the second kind decodes its references.
bool holdsRawText(const QString& name) { return name == u"script" || name == u"style"; }
bool holdsText(const QString& name) { return name == u"title" || name == u"textarea"; }

// Where the end tag of the element `name` begins, from `from` on; -1 when it never comes.
qsizetype endTagOf(const QString& html, qsizetype from, const QString& name)
{
    const QString close = QStringLiteral("</") + name;
    for (qsizetype at = html.indexOf(close, from, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(close, at + 1, Qt::CaseInsensitive)) {
        const qsizetype after = at + close.size();
        // The name must end here, so "</scripts" does not close a script while "</script>" or
        // "</SCRIPT " does.
        if (after >= html.size() || isSpace(html[after]) || html[after] == u'/' || html[after] == u'>') return at;
    }
    return -1;
}

// Reads the attributes of a start tag from `at` (behind its name) up to its ">": false,
// with nothing read, when the text ends first. `at` ends behind the ">".
bool readAttributes(const QString& html, qsizetype& at, HtmlTag& tag)
{
    const qsizetype n = html.size();
    qsizetype p = at;
    while (true) {
        while (p < n && (isSpace(html[p]) || html[p] == u'/')) ++p;
        if (p >= n) return false;
        if (html[p] == u'>') break;
        const qsizetype nameStart = p++;   // a first "=" belongs to the name, as a browser reads it
        while (p < n && !isSpace(html[p]) && html[p] != u'/' && html[p] != u'>' && html[p] != u'=') ++p;
        const QString name = html.mid(nameStart, p - nameStart).toLower();
        qsizetype afterName = p;
        while (afterName < n && isSpace(html[afterName])) ++afterName;
        QString value;
        // Spaces may stand around "="; an attribute without one gets an empty value.
        if (afterName < n && html[afterName] == u'=') {
            p = afterName + 1;
            while (p < n && isSpace(html[p])) ++p;
            if (p < n && (html[p] == u'"' || html[p] == u'\'')) {
                const qsizetype close = html.indexOf(html[p], p + 1);
                // An unclosed quote leaves the tag cut off, so htmlTags stops there and keeps none
                // of it.
                if (close < 0) return false;
                value = html.mid(p + 1, close - p - 1);
                p = close + 1;
            } else {
                const qsizetype start = p;
                while (p < n && !isSpace(html[p]) && html[p] != u'>') ++p;
                value = html.mid(start, p - start);
            }
        }
        tag.attributes.append({name, decodeCharacterReferences(value)});
    }
    at = p + 1;
    return true;
}

// The value of an ASCII digit of `base` (10 or 16); -1 for any other character.
int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// A numeric reference's character; U+FFFD for one that names none.
QString characterOf(uint code)
{
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return QString(QChar(0xFFFD));
    const char32_t c = code;
    return QString::fromUcs4(&c, 1);
}

} // namespace

QString HtmlTag::attribute(QStringView attributeName) const
{
    for (const auto& [key, value] : attributes)
        if (key == attributeName) return value;
    return {};
}

QList<HtmlTag> htmlTags(const QString& html, const QStringList& names)
{
    QList<HtmlTag> tags;
    const qsizetype n = html.size();
    qsizetype at = 0;
    // A "<" as the last character cannot start a tag, so the scan ends.
    while ((at = html.indexOf(u'<', at)) >= 0 && at + 1 < n) {
        const QChar next = html[at + 1];
        // Tested before the "<!" case so that a comment ends only at "-->", not at a ">" inside
        // it.
        if (QStringView(html).sliced(at).startsWith(u"<!--")) {
            const qsizetype end = html.indexOf(QStringLiteral("-->"), at + 4);
            if (end < 0) break;
            at = end + 3;
            continue;
        }
        if (next == u'!' || next == u'?' || next == u'/') {   // a declaration, an instruction, an end tag
            const qsizetype end = html.indexOf(u'>', at + 2);
            if (end < 0) break;
            at = end + 1;
            continue;
        }
        // For example "a < b" or "<3": the "<" is skipped one character at a time.
        if (!isAsciiLetter(next)) {   // a "<" of the text
            ++at;
            continue;
        }
        qsizetype p = at + 1;
        while (p < n && !isSpace(html[p]) && html[p] != u'/' && html[p] != u'>') ++p;
        HtmlTag tag;
        tag.name = html.mid(at + 1, p - at - 1).toLower();
        if (!readAttributes(html, p, tag)) break;
        if (holdsRawText(tag.name) || holdsText(tag.name)) {
            const qsizetype end = endTagOf(html, p, tag.name);
            // With no end tag, the text runs to the end of the page and the scan ends after it.
            const qsizetype stop = end < 0 ? n : end;
            tag.text = html.mid(p, stop - p);
            if (holdsText(tag.name)) tag.text = decodeCharacterReferences(tag.text);
            // Resumes at the end tag, which the next round passes over as an end tag.
            p = stop;
        }
        if (names.contains(tag.name)) tags.append(std::move(tag));
        at = p;
    }
    return tags;
}

QString decodeCharacterReferences(const QString& text)
{
    static const std::pair<QStringView, QStringView> kNamed[] = {
        {u"amp;", u"&"}, {u"lt;", u"<"}, {u"gt;", u">"}, {u"quot;", u"\""}, {u"apos;", u"'"}, {u"nbsp;", u"\u00A0"},
    };
    // Most texts hold no reference and come back unchanged.
    if (!text.contains(u'&')) return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'&') {
            out += text[i];
            continue;
        }
        const QStringView rest = QStringView(text).sliced(i + 1);
        if (rest.startsWith(u'#')) {
            const bool hex = rest.size() > 1 && (rest[1] == u'x' || rest[1] == u'X');
            qsizetype p = hex ? 2 : 1;
            uint code = 0;
            const qsizetype digitsFrom = p;
            for (; p < rest.size(); ++p) {
                const int digit = digitValue(rest[p], hex ? 16 : 10);
                if (digit < 0) break;
                // Capped at 0x110000, one past the last code point, so long digit runs cannot wrap
                // and still give U+FFFD.
                code = std::min<uint>(code * (hex ? 16 : 10) + uint(digit), 0x110000);
            }
            // With no digits ("&#;" or "&#x"), the "&" is written as text and the rest is copied
            // by the following rounds.
            if (p > digitsFrom) {
                out += characterOf(code);
                // The ";" is optional for numeric references.
                if (p < rest.size() && rest[p] == u';') ++p;
                // `p` counts from behind the "&", and the loop's ++i adds one more: "&#65;" gives
                // p = 4, so i advances 5, the reference's length.
                i += p;
                continue;
            }
        } else {
            bool named = false;
            for (const auto& [name, character] : kNamed) {
                // Each name includes its ";", so "&amp" without one stays as written.
                if (!rest.startsWith(name)) continue;
                out += character;
                i += name.size();
                named = true;
                break;
            }
            if (named) continue;
        }
        out += u'&';
    }
    return out;
}
