#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// A product page as the embedded browser shows it: its scripts run, scrolled to its end as
// the dynamic page's automatic scrolling does, so that what they build and load is there.
struct RenderedPage {
    QString address;        // where the browser ended up; empty: where it was sent
    QString html;           // the document's markup then, what the scripts added included
    QStringList pictures;   // its picture elements' pictures in page order, as ②解析 reads them:
                            // lazy and srcset addresses chosen, placeholders and trackers left out
    QString problem;        // why the browser could not show the page; empty when it could
};

// How a collection has a page rendered: declared here, provided by the front end (the
// window's browser, or korvane-cli's browser program), so the collection stays below it.
// A page is answered once, from the event loop and never from inside render(); pages may
// be rendered several at once.
class PageRenderer {
public:
    virtual ~PageRenderer() = default;
    // Opens `address`; `shown` gets the page as the browser showed it. Returns a ticket.
    virtual int render(const QString& address, std::function<void(const RenderedPage& page)> shown) = 0;
    // The page of `ticket` is no longer wanted: its `shown` is never called.
    virtual void cancel(int ticket) = 0;
};
