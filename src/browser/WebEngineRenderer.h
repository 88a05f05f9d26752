#pragma once
#include <QObject>
#include <QString>
#include <list>
#include <memory>

#include "marketplaces/PageRenderer.h"

// Product pages shown by Qt WebEngine for a collection, with the profile of the window's
// browser (its logins): each in a page of its own, in a view the screen never shows,
// opened, scrolled down as "自动滚屏" scrolls until it stays at its end and stops growing,
// then read. Up to `pagesAtOnce` pages are shown at once; the others wait their turn in
// the order they were asked for. Nothing here waits: every step is a callback.
class WebEngineRenderer : public PageRenderer {
public:
    // The scroll step and its period (the dynamic page's 滚屏范围 and 滚屏速度).
    struct Pace {
        int distance = 500;
        int periodMs = 200;
    };

    // Pages whose servers lead to a CA of `caFile` are trusted as the transfers trust them.
    explicit WebEngineRenderer(const QString& caFile = QString(), int pagesAtOnce = kPagesAtOnce);
    ~WebEngineRenderer() override;

    void setPace(const Pace& pace) { m_pace = pace; }

    int render(const QString& address, std::function<void(const RenderedPage&)> shown) override;
    void cancel(int ticket) override;

    // Pages shown at once: each takes a renderer process of the engine's (about 60 to
    // 100 MB); more than a few on two cores only queue for them.
    static constexpr int kPagesAtOnce = 4;

private:
    class Showing;
    struct Waiting {
        int ticket;
        QString address;
        std::function<void(const RenderedPage&)> shown;
    };

    void startWaiting();
    void ended(Showing* showing, const RenderedPage& page);

    QString m_caFile;
    int m_pagesAtOnce;
    Pace m_pace;
    int m_lastTicket = 0;
    std::list<Waiting> m_waiting;
    std::list<std::unique_ptr<Showing>> m_showing;
    QObject m_context;   // ends the callbacks with this object
};
