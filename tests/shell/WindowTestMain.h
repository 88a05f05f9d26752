#pragma once
// main() for the window tests: offscreen, no browser sandbox (tests may run as root), no
// user configuration, and a private trash folder, set before the application starts.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

inline void prepareWindowTestEnvironment(const QTemporaryDir& home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox --disable-background-networking");
    qputenv("KORVANE_CONFIG", home.filePath(QStringLiteral("absent.ini")).toLocal8Bit());
    QDir(home.path()).mkpath(QStringLiteral("data"));
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
}

// Runs `act` on the next modal dialog (a box or a chooser run by exec()) once it shows.
inline void whenModalShows(std::function<void(QWidget*)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(modal);
    });
    poll->start();
}

// Answers the next folder chooser with `folder` (one that exists), or cancels it when
// `folder` is empty; `shown` hears where the chooser opened.
inline void answerFolderChooser(const QString& folder, std::function<void(const QString& shown)> shown = {})
{
    whenModalShows([folder, shown = std::move(shown)](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        if (shown) shown(chooser ? chooser->directory().absolutePath() : QString::fromLatin1(modal->metaObject()->className()));
        if (!chooser || folder.isEmpty()) {
            modal->close();
            return;
        }
        chooser->setDirectory(folder);
        static_cast<QDialog*>(chooser)->accept();   // as its Choose button does
    });
}

template <typename TestClass>
int runWindowTest(int argc, char** argv)
{
    QTemporaryDir home;
    prepareWindowTestEnvironment(home);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestClass test;
    return QTest::qExec(&test, argc, argv);
}

#define KORVANE_WINDOW_TEST_MAIN(TestClass) \
    int main(int argc, char** argv) { return runWindowTest<TestClass>(argc, argv); }
