#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "net/NetworkLimits.h"
#include "text/Errors.h"

class ReplacingFile;

struct TransferResult;

struct TransferRequest {
    enum class Method { Get, Head };
    QString address;
    Method method = Method::Get;
    QByteArray userAgent;          // empty: no User-Agent header
    bool followRedirects = true;
    bool failOnError = false;      // a status of 400 or more fails the transfer, no body kept
    QString file;                  // the body goes to a temporary file beside this path
    qint64 maxBytes = -1;          // -1: the page cap (memory) or the picture cap (file)
    QList<QByteArray> headers;     // extra request headers, "Name: value"
    // Decides on the final answer's headers (a 2xx status; `status`, `contentLength`,
    // validators filled) whether its body is wanted. A body not wanted is not kept: the
    // transfer ends there, or, when little of it remains, is read to its end (so its
    // connection stays usable) and dropped. Called inside the transfer core: it must not
    // wait or pump. Asks for the body's own length (no compressed encoding) like a HEAD.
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
    bool tooLarge = false;         // stopped at the size cap
    bool stopped = false;          // ended by a stop request
    bool answered = false;         // the final answer's status line and headers arrived
    bool declined = false;         // its body was not wanted (the request's `accept`)
    TimeLimit timeLimit = TimeLimit::None;   // ended as too slow, or at the time ceiling
    qint64 contentLength = -1;     // as declared by the last response
    qint64 bytes = 0;              // body bytes received (decoded)
    QByteArray contentType;
    QString finalAddress;
    QByteArray etag;
    QByteArray lastModified;
    qint64 freshSeconds = 0;       // how long the answer stays fresh by its own headers
    QByteArray sha256;             // file transfers: the body's SHA-256, lower-case hex
    QByteArray body;               // memory transfers
    std::shared_ptr<ReplacingFile> file;    // file transfers: the complete body, not yet in place
                                            // (none for an answer without a body: a 304)

    bool transportOk() const { return curlCode == 0; }
    bool ok() const { return transportOk() && status < 400 && !declined; }
    // What went wrong, in a few Chinese words, for error boxes and failure lists:
    // "HTTP 404 Not Found", "无法连接服务器", …; empty when nothing did.
    QString errorText() const;
    // The same as a stable word for scripts, never translated: "http_<status>", "timeout",
    // "too_large", "refused", "unknown_host", "connection_lost", "tls_failed", "no_space", …
    QString errorWord() const;
};

// A run asked to stop (the stop button, closing the window, SIGINT). Unwinds the run.
class RunStopped : public KorvaneError {
public:
    RunStopped();
};

// One run's transfers over one libcurl multi handle: connections to a host are kept
// alive and reused, up to `perHost` transfers to a host (`h2Streams` to one that speaks
// HTTP/2, as streams of one connection) and `total` connections in all run at once.
// While it waits it calls `pump` at least every 30 ms and, when `stopRequested` says so,
// aborts every transfer (their temporary files go) and throws RunStopped.
class TransferSession {
public:
    struct Waiter {
        std::function<void()> pump;
        std::function<bool()> stopRequested;
        std::function<void(qint64 bytes)> received;   // after each finished transfer
    };

    explicit TransferSession(const NetworkLimits& limits, Waiter waiter = {});
    ~TransferSession();
    TransferSession(const TransferSession&) = delete;
    TransferSession& operator=(const TransferSession&) = delete;

    const NetworkLimits& limits() const;

    // Queues a transfer; it starts when the limits allow. Returns its id.
    int add(const TransferRequest& request);
    bool isDone(int id) const;
    // The result of a finished transfer; the transfer is forgotten.
    TransferResult take(int id);
    // Aborts a transfer (finished or not) and forgets it.
    void drop(int id);
    // Runs transfers until at least one more has finished, or for up to one poll
    // interval when `poll` is true. Throws RunStopped.
    void step();
    // Throws RunStopped, every transfer aborted, when the run was asked to stop.
    void checkStop();
    // Runs one transfer to its end.
    TransferResult run(const TransferRequest& request);
    // Runs a transfer the caller set up on its own curl easy handle (another protocol),
    // with the session's time bounds, pump and stop. Returns its CURLcode.
    int perform(void* easy);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Puts a finished file transfer in the place of the file it was asked for.
bool commitDownload(TransferResult& result);
