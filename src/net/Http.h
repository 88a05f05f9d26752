#pragma once
#include <QByteArray>
#include <QString>

#include "text/Errors.h"

class TransferSession;
struct TransferRequest;
struct TransferResult;

// The HTTP helpers of the collectors, each over the caller's session: the run's
// connections, bounds, pump and stop.

// Body of a plain GET (agent "Internet Explorer 6.0", redirects followed, proxy from the
// environment), decoded by the charset the page declares (header, else meta tag), else in
// the ANSI code page `codePage`. No status check; empty when the address cannot be
// opened. Never throws, but for RunStopped when the run is asked to stop.
QString UrlGetStr(TransferSession& net, const QString& URL, int codePage);

// What UrlGetStr reads, and how: the text, the charset the page declared (empty: read in
// the ANSI code page), and what went wrong when the page did not load whole and well.
struct PageText {
    QString text;
    QByteArray charset;
    QString failure;
};
PageText fetchPageText(TransferSession& net, const QString& URL, int codePage);

// The requests behind UrlGetStr and GetWebPage, and what their results read as, for pages
// fetched ahead of their turn.
TransferRequest pageTextRequest(const QString& URL);
PageText pageTextOf(const TransferResult& result, int codePage);
TransferRequest webPageRequest(const QString& Url);
QString webPageOf(const QString& Url, const TransferResult& result);   // throws as GetWebPage

// Body of a GET (agent "Mozilla/5.0", redirects followed), decoded by the declared
// charset (header, else the page's meta tag), else byte by byte. Throws ClientError
// with the client's text on failure or an error status.
QString GetWebPage(TransferSession& net, const QString& Url);

// Downloads into `Dest`, replacing it only when the whole body arrived with a status
// below 400; never creates folders. True on success, false otherwise. Never throws, but for
// RunStopped when the run is asked to stop.
bool DownloadFile(TransferSession& net, const QString& Source, const QString& Dest);

// Content-Length of a HEAD answer (redirects not followed), or -1 without one; 64 bits,
// so a picture past 2 GiB is not a negative size. Throws ClientError on a failed
// connection or an error status.
qint64 GetUrlFileSize(TransferSession& net, const QString& aURL);

// The request behind DownloadFile, for batches of them.
TransferRequest pictureDownload(const QString& source, const QString& dest);
// The error GetUrlFileSize throws for a failed size query; also that of a picture's GET
// that stands in for the size query (no answer, or an error status).
ClientError sizeQueryError(const QString& address, const TransferResult& result);
