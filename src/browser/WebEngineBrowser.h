#pragma once
#include <QObject>
#include <QPointer>
#include <QVariant>

#include "webpages/Browser.h"

class QWebEnginePage;

// The Browser over a Qt WebEngine page. WebEngine answers scripts asynchronously: each
// call waits for its answer in a local event loop (user input held back), at most
// `waitMs`, so a page that never finishes loading still answers what it holds, or
// counts as no document.
class WebEngineBrowser : public Browser {
public:
    explicit WebEngineBrowser(QWebEnginePage* page, int waitMs = 5000);

    void navigate(const QString& url) override;
    // Switches a SilentPage; other pages have no silent mode.
    void setSilent(bool on) override;
    int rootTextLength() override;
    QList<PageImage> images() override;
    int imageCount() override;
    void scrollBy(int dx, int dy) override;

    // For a run without a window: waits until the current load has finished (true) or
    // `ms` have passed (false).
    bool waitForLoad(int ms);
    // Whether the last finished load succeeded.
    bool lastLoadOk() const { return m_loadOk; }
    // Scroll position plus view height, and the document's full height; {-1, -1}
    // without a document. Equal values mean the view stands at the bottom.
    std::pair<int, int> scrollExtent();

    // Runs a script (in a world of its own unless told otherwise, so the page's scripts
    // cannot get in the way) and waits for its result; an invalid QVariant when no
    // answer came in time.
    QVariant evaluate(const QString& script, quint32 worldId = kOwnWorld);

    static constexpr quint32 kOwnWorld = 1;   // QWebEngineScript::ApplicationWorld

private:
    QPointer<QWebEnginePage> m_page;
    int m_waitMs;
    bool m_loading = false;
    bool m_loadOk = true;
    QObject m_context;   // ends the page connections with this object
};
