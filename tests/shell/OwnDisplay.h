#pragma once
// Window tests under a real X server with a window manager, as a seller's desktop has
// them: the test runs itself again on a virtual display of its own (xvfb-run, the xcb
// platform) and starts openbox there.
//
//     int main(int argc, char** argv) { return runOnOwnDisplay<TestX>(argc, argv); }
//     void initTestCase() { QVERIFY(m_windowManager.start()); }
//     void cleanupTestCase() { m_windowManager.stop(); }
#include <QDir>
#include <QProcess>
#include <QtTest>
#include <unistd.h>

#include "WindowTestMain.h"

class WindowManager {
public:
    // False, with the reason logged, when openbox does not start or never manages windows.
    bool start()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            qWarning("not on an X display");
            return false;
        }
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_process.waitForStarted()) {
            qWarning("openbox is missing (make deps installs it)");
            return false;
        }
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (running()) return true;
            QTest::qWait(50);
        }
        qWarning("openbox did not start managing windows");
        return false;
    }

    void stop()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

private:
    static bool running()
    {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
    }

    QProcess m_process;
};

// This test program again, with its arguments, as the last words of `command`; never returns.
[[noreturn]] inline void runSelfUnder(QList<QByteArray> command, int argc, char** argv)
{
    const QByteArray program = command.first();
    for (int i = 0; i < argc; ++i) command << argv[i];
    QList<char*> args;
    for (QByteArray& word : command) args << word.data();
    args << nullptr;
    execvp(args.first(), args.data());
    qFatal("%s is missing (make deps installs it)", program.constData());
}

// A 1280×800 screen, larger as QT_SCALE_FACTOR asks, so that the window fits at any scale.
template <typename TestClass>
int runOnOwnDisplay(int argc, char** argv)
{
    const char* const onOwnDisplay = "KORVANE_TEST_ON_OWN_DISPLAY";
    if (qEnvironmentVariableIsEmpty(onOwnDisplay)) {
        qputenv(onOwnDisplay, "1");
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
        const double factor = qMax(1.0, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
        const QByteArray screen = QStringLiteral("-screen 0 %1x%2x24 -nolisten tcp")
                                      .arg(qRound(1280 * factor))
                                      .arg(qRound(800 * factor))
                                      .toLatin1();
        // Under the sanitizers: the X and D-Bus libraries keep no frame pointers, so their
        // allocations' stacks end in the sanitizer's runtime and no suppression can name
        // them (a full unwind would, at many times the run's length). Leaks are looked for
        // in the same window's offscreen tests; here memory errors only.
        if (!qEnvironmentVariableIsEmpty("ASAN_OPTIONS"))
            qputenv("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":detect_leaks=0");
        runSelfUnder({"xvfb-run", "-a", "-s", screen}, argc, argv);
    }
    return runWindowTest<TestClass>(argc, argv);
}

// runOnOwnDisplay() on a session bus of its own (dbus-run-session), with the accessibility
// bus it starts on demand kept in a private runtime folder and Qt's screen reader bridge on.
// The test removes that folder at its end with removeOwnRuntimeFolder().
template <typename TestClass>
int runOnOwnDisplayAndBus(int argc, char** argv)
{
    const char* const onOwnBus = "KORVANE_TEST_ON_OWN_BUS";
    if (qEnvironmentVariableIsEmpty(onOwnBus)) {
        qputenv(onOwnBus, "1");
        QByteArray runtime = QDir::tempPath().toLocal8Bit() + "/korvane-bus-XXXXXX";
        if (!mkdtemp(runtime.data())) qFatal("cannot make a runtime folder");
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("KORVANE_TEST_RUNTIME_DIR", runtime);
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        runSelfUnder({"dbus-run-session", "--"}, argc, argv);
    }
    return runOnOwnDisplay<TestClass>(argc, argv);
}

inline void removeOwnRuntimeFolder()
{
    const QString folder = qEnvironmentVariable("KORVANE_TEST_RUNTIME_DIR");
    if (folder.contains(QLatin1String("/korvane-bus-"))) QDir(folder).removeRecursively();
}
