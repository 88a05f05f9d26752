/*
 * Converts a box's text to a 32-bit int by hand: spaces, one sign, then digits only, with each
 * failure thrown as a ConvertError that names the box when one is given.
 */
#include "text/Errors.h"

#include <limits>

int wholeNumberOf(const QString& text, const QString& box)
{
    const auto invalid = [&text, &box] {
        const QString why = QStringLiteral("“%1”不是有效的整数").arg(text);
        return ConvertError(box.isEmpty() ? why : box + QStringLiteral("：") + why);
    };
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // An empty text, one of only blanks, or a lone sign has no digits.
    if (i == n)
        throw invalid();
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            throw invalid();
        value = value * 10 + (c - u'0');
        // Capping at INT_MAX + 1 keeps the 64-bit sum from overflowing, yet "-2147483648" still
        // passes the range check after negation.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            throw invalid();
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        throw invalid();
    return int(value);
}
