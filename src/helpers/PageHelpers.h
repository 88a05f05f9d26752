#pragma once
#include <QString>
#include <functional>

#include "Errors.h"

class TransferSession;
struct TransferRequest;
struct TransferResult;

// The page and text helpers every collector rests on. The network helpers come in two
// forms: over the caller's session (the run's connections, bounds, pump and stop), and
// plain, with a session of their own for the one call.

// The text between the first left marker and the first right marker behind it,
// markers matched without regard to the case of A-Z. Empty when a marker is missing,
// nothing stands between them, or `html` is only white space.
QString SubString(const QString& html, const QString& Cstr_L, const QString& Cstr_R);

// Splits the page text at link starts and quotes; the pieces containing `guolv`, as a
// list text (each followed by CR LF). Pages of the Taobao or Tmall domain split at "//",
// others at "http".
QString lianjie(const QString& daima, const QString& wangzhi, const QString& guolv);

// Body of a plain GET (agent "Internet Explorer 6.0", redirects followed, proxy from the
// environment), decoded by the charset the page declares (header, else meta tag), else in
// the ANSI code page. No status check; empty when the address cannot be opened. Never throws, but for RunStopped when the run is asked to stop.
QString UrlGetStr(const QString& URL);
QString UrlGetStr(TransferSession& net, const QString& URL);

// What UrlGetStr reads, and how: the text, the charset the page declared (empty: read in
// the ANSI code page), and what went wrong when the page did not load whole and well.
struct PageText {
    QString text;
    QByteArray charset;
    QString failure;
};
PageText fetchPageText(TransferSession& net, const QString& URL);

// The requests behind UrlGetStr and GetWebPage, and what their results read as, for pages
// fetched ahead of their turn.
TransferRequest pageTextRequest(const QString& URL);
PageText pageTextOf(const TransferResult& result);
TransferRequest webPageRequest(const QString& Url);
QString webPageOf(const QString& Url, const TransferResult& result);   // throws as GetWebPage

// Body of a GET (agent "Mozilla/5.0", redirects followed), decoded by the declared
// charset (header, else the page's meta tag), else byte by byte. Throws ClientError
// with the client's text on failure or an error status.
QString GetWebPage(const QString& Url);
QString GetWebPage(TransferSession& net, const QString& Url);

// Downloads into `Dest`, replacing it only when the whole body arrived with a status
// below 400; never creates folders. True on success, false otherwise. Never throws, but for
// RunStopped when the run is asked to stop.
bool DownloadFile(const QString& Source, const QString& Dest);
bool DownloadFile(TransferSession& net, const QString& Source, const QString& Dest);

// Content-Length of a HEAD answer (redirects not followed), or -1 without one.
// Throws ClientError on a failed connection or an error status.
qint32 GetUrlFileSize(const QString& aURL);
qint32 GetUrlFileSize(TransferSession& net, const QString& aURL);

// The requests behind GetUrlFileSize and DownloadFile, for batches of them.
TransferRequest sizeQuery(const QString& address);
TransferRequest pictureDownload(const QString& source, const QString& dest);
// The error GetUrlFileSize throws for a failed size query.
ClientError sizeQueryError(const QString& address, const TransferResult& result);

// The file's size as short text: "512B", "38K", "1.50M", "2.25G"; "-1B" when missing.
QString GetFileSizeStr(const QString& fName);

// Moves the file or folder to the trash, silently; the outcome is not reported.
void DeleteDir(const QString& fn);
