#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <utility>

// The start tags of a page as a browser's tokenizer sees them, without building a
// document: enough to read what a page states in its <meta> tags and its scripts' data,
// whatever the order of the attributes, their quotes or their letter case.

struct HtmlTag {
    QString name;                                    // lower case
    QList<std::pair<QString, QString>> attributes;   // names lower case, values decoded, in order
    QString text;   // script, style: the raw text up to the end tag; title, textarea: decoded

    // The first attribute of that (lower-case) name; empty when there is none.
    QString attribute(QStringView attributeName) const;
};

// The start tags named one of `names` (lower case), in document order. Comments,
// declarations, end tags and the insides of script, style, title and textarea elements are
// passed over as a browser passes over them; a tag cut off by the end of the text is none.
QList<HtmlTag> htmlTags(const QString& html, const QStringList& names);

// `text` with its character references decoded: decimal and hexadecimal ones, and the
// named ones a page writes in addresses and titles (amp, lt, gt, quot, apos, nbsp). Others
// stay as written.
QString decodeCharacterReferences(const QString& text);
