#pragma once
// A browser for the collection's tests: each address is shown as the test wrote it, a
// moment later from the event loop, and every page asked for is recorded.
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include "marketplaces/PageRenderer.h"

class ScriptedRenderer : public PageRenderer {
public:
    int render(const QString& address, std::function<void(const RenderedPage&)> shown) override
    {
        asked << address;
        const int ticket = ++m_lastTicket;
        const RenderedPage page =
            pages.value(address, RenderedPage{{}, {}, {}, QStringLiteral("浏览器无法打开网页 ") + address});
        QTimer::singleShot(delayMs, &m_context, [this, ticket, page, shown = std::move(shown)] {
            if (!cancelled.contains(ticket)) shown(page);
        });
        return ticket;
    }
    void cancel(int ticket) override { cancelled.insert(ticket); }

    QHash<QString, RenderedPage> pages;   // by address; another is a page the browser could not show
    int delayMs = 10;
    QStringList asked;
    QSet<int> cancelled;

private:
    QObject m_context;
    int m_lastTicket = 0;
};
