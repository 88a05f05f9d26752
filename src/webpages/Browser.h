#pragma once
#include <QList>
#include <QString>

// A picture element of the browser's document: its `name` attribute and its `src` as the
// browser resolved it (absolute).
struct PageImage {
    QString name;
    QString src;
    bool operator==(const PageImage&) const = default;
};

// The embedded browser as the dynamic collector sees it. Every call returns when its
// answer is there, or after a bounded wait: a page that is still loading still answers
// with what it holds.
class Browser {
public:
    virtual ~Browser() = default;

    // Starts loading the address; returns at once.
    virtual void navigate(const QString& url) = 0;
    // On: the page's own dialogs, script errors and certificate prompts are not shown.
    virtual void setSilent(bool on) = 0;
    // Characters of the text of the document's root element; -1 when there is no document.
    virtual int rootTextLength() = 0;
    // The picture elements in document order, as loaded so far (none without a document).
    virtual QList<PageImage> images() = 0;
    // The number of picture elements now.
    virtual int imageCount() = 0;
    // Scrolls the document's view; past the end is harmless, no document does nothing.
    virtual void scrollBy(int dx, int dy) = 0;
};
