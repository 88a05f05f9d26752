/*
 * Switches Chromium's sandbox off for root unless the variable is already set, and asks Qt to
 * share OpenGL contexts, a setting that must come before the application object.
 */
#include "browser/WebEngineSetup.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <unistd.h>

void prepareWebEngineProcess()
{
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
