#include "text/MaskValues.h"

#include <QRegularExpression>

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

} // namespace

QString maskValues(QString text, const QStringList& values)
{
    for (const QString& value : values) {
        if (value.isEmpty())
            continue;
        // Whole words only, so a short account name does not eat into other words.
        QString pattern = QRegularExpression::escape(value);
        if (isWordChar(value.front()))
            pattern.prepend(QStringLiteral("(?<!\\w)"));
        if (isWordChar(value.back()))
            pattern.append(QStringLiteral("(?!\\w)"));
        text.replace(QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption),
                     QStringLiteral("***"));
    }
    return text;
}
