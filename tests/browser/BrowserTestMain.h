#pragma once
// main() for the browser tests: no display here, and Chromium refuses to run as root
// inside its sandbox.
#include <QApplication>
#include <QtTest>
#include <unistd.h>

#define KORVANE_BROWSER_TEST_MAIN(TestClass)                                                   \
    int main(int argc, char** argv)                                                            \
    {                                                                                          \
        if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))      \
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");                                       \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen"); \
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))                         \
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox --disable-background-networking"); \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                            \
        QApplication app(argc, argv);                                                          \
        TestClass test;                                                                        \
        return QTest::qExec(&test, argc, argv);                                                \
    }
