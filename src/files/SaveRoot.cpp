/*
 * Gives the save root a fresh start shows and makes a given root end in a separator.
 */
#include "files/SaveRoot.h"

#include <QStandardPaths>

QString defaultSaveRoot()
{
#ifdef Q_OS_WIN
    return QStringLiteral("E:/");
#else
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QLatin1Char('/');
#endif
}

QString saveRootArgument(const QString& dir)
{
#ifdef Q_OS_WIN
    // Only on Windows does a trailing backslash already count as a separator.
    if (dir.endsWith(QLatin1Char('\\')))
        return dir;
#endif
    return dir.isEmpty() || dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}
