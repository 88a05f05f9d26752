/*
 * Helpers for the browser tests that turn WebEngineBrowser's answers through callbacks into
 * blocking calls, plus a main() that prepares the environment for running headless. answerOf runs
 * a local event loop until the callback fires, and the wrappers below each ask one question
 * through it.
 */
#pragma once
// main() for the browser tests: no display here, and Chromium refuses to run as root
// inside its sandbox.
#include <QApplication>
#include <QEventLoop>
#include <QtTest>
#include <functional>
#include <optional>
#include <unistd.h>

#include "browser/WebEngineBrowser.h"

// The browser's answer to a question, waited for on a local event loop (every question gets
// one, in time).
template <typename T> T answerOf(const std::function<void(std::function<void(T)>)>& ask)
{
    QEventLoop loop;
    std::optional<T> answer;
    ask([&](T value) {
        answer = std::move(value);
        loop.quit();
    });
    // The callback may fire before exec is reached; a quit() that comes before exec() does not
    // stop a later exec(), so the loop is entered only if no answer has arrived yet.
    if (!answer) loop.exec();
    return *answer;
}

inline bool loadedWithin(WebEngineBrowser& browser, int ms)
{
    return answerOf<bool>([&](auto answer) { browser.whenLoaded(ms, answer); });
}
inline int textLengthOf(WebEngineBrowser& browser) { return answerOf<int>([&](auto answer) { browser.rootTextLength(answer); }); }
inline QList<PageImage> imagesOf(WebEngineBrowser& browser, bool moreSources = false)
{
    return answerOf<QList<PageImage>>([&](auto answer) { browser.images(moreSources, answer); });
}
inline int imageCountOf(WebEngineBrowser& browser) { return answerOf<int>([&](auto answer) { browser.imageCount(answer); }); }
inline QVariant evaluated(WebEngineBrowser& browser, const QString& script, quint32 world = WebEngineBrowser::kOwnWorld)
{
    // The QVariant callback of evaluate is adapted to the one-argument form that answerOf expects.
    return answerOf<QVariant>([&](auto answer) { browser.evaluate(script, [answer](const QVariant& v) { answer(v); }, world); });
}

// Each variable is set only when it is empty, so values already in the environment win; all of
// them are set before QApplication is built, and the OpenGL context-sharing attribute must also
// come before it.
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
