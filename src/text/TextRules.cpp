/*
 * Line-list helpers the collectors share: splitLines and joinLines convert between a text and its
 * lines, and the others filter, remove duplicates, pick extensions and trim.
 */
#include "text/TextRules.h"

#include <QSet>

QStringList splitLines(const QString& text)
{
    QStringList lines;
    const qsizetype n = text.size();
    const QChar* s = text.constData();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        // CR, LF and CR LF each end one line: "a\r\n\nb" gives "a", "", "b".
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A final break adds no empty line, and an empty text gives no lines.
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QString joinLines(const QStringList& lines)
{
    QString text;
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString& line : lines) {
        text += line;
        // Every line gets a CR LF, the last one too, so splitLines gives back the same lines when
        // none of them holds a break.
        text += QLatin1String("\r\n");
    }
    return text;
}

QStringList replaceAll(const QStringList& lines, const QString& from, const QString& to)
{
    // Replacing in the joined text lets `from` and `to` span or add line breaks, and the lines are
    // split again afterwards.
    QString text = joinLines(lines);
    if (!from.isEmpty())   // an empty pattern replaces nothing
        text.replace(from, to, Qt::CaseSensitive);
    return splitLines(text);
}

QStringList keepContaining(const QStringList& lines, const QString& needle)
{
    QStringList kept;
    for (const QString& line : lines) {
        if (!line.contains(needle, Qt::CaseSensitive))
            continue;
        kept << line;
    }
    return kept;
}

void removeDuplicates(QStringList& lines)
{
    // Deleting each later copy, from the end up, leaves exactly the first occurrences in
    // their order: one pass with a set of the lines seen gives the same list.
    QSet<QString> seen;
    seen.reserve(lines.size());
    qsizetype kept = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype before = seen.size();
        seen.insert(lines.at(i));
        // The set grew, so this line is a first occurrence and moves down to slot `kept`.
        if (seen.size() != before) {
            if (kept != i)
                lines[kept] = std::move(lines[i]);
            ++kept;
        }
    }
    // Drops the moved-from tail.
    lines.erase(lines.begin() + kept, lines.end());
}

QString extensionFor(const QString& address)
{
    // Any occurrence counts, with or without a dot and in the host or query too, checked in the
    // order jpg, gif, png.
    if (address.contains(QLatin1String("jpg")))
        return QStringLiteral(".jpg");
    if (address.contains(QLatin1String("gif")))
        return QStringLiteral(".gif");
    if (address.contains(QLatin1String("png")))
        return QStringLiteral(".png");
    return QString();
}

QString dottedExtensionFor(const QString& address)
{
    // Unlike extensionFor, this needs the dot, so "…/jpgs/a.png" gives ".png".
    for (const QLatin1String ext : {QLatin1String(".jpg"), QLatin1String(".gif"), QLatin1String(".png")}) {
        if (address.contains(ext))
            return QString(ext);
    }
    return QString();
}

QString cleanTitle(const QString& title)
{
    QString clean = title;
    clean.replace(u'/', u'-');
    clean.replace(u'\\', u'-');
    clean.replace(u'*', u'-');
    return clean;
}

QString trimText(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every code up to U+0020 counts, controls included.
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString htmlEscape(const QString& text)
{
    return text.toHtmlEscaped();
}
