/*
 * Picks the save root a fresh start shows, per platform, at compile time.
 */
#include "SaveRoot.h"

#include <QStandardPaths>

QString defaultSaveRoot()
{
#ifdef Q_OS_WIN
    return QStringLiteral("E:/");
#else
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QLatin1Char('/');
#endif
}
