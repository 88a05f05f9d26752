#pragma once
// The inside of the transfer core, shared by its two halves: one transfer on its curl
// handle (Transfer.cpp) and the session that drives many (TransferSession.cpp). Nothing
// outside src/net includes it.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <curl/curl.h>
#include <functional>
#include <memory>

#include "files/PictureInfo.h"
#include "files/Sha256.h"
#include "net/ExtraCa.h"
#include "net/ResponseHeaders.h"
#include "net/Transfer.h"

class ReplacingFile;

// Milliseconds on a monotonic clock.
qint64 nowMs();
// The address as curl takes it: blanks at the ends dropped, spaces and non-ASCII bytes
// percent-encoded (curl refuses them raw). Only http and https: curl would guess "http://"
// for an address without a scheme, which no browser-like client does. Empty otherwise.
QByteArray wireUrl(const QString& address);
// scheme://host:port, the unit of the per-host limit.
QByteArray hostKey(const QByteArray& url);

// What every transfer of a session is set up with besides its request.
struct SessionTies {
    CURLSH* share = nullptr;             // the process's cookies, names, TLS sessions and connections
    const ExtraCa* extraCa = nullptr;    // trusted besides the system's CAs
    qint64* received = nullptr;          // body bytes are added here as they arrive
    QSet<QString>* folders = nullptr;    // folders seen to exist: a file's is looked at once a run
    // Told, from inside curl, which protocol a host answered with (true: multiplexed).
    std::function<void(const QByteArray& host, bool multiplexed)> learnProtocol;
};

class Transfer {
public:
    Transfer(const TransferRequest& request, const NetworkLimits& limits, const SessionTies& ties, int id);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* easy() const { return m_easy; }
    const QByteArray& host() const { return m_host; }
    TransferRequest::Priority priority() const { return m_request.priority; }
    qint64 notBefore() const { return m_notBefore; }

    // Ready for (another) attempt; false when it failed before any request.
    bool prepare();
    // The multi handle would not take the transfer.
    void refused(CURLMcode code);
    // curl is done with the attempt.
    void finish(CURLcode code);
    bool wantsRetry() const;
    qint64 retryDelay() const;
    void scheduleRetry(qint64 delayMs) { m_notBefore = nowMs() + delayMs; }
    // What the attempt ended with; a complete file travels with it.
    TransferResult takeResult();

private:
    template <typename T> void set(CURLoption option, T value) { curl_easy_setopt(m_easy, option, value); }
    // The curl handle, made when the transfer first starts: a queued transfer holds no
    // buffers of its own.
    bool init();
    // Whether the target's folder is there (and the target no folder), before any request:
    // a run asks for no picture it has nowhere to put. Looked at once a folder: a folder
    // gone later, or a folder in the target's place, fails the file's writing instead.
    bool folderReady() const;
    // The temporary file beside the target, made when the first byte of a body comes (an
    // answer without a body, a 304 among them, writes nothing).
    bool openFile();
    static size_t onHeader(char* data, size_t size, size_t count, void* user);
    static size_t onBody(char* data, size_t size, size_t count, void* user);
    // A redirect that curl follows is a hop of the chain: its freshness bounds the chain's.
    void endHop();
    // The end of an answer's headers. The final answer (not a 1xx, not a redirect curl
    // follows) is decided on here; false ends the transfer.
    bool headersDone();
    // Whether the answer whose headers arrived is one curl follows to another address.
    bool followedRedirect() const;

    TransferRequest m_request;
    const NetworkLimits& m_limits;
    const SessionTies& m_ties;
    const int m_id;
    CURL* m_easy = nullptr;
    curl_slist* m_headers = nullptr;
    QByteArray m_url;
    QByteArray m_host;
    qint64 m_maxBytes = 0;
    TransferResult m_result;
    std::shared_ptr<ReplacingFile> m_file;
    Sha256 m_hash;
    PictureSizeReader m_pixels;   // read as the body comes: the file is not opened again for it
    ResponseHeaders m_answer;    // the headers of the answer arriving (each its own)
    bool m_tooLarge = false;
    bool m_draining = false;     // a body not wanted, read to its end and dropped
    qint64 m_chainFresh = -1;    // the least freshness of the redirects so far; -1: none yet
    int m_attempts = 0;
    qint64 m_startedMs = 0;      // when the first attempt started
    qint64 m_notBefore = 0;
    char m_error[CURL_ERROR_SIZE] = {};
};
