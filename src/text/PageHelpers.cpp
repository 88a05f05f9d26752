/*
 * Cuts text out of page HTML. textBetween finds markers case-insensitively for A-Z, and
 * linkPiecesContaining breaks a page into candidate link lines with splitLines, keepContaining and
 * joinLines.
 */
#include "text/PageHelpers.h"

#include "text/TextRules.h"

#include <algorithm>

namespace {

// Lower-cases A-Z only, so every position stays the position in the original.
QString asciiLower(const QString& text)
{
    QString lower = text;
    char16_t* p = reinterpret_cast<char16_t*>(lower.data());
    const char16_t* end = p + lower.size();
    for (; p != end; ++p) {
        if (*p >= u'A' && *p <= u'Z')
            *p = char16_t(*p + (u'a' - u'A'));
    }
    return lower;
}

bool onlyBlanks(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x20)
            return false;
    }
    return true;
}

} // namespace

QString textBetween(const QString& html, const QString& leftMarker, const QString& rightMarker)
{
    if (onlyBlanks(html) || leftMarker.isEmpty() || rightMarker.isEmpty())
        return QString();
    // All three strings go through asciiLower, which keeps each length, so positions found in the
    // lowered copies index `html` directly.
    const QString page = asciiLower(html);
    const QString left = asciiLower(leftMarker);
    qsizetype start = page.indexOf(left);
    if (start < 0)
        return QString();
    start += left.size();
    const qsizetype end = page.indexOf(asciiLower(rightMarker), start);
    // Equal means the right marker follows the left one at once, with nothing between them.
    if (end <= start)
        return QString();
    return html.mid(start, end - start);
}

QString linkPiecesContaining(const QString& pageText, const QString& pageAddress, const QString& filter, const QStringList& slashDomains)
{
    const bool slashSplit = std::any_of(slashDomains.cbegin(), slashDomains.cend(), [&pageAddress](const QString& domain) {
        return !domain.isEmpty() && pageAddress.contains(domain);
    });
    QString text = pageText;
    if (slashSplit)
        text.replace(QLatin1String("//"), QLatin1String("\r\n//"));
    else
        text.replace(QLatin1String("http"), QLatin1String("\r\nhttp"));
    text.replace(QLatin1String("\""), QLatin1String("\r\n\""));
    text.replace(QLatin1String("'"), QLatin1String("\r\n\""));
    return joinLines(keepContaining(splitLines(text), filter));
}
