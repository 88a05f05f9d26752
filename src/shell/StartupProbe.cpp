/*
 * Holds the start-up instruments. watchStartup reads three environment variables and installs a
 * FirstPaint filter on the window only when timing or a screenshot is asked for. On the window's
 * first paint the filter does one of two things. With timing it prints the elapsed time and quits.
 * Otherwise it stages a sample scene and, three seconds later, grabs the window's frame from the
 * screen into a PNG file, then exits with 0 or 1. Timing wins when both variables are set.
 */
#include "shell/StartupProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include "shell/Unitzurn.h"
#include "run/Job.h"
#include "shell/WindowPrompts.h"

namespace {

// Counted from the first paint; it gives the staged scene and its question box time to be drawn
// before the grab.
constexpr int kScreenshotDelayMs = 3000;

class FirstPaint : public QObject {
public:
    FirstPaint(Tfrmzurn* window, QElapsedTimer sinceMain, QString screenshot, bool timing, bool maximise)
        : QObject(window), m_window(window), m_since(sinceMain), m_screenshot(std::move(screenshot)),
          m_timing(timing), m_maximise(maximise) {}

protected:
    // Only the window's own first paint starts anything, because m_seen blocks repeats; every
    // event, this one included, is passed on to QObject's default rather than swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            const qint64 ms = m_since.elapsed();
            if (m_timing) {
                QTextStream(stderr) << "korvane: window shown after " << ms << " ms\n";
                // Quitting through a zero-delay timer lets the paint in progress finish before the
                // event loop ends.
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            } else if (!m_screenshot.isEmpty()) {
                if (m_maximise) m_window->showMaximized();
                // The scene is set on the next turn of the loop, not inside the paint event being
                // filtered.
                QTimer::singleShot(0, this, [this] { setScene(); });
                QTimer::singleShot(kScreenshotDelayMs, this, [this] { grab(); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The dynamic page chosen in the tree, pictures listed with their addresses, and the
    // box that counts them: what a picture of the window should let one judge. The
    // controls are found by name, as a test finds them.
    void setScene()
    {
        if (auto* tree = m_window->findChild<QTreeWidget*>(QStringLiteral("tv1"))) {
            const auto nodes = tree->findItems(QStringLiteral("动态页面"), Qt::MatchExactly | Qt::MatchRecursive);
            if (!nodes.isEmpty()) tree->setCurrentItem(nodes.first());
        }
        const int count = 12;
        for (int k = 1; k <= count; ++k) {
            // Two digits with a leading zero: k = 3 gives "03", so rows run NO.01 to NO.12, with
            // sizes from 50 + 7 = 57K up to 50 + 84 = 134K.
            const QString number = QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
            m_window->addRow({QStringLiteral("NO.") + number,
                                        QStringLiteral("http://127.0.0.1:40081/img/photo") + number + QStringLiteral(".jpg"),
                                        QStringLiteral("%1K").arg(50 + 7 * k), QStringLiteral("图片"), QSize(800, 800)});
        }
        m_window->setCounter(QString::number(count));
        auto* lower = m_window->findChild<QTabWidget*>(QStringLiteral("pgc2"));
        if (auto* imageList = m_window->findChild<QWidget*>(QStringLiteral("ts3")); lower && imageList)
            lower->setCurrentWidget(imageList);

        // The real box: the picture is taken while it waits for an answer.
        m_window->prompts().ask(QStringLiteral("成功解析大于 50 KB, 的图片为 %1 张！").arg(count), [](bool) {});
    }

    void grab()
    {
        QScreen* screen = m_window->screen();
        const QRect frame = m_window->frameGeometry();
        // Window id 0 grabs the screen area under the frame geometry, so the title bar and border
        // are in the picture, together with whatever lies over the window.
        const QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        const bool saved = shot.save(m_screenshot, "PNG");
        QTextStream(stderr) << "korvane: screenshot " << (saved ? "written to " : "failed: ") << m_screenshot << '\n';
        // The exit code tells a calling script whether the PNG was written.
        QCoreApplication::exit(saved ? 0 : 1);
    }

    Tfrmzurn* m_window;
    QElapsedTimer m_since;
    QString m_screenshot;
    bool m_timing;
    bool m_maximise;
    bool m_seen = false;
};

} // namespace

void watchStartup(Tfrmzurn* window, const QElapsedTimer& sinceMain)
{
    const QString screenshot = qEnvironmentVariable("KORVANE_SCREENSHOT");
    const bool timing = !qEnvironmentVariableIsEmpty("KORVANE_STARTUP_TIME");
    // With neither variable set, no filter is installed and start-up is unchanged.
    if (screenshot.isEmpty() && !timing) return;
    const bool maximise = !qEnvironmentVariableIsEmpty("KORVANE_SCREENSHOT_MAXIMISED");
    window->installEventFilter(new FirstPaint(window, sinceMain, screenshot, timing, maximise));
}
