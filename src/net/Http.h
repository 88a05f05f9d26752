#pragma once
#include <QByteArray>
#include <QString>

#include "files/Error.h"
#include "net/Transfer.h"

// The two ways the collectors ask for a page, as requests and what their results read as.

// A page's text as read by the plain fetch: the text, the charset the page declared (empty:
// read in the ANSI code page), and what went wrong when it did not load whole and well.
struct PageText {
    QString text;
    QByteArray charset;
    Error error;
};

// The plain fetch: a GET with the agent "Internet Explorer 6.0", redirects followed.
TransferRequest pageTextRequest(const QString& address);
// Its result decoded by the charset the page declares (header, else meta tag), else in the
// ANSI code page `codePage`; nothing but the error when the page did not load whole with a
// status below 400 (an error page, a body cut short, too slow, past the size cap).
PageText pageTextOf(const TransferResult& result, int codePage);

// The browser-like fetch: a GET with the agent "Mozilla/5.0", redirects followed.
TransferRequest webPageRequest(const QString& address);
// Its result decoded by the declared charset (header, else the page's meta tag), else byte
// by byte; nothing but the error when the page did not load whole with a status below 400.
PageText webPageOf(const TransferResult& result);
