#include "StartupProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kScreenshotDelayMs = 3000;

class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* window, QElapsedTimer sinceMain, QString screenshot, bool timing, bool maximise)
        : QObject(window), m_window(window), m_since(sinceMain), m_screenshot(std::move(screenshot)),
          m_timing(timing), m_maximise(maximise) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            const qint64 ms = m_since.elapsed();
            if (m_timing) {
                QTextStream(stderr) << "korvane: window shown after " << ms << " ms\n";
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            } else if (!m_screenshot.isEmpty()) {
                if (m_maximise) maximise();
                QTimer::singleShot(kScreenshotDelayMs, this, [this] { grab(); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A virtual display has no window manager to carry out the maximising: the window
    // also takes the screen's free area itself.
    void maximise()
    {
        m_window->showMaximized();
        m_window->setGeometry(m_window->screen()->availableGeometry());
    }

    void grab()
    {
        QScreen* screen = m_window->screen();
        const QRect frame = m_window->frameGeometry();
        const QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        const bool saved = shot.save(m_screenshot, "PNG");
        QTextStream(stderr) << "korvane: screenshot " << (saved ? "written to " : "failed: ") << m_screenshot << '\n';
        QCoreApplication::exit(saved ? 0 : 1);
    }

    QWidget* m_window;
    QElapsedTimer m_since;
    QString m_screenshot;
    bool m_timing;
    bool m_maximise;
    bool m_seen = false;
};

} // namespace

void watchStartup(QWidget* window, const QElapsedTimer& sinceMain)
{
    const QString screenshot = qEnvironmentVariable("KORVANE_SCREENSHOT");
    const bool timing = !qEnvironmentVariableIsEmpty("KORVANE_STARTUP_TIME");
    if (screenshot.isEmpty() && !timing) return;
    const bool maximise = !qEnvironmentVariableIsEmpty("KORVANE_SCREENSHOT_MAXIMISED");
    window->installEventFilter(new FirstPaint(window, sinceMain, screenshot, timing, maximise));
}
