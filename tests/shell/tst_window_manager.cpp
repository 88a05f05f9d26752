// The collector window under a real X server with a window manager, where maximising is
// the window manager's to carry out.
#include <QScreen>

#include "OwnDisplay.h"
#include "WindowFixture.h"

class TestWindowUnderWindowManager : public QObject, WindowFixture {
    Q_OBJECT

    WindowManager m_windowManager;

private slots:
    void initTestCase() { QVERIFY(m_windowManager.start()); }
    void cleanupTestCase() { m_windowManager.stop(); }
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

int main(int argc, char** argv) { return runOnOwnDisplay<TestWindowUnderWindowManager>(argc, argv); }

#include "tst_window_manager.moc"
