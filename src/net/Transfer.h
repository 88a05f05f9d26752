#pragma once
#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

#include "files/Error.h"
#include "net/NetworkLimits.h"

class ReplacingFile;

struct TransferResult;

struct TransferRequest {
    enum class Method { Get, Head };
    // Pages go ahead of pictures waiting for a connection: what they name keeps the
    // connections busy.
    enum class Priority { Normal, High };
    QString address;
    Method method = Method::Get;
    Priority priority = Priority::Normal;
    QByteArray userAgent;          // empty: no User-Agent header
    bool followRedirects = true;
    bool failOnError = false;      // a status of 400 or more fails the transfer, no body kept
    QString file;                  // the body goes to a temporary file beside this path
    qint64 maxBytes = -1;          // -1: the page cap (memory) or the picture cap (file)
    QList<QByteArray> headers;     // extra request headers, "Name: value"
    // Decides on the final answer's headers (a 2xx status; `status`, `contentLength`,
    // `contentType`, validators filled) whether its body is wanted. A body not wanted is not kept: the
    // transfer ends there, or, when little of it remains, is read to its end (so its
    // connection stays usable) and dropped. Called inside the transfer core: it must only
    // look at its argument and values of its own. Asks for the body's own length (no
    // compressed encoding) like a HEAD.
    std::function<bool(const TransferResult& headers)> accept;
};

// What one transfer ended with. `ok()` means the whole body arrived with a status below
// 400 (a HEAD: the headers arrived).
struct TransferResult {
    enum class TimeLimit { None, Stalled, Ceiling };

    int curlCode = 0;              // 0: the transport succeeded
    long status = 0;               // the last response's status, 0 when none came
    QByteArray statusLine;         // "HTTP/1.1 404 Not Found"
    QString clientError;           // the client's own text for a failed transport
    Error writeError;              // the body could not be written to its file
    bool tooLarge = false;         // stopped at the size cap
    bool stopped = false;          // ended by a stop request
    bool answered = false;         // the final answer's status line and headers arrived
    bool declined = false;         // its body was not wanted (the request's `accept`)
    bool redirected = false;       // the final answer came from another address
    TimeLimit timeLimit = TimeLimit::None;   // ended as too slow, or at the time ceiling
    qint64 contentLength = -1;     // as declared by the last response
    qint64 bytes = 0;              // body bytes received (decoded)
    QByteArray contentType;
    QString finalAddress;
    QByteArray etag;               // the final answer's validators; none when it was redirected
    QByteArray lastModified;
    qint64 freshSeconds = 0;       // how long every answer of the chain stays fresh by its own headers
    QByteArray sha256;             // file transfers: the body's SHA-256, lower-case hex
    QByteArray firstBytes;         // file transfers: the body's first bytes, for sniffing its format
    QSize pixels;                  // file transfers: the picture's pixel size, read from its header
    QByteArray body;               // memory transfers
    std::shared_ptr<ReplacingFile> file;    // file transfers: the complete body, not yet in place
                                            // (none for an answer without a body: a 304)

    bool transportOk() const { return curlCode == 0; }
    bool ok() const { return transportOk() && status < 400 && !declined; }
    // What went wrong as a value; none when nothing did.
    Error error() const;
};

// One run's transfers over one libcurl multi handle, driven by the event loop of the thread
// that made it (libcurl's socket interface on socket notifiers and a timer): nothing here
// waits. Connections to a host are kept alive and reused, up to `perHost` transfers to a host
// (`h2Streams` to one that speaks HTTP/2, as streams of one connection) and `total`
// connections in all run at once; a transfer that fails where another try may help is tried
// again after a pause. Each transfer's `finished` is called once from the event loop with
// its result, never from inside start(); a cancelled transfer's never is, and its temporary
// file goes. Destroying the session cancels what still runs.
class TransferSession {
public:
    using Finished = std::function<void(TransferResult result)>;

    explicit TransferSession(const NetworkLimits& limits);
    ~TransferSession();
    TransferSession(const TransferSession&) = delete;
    TransferSession& operator=(const TransferSession&) = delete;

    const NetworkLimits& limits() const;

    // Queues a transfer; it starts when the limits allow. Returns its id.
    int start(const TransferRequest& request, Finished finished);
    // Aborts a transfer, running or queued; its `finished` is not called.
    void cancel(int id);
    // Aborts every transfer.
    void cancelAll();
    // Transfers started and not yet finished or cancelled.
    int pending() const;

    // Told of body bytes as they arrive, summed between two turns of the event loop.
    void setReceivedHook(std::function<void(qint64 bytes)> received);

    // Runs a transfer the caller set up on its own curl easy handle (another protocol)
    // with the session's time bounds; `finished` gets its CURLcode. One at a time.
    int startOwn(void* easy, std::function<void(int curlCode)> finished);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Puts a finished file transfer in the place of the file it was asked for. An error
// value when it failed: the transfer's own, an answer without a body, a body that is no
// picture (told by its first bytes), or the file that could not be put in place.
Error commitDownload(TransferResult& result);
