#pragma once
#include <QObject>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <utility>

#include "webpages/Browser.h"

class QWebEngineLoadingInfo;
class QWebEnginePage;

// The Browser over a Qt WebEngine page. WebEngine answers scripts asynchronously: each
// question gets its answer from the script's callback, or, after `waitMs`, the answer of
// no document, so a page that never finishes loading still answers what it holds. Nothing
// here waits or runs an event loop of its own.
class WebEngineBrowser : public Browser {
public:
    explicit WebEngineBrowser(QWebEnginePage* page, int waitMs = 5000);

    void navigate(const QString& url) override;
    // Waits as long as a script's answer: a page still loading then counts as opened.
    void whenOpened(std::function<void(const Error&)> answer) override;
    void showNotOpened(const QString& address, const QString& reason) override;
    // Switches a SilentPage; other pages have no silent mode.
    void setSilent(bool on) override;
    void rootTextLength(std::function<void(int)> answer) override;
    void images(bool moreSources, std::function<void(QList<PageImage>)> answer) override;
    void imageCount(std::function<void(int)> answer) override;
    void scrollBy(int dx, int dy) override;
    // Read with the page's own fetch() from the browser's cache, only for addresses the
    // page's resource timing shows it loaded.
    void loadedBytes(const QStringList& addresses, std::function<void(QList<QByteArray>)> answer) override;

    // For a run without a window: `loaded` gets true once the current load has finished,
    // or false when `ms` passed first.
    void whenLoaded(int ms, std::function<void(bool loaded)> loaded);
    // Whether the last finished load succeeded.
    bool lastLoadOk() const { return m_loadOk; }
    // Scroll position plus view height, and the document's full height; {-1, -1} without a
    // document. Equal values mean the view stands at the bottom.
    void scrollExtent(std::function<void(std::pair<int, int>)> answer);
    // Whether every picture element in view shows what it names, loaded: its lazy address
    // (once the page's script put it in place) or its own. False without a document.
    void viewShown(std::function<void(bool)> answer);

    // Runs a script (in a world of its own unless told otherwise, so the page's scripts
    // cannot get in the way); `answer` gets its result, or an invalid QVariant when none
    // came in time.
    void evaluate(const QString& script, std::function<void(const QVariant&)> answer, quint32 worldId = kOwnWorld);

    static constexpr quint32 kOwnWorld = 1;   // QWebEngineScript::ApplicationWorld

private:
    // What the engine tells of its loads: that of the page navigate() asked for decides
    // whenOpened().
    void loadingChanged(const QWebEngineLoadingInfo& info);

    QPointer<QWebEnginePage> m_page;
    int m_waitMs;
    bool m_loading = false;
    bool m_loadOk = true;
    QUrl m_asked;                 // the page navigate() asked for, until its load has begun
    bool m_opening = false;       // that page's load has begun and not ended
    Error m_openFailure;          // why that page could not be opened
    QList<std::function<void(const Error&)>> m_openWaiters;
    int m_nextQuestion = 0;   // tells apart the answers scripts leave behind for later
    QObject m_context;   // ends the page connections and timers with this object
};
