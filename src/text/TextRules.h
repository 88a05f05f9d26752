#pragma once
#include <QString>
#include <QStringList>

// Line lists and the common text rules that every collector is built from.

// Splits at every line break (CR LF, lone CR, lone LF). A break at the very end does
// not make an empty last line; the empty text is the empty list.
QStringList splitLines(const QString& text);

// The list text: every line followed by CR LF, the last one included.
QString joinLines(const QStringList& lines);

// Replacement: every occurrence of `from` in the list text becomes `to` (case-sensitive),
// then the text is split again, so a "\r\n" put in starts a new line.
QStringList replaceAll(const QStringList& lines, const QString& from, const QString& to);

// Keep filter: the lines that contain `needle` (case-sensitive), in order.
QStringList keepContaining(const QStringList& lines, const QString& needle);

// Duplicate removal: every line keeps its first occurrence in place, later copies go
// (compared exactly, letter case significant). Linear in the list's length.
void removeDuplicates(QStringList& lines);

// Extension rule: ".jpg" if the address contains "jpg", else ".gif" for "gif",
// else ".png" for "png", else "" (not downloaded). Case-sensitive, anywhere.
QString extensionFor(const QString& address);

// The same rule with the dots: ".jpg", ".gif", ".png" tested with their leading dot.
QString dottedExtensionFor(const QString& address);

// Title cleaning: every "/", then every backslash, then every "*" becomes "-".
QString cleanTitle(const QString& title);

// Trim as the handlers trim: characters up to U+0020 go at both ends
// (U+3000 and U+00A0 stay, unlike QString::trimmed()).
QString trimText(const QString& text);

// HTML escaping of &, ", < and > as character references.
QString htmlEscape(const QString& text);
