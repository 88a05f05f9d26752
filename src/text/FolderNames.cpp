/*
 * Turns a page title into one folder-name segment and checks whether user-given names stay inside
 * their folder. productFolderName first maps each character (escaped bytes, surrogate pairs,
 * controls and separators), then cuts the result by its UTF-8 length, then replaces a name made
 * only of dots.
 */
#include "text/FolderNames.h"

#include <QStringList>

#include "text/TextRules.h"

namespace {

constexpr qsizetype kMaxNameBytes = 255;   // a file name's limit on the usual file systems

bool isEscapedByte(QChar c) { return c.unicode() >= 0xDC00 && c.unicode() <= 0xDCFF; }

// UTF-8 length of the code point at `i`, and how many UTF-16 units it takes.
std::pair<qsizetype, qsizetype> utf8Length(const QString& text, qsizetype i)
{
    const char16_t c = text.at(i).unicode();
    // A lone surrogate counts as 3 bytes, the same as any other unit from U+0800 up.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {4, 2};
    return {c < 0x80 ? 1 : c < 0x800 ? 2 : 3, 1};
}

} // namespace

QString productFolderName(const QString& titleLabel)
{
    const QString title = trimText(titleLabel);
    QString name;
    name.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar c = title.at(i);
        // Checked before the surrogate cases, since U+DC00–U+DCFF are low surrogates and would
        // otherwise become "_"; byte 0x8A gives "%8A".
        if (isEscapedByte(c)) {
            name += u'%' + QString::number(c.unicode() - 0xDC00, 16).rightJustified(2, u'0').toUpper();
        } else if (c.isHighSurrogate() && i + 1 < title.size() && title.at(i + 1).isLowSurrogate()) {
            name += c;
            name += title.at(++i);
        } else if (c.isSurrogate() || c.category() == QChar::Other_Control || c == u'/' || c == u'\\') {
            name += u'_';
        } else {
            name += c;
        }
    }

    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < name.size()) {
        const auto [length, units] = utf8Length(name, end);
        // Stops before a character that would pass 255 bytes, so a pair is never split; three-byte
        // CJK characters allow at most 85 of them.
        if (bytes + length > kMaxNameBytes)
            break;
        bytes += length;
        end += units;
    }
    name.truncate(end);

    if (!name.isEmpty() && name.count(QLatin1Char('.')) == name.size())
        name.fill(QLatin1Char('-'));
    return name;
}

bool staysInside(const QString& name)
{
    if (name.startsWith(u'/') || name.startsWith(u'\\'))
        return false;
#ifdef Q_OS_WIN
    // Rejects "C:…", whether absolute or relative to a drive.
    if (name.size() >= 2 && name.at(1) == u':')   // a drive
        return false;
#endif
    const QStringList segments = QString(name).replace(u'\\', u'/').split(u'/');
    return !segments.contains(QStringLiteral(".."));
}
