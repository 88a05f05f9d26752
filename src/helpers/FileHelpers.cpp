#include "PageHelpers.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Whole number with "," between thousands, at least `minDigits` digits.
QString grouped(qint64 value, int minDigits)
{
    const bool negative = value < 0;
    QString digits = QString::number(negative ? -value : value).rightJustified(minDigits, u'0');
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return negative ? u'-' + digits : digits;
}

// value / unit rounded half away from zero to `decimals` places, as "int.frac".
QString scaled(qint64 value, qint64 unit, int decimals, int minDigits)
{
    qint64 factor = 1;
    for (int i = 0; i < decimals; ++i)
        factor *= 10;
    const qint64 rounded = (value * factor + unit / 2) / unit;   // value > 0 here
    QString text = grouped(rounded / factor, minDigits);
    if (decimals > 0)
        text += u'.' + QString::number(rounded % factor).rightJustified(decimals, u'0');
    return text;
}

} // namespace

QString GetFileSizeStr(const QString& fName)
{
    const QFileInfo info(fName);
    // Sizes beyond 2 GiB are shown as they are rather than wrapped to a negative number.
    const qint64 nSize = info.exists() && !info.isDir() ? info.size() : -1;
    constexpr qint64 KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024;
    QString text;
    if (nSize > GiB)
        text = scaled(nSize, GiB, 2, 1) + u'G';
    else if (nSize > MiB)
        text = scaled(nSize, MiB, 2, 1) + u'M';
    else if (nSize > KiB)
        text = scaled(nSize, KiB, 0, 2) + u'K';
    else
        text = grouped(nSize, 1) + u'B';
    if (text.size() > 2 && text.startsWith(u'0'))
        text.remove(0, 1);
    return text;
}

void DeleteDir(const QString& fn)
{
    if (fn.isEmpty() || !QFileInfo::exists(fn))
        return;
    QFile::moveToTrash(fn);
}
