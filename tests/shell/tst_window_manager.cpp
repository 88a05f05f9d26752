// The collector window under a real X server with a window manager, where maximising is
// the window manager's to carry out. The test runs itself on a virtual display of its
// own (xvfb-run) and starts openbox there.
#include <QProcess>
#include <QScreen>
#include <unistd.h>

#include "WindowFixture.h"
#include "WindowTestMain.h"

namespace {

const char* const kOnOwnDisplay = "KORVANE_TEST_ON_OWN_DISPLAY";

bool windowManagerRunning()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
}

} // namespace

class TestWindowUnderWindowManager : public QObject, WindowFixture {
    Q_OBJECT

    QProcess m_windowManager;

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY2(m_windowManager.waitForStarted(), "openbox is missing (make deps installs it)");
        QTRY_VERIFY_WITH_TIMEOUT(windowManagerRunning(), 10000);
    }

    void cleanupTestCase()
    {
        m_windowManager.terminate();
        m_windowManager.waitForFinished(5000);
    }

    void cleanup() { closeWindow(); }

    // Closed maximised, the window comes back maximised at its next start, and
    // un-maximising gives back the size and place it had before.
    void maximisedStateComesBack()
    {
        QVERIFY(showFreshWindow());
        const QRect normal(60, 80, 900, 620);
        m_window->setGeometry(normal);
        QTRY_COMPARE(m_window->geometry(), normal);
        m_window->showMaximized();
        QTRY_VERIFY(m_window->isMaximized());
        m_window->close();

        QVERIFY(reopenWindow());
        QTRY_VERIFY_WITH_TIMEOUT(m_window->isMaximized(), 10000);
        const QRect screen = m_window->screen()->availableGeometry();
        QTRY_COMPARE(m_window->frameGeometry().size(), screen.size());

        m_window->showNormal();
        QTRY_COMPARE(m_window->geometry(), normal);
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty(kOnOwnDisplay)) {
        // Again, on a virtual display of its own with the xcb platform.
        qputenv(kOnOwnDisplay, "1");
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
        QList<QByteArray> words{"xvfb-run", "-a", "-s", "-screen 0 1280x800x24 -nolisten tcp", argv[0]};
        for (int i = 1; i < argc; ++i) words << argv[i];
        QList<char*> args;
        for (QByteArray& word : words) args << word.data();
        args << nullptr;
        execvp(args.first(), args.data());
        qFatal("xvfb-run is missing (make deps installs it)");
    }
    return runWindowTest<TestWindowUnderWindowManager>(argc, argv);
}

#include "tst_window_manager.moc"
