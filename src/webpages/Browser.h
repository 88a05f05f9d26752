#pragma once
#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

#include "files/Error.h"

// Where the document shows a picture. Picture elements are always asked for; the others
// only when more sources are (更多来源).
enum class PictureSource {
    Element,      // <img>
    Background,   // a CSS background: `src` is its background-image value, url()s and all
    Link,         // <a href>: `src` is the link's target
    Metadata,     // og:image, <link rel="image_src">, <video poster>: `src` is its address
    ScriptLoad,   // a resource timing entry: `src` is its address, `initiator` its initiatorType
    Icon,         // the page's own icons (<link rel="icon">, /favicon.ico): never pictures of the page
};

// A picture element of the browser's document (or of a same-origin frame in it): its
// `name` attribute, its `src` as the browser resolved it (absolute), and what modern
// markup says beside it (PageImages.h picks the address from all of it). With more
// sources, also each other place that names a picture, as `source` says.
struct PageImage {
    QString name;
    QString src;
    QStringList lazy{};       // the lazy attributes it has, in the order of lazyAttributes()
    QStringList srcsets{};    // the srcset of each <source> of its <picture>, then its own
    QString base{};           // what the attributes' relative addresses resolve against
    QString current{};        // the address loaded now (currentSrc)
    QSize natural{};          // the pixel size of what is loaded; invalid when nothing is
    QSize declared{-1, -1};   // its width and height attributes; -1 where absent
    PictureSource source = PictureSource::Element;
    QString initiator{};      // ScriptLoad: what asked for it ("img", "css", "fetch", …)
    bool operator==(const PageImage&) const = default;
};

// The embedded browser as the dynamic collector sees it. A question is answered once, from
// the event loop, when the browser answers or after a bounded wait: a page that is still
// loading answers with what it holds, and no document with what none holds (-1, no
// pictures). Nothing here waits.
class Browser {
public:
    virtual ~Browser() = default;

    // Starts loading the address; returns at once.
    virtual void navigate(const QString& url) = 0;
    // Whether the page navigate() last asked for could be opened, told once the browser
    // knows, or after a bounded wait: no error when it opened (or is still loading), else
    // why not (no answer from its server, an error status).
    virtual void whenOpened(std::function<void(const Error& failure)> answer) = 0;
    // Shows, in place of the document, a page of our own saying that `address` could not
    // be opened and why: never the engine's own error page, as if it were the page.
    virtual void showNotOpened(const QString& address, const QString& reason) = 0;
    // On: the page's own dialogs, script errors and certificate prompts are not shown.
    virtual void setSilent(bool on) = 0;
    // Characters of the text of the document's root element; -1 when there is no document.
    virtual void rootTextLength(std::function<void(int length)> answer) = 0;
    // The picture elements in document order, those of same-origin frames at their
    // frame's place, as loaded so far (none without a document). With `moreSources`, also
    // the other places that name pictures: those of elements in document order among the
    // picture elements, then the document's resource timing entries in the order they
    // started (a frame's after its elements).
    virtual void images(bool moreSources, std::function<void(QList<PageImage> images)> answer) = 0;
    // The number of those picture elements now.
    virtual void imageCount(std::function<void(int count)> answer) = 0;
    // Scrolls the document's view; past the end is harmless, no document does nothing.
    virtual void scrollBy(int dx, int dy) = 0;
    // The bytes of each of `addresses` that the page has loaded, as the browser keeps them,
    // where the page may read them (its own origin's, or a server's that lets any page);
    // empty for the others. Nothing is asked of a server. This one knows none.
    virtual void loadedBytes(const QStringList& addresses, std::function<void(QList<QByteArray> bytes)> answer)
    {
        answer(QList<QByteArray>(addresses.size()));
    }
};
