#pragma once
// The real collector window for the window tests: a fresh save-location window and
// collector window per test, with error boxes, message boxes, opened folders, opened
// addresses and program ends recorded instead of shown. Mixed into the test class:
//
//     class TestX : public QObject, WindowFixture { ... };
//     void init() { QVERIFY(showWindow()); }   // or showWindow(settings)
//     void cleanup() { closeWindow(); }
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "DesktopRecorder.h"
#include "shell/WindowSettings.h"
#include "run/Job.h"
#include "settings/Unitsave.h"
#include "shell/Guard.h"
#include "shell/Unitzurn.h"
#include "shell/UserChoices.h"
#include "shell/WindowPrompts.h"

// The default settings but for the marketplaces' hosts.
inline WindowSettings windowSettingsWith(const MarketSettings& marketplaces)
{
    WindowSettings settings;
    settings.marketplaces = marketplaces;
    return settings;
}

class WindowFixture {
protected:
    std::unique_ptr<QTemporaryDir> m_folder;   // the current path, after enterTempFolder()
    std::unique_ptr<Tfrmsave> m_frmsave;
    std::unique_ptr<Tfrmzurn> m_window;
    QStringList m_errors;   // error boxes
    QStringList m_boxes;    // message boxes, each answered OK
    std::unique_ptr<DesktopRecorder> m_desktop;   // folders and addresses handed to the desktop
    int m_ended = 0;        // times the window asked to end the program

    // An empty temporary folder as the current path, until closeWindow().
    bool enterTempFolder()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        return QDir::setCurrent(m_folder->path());
    }

    // Both windows, new, the collector window built with `settings`; not shown. A first
    // start has no choices kept from an earlier window.
    void createWindow(const WindowSettings& settings = {}) { buildWindows(settings, true); }

    // createWindow(), then shown; false when it never reached the screen.
    bool showWindow(const WindowSettings& settings = {})
    {
        createWindow(settings);
        return exposeWindow();
    }

    // A later start, shown: new windows with the settings of the last ones and the choices
    // they left.
    bool reopenWindow()
    {
        buildWindows(m_settings, false);
        return exposeWindow();
    }

    // showWindow() over the default settings, in an empty temporary folder.
    bool showFreshWindow() { return enterTempFolder() && showWindow(); }

    void closeWindow()
    {
        m_window.reset();
        m_frmsave.reset();
        // No handler can run without the window, and the hooks must not outlive the test.
        Guard::setErrorHook({});
        m_desktop.reset();
        if (m_folder) {
            QDir::setCurrent(QDir::tempPath());
            m_folder.reset();
        }
    }

    // Until the window has nothing under way (a run, or the mail), and the boxes of its end
    // are shown; false when that takes longer than `ms`.
    bool waitIdle(int ms = 120000)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_window->isBusy() && clock.elapsed() < ms) QTest::qWait(5);
        QCoreApplication::processEvents();
        return !m_window->isBusy();
    }

    // A click that starts a run, and the run to its end.
    template <typename Button> void clickAndWait(Button* button)
    {
        button->click();
        QVERIFY(waitIdle());
    }

    // The window's control of that objectName; a missing one ends the test run, naming it.
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        T* found = m_window->findChild<T*>(name);
        if (!found) qFatal("no control named %s", qPrintable(name));
        return found;
    }

private:
    void buildWindows(const WindowSettings& settings, bool firstStart)
    {
        if (firstStart) UserChoices::forget();
        m_settings = settings;
        m_errors.clear();
        m_boxes.clear();
        m_desktop.reset();   // the old one gives up the schemes first
        m_desktop = std::make_unique<DesktopRecorder>();
        m_ended = 0;
        Guard::setErrorHook([this](const QString& text) { m_errors << text; });
        m_frmsave = std::make_unique<Tfrmsave>();
        m_window = std::make_unique<Tfrmzurn>(m_settings, m_frmsave.get());
        QObject::connect(m_window.get(), &Tfrmzurn::windowClosed, [this] { ++m_ended; });
        m_window->prompts().answerBox = [this](const QString& text, bool) { m_boxes << text; return true; };
    }

    bool exposeWindow()
    {
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }

    WindowSettings m_settings;   // the last windows' settings, for reopenWindow()
};
