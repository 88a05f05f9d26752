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

QString SubString(const QString& html, const QString& Cstr_L, const QString& Cstr_R)
{
    if (onlyBlanks(html) || Cstr_L.isEmpty() || Cstr_R.isEmpty())
        return QString();
    const QString page = asciiLower(html);
    const QString left = asciiLower(Cstr_L);
    qsizetype sPosB = page.indexOf(left);
    if (sPosB < 0)
        return QString();
    sPosB += left.size();
    const qsizetype sPosE = page.indexOf(asciiLower(Cstr_R), sPosB);
    if (sPosE <= sPosB)
        return QString();
    return html.mid(sPosB, sPosE - sPosB);
}

QString lianjie(const QString& daima, const QString& wangzhi, const QString& guolv, const QStringList& slashDomains)
{
    const bool slashSplit = std::any_of(slashDomains.cbegin(), slashDomains.cend(), [&wangzhi](const QString& domain) {
        return !domain.isEmpty() && wangzhi.contains(domain);
    });
    QString text = daima;
    if (slashSplit)
        text.replace(QLatin1String("//"), QLatin1String("\r\n//"));
    else
        text.replace(QLatin1String("http"), QLatin1String("\r\nhttp"));
    text.replace(QLatin1String("\""), QLatin1String("\r\n\""));
    text.replace(QLatin1String("'"), QLatin1String("\r\n\""));
    return joinLines(keepContaining(splitLines(text), guolv));
}
