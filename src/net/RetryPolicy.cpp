/*
 * Maps libcurl codes to error codes and retry hints, and decides from a finished transfer whether
 * to try again and how long to wait. A table lookup gives each code its meaning; codes not in it
 * fall back to a generic network error that is never retried. When the answer's status decides,
 * only 5xx and 429 are retried.
 */
#include "net/RetryPolicy.h"

#include "net/Transfer.h"

#include <curl/curl.h>

#include <algorithm>

namespace {

// What a libcurl code means for the run: its error code and whether another try may help.
// The answer's own status (CURLE_OK, CURLE_HTTP_RETURNED_ERROR) and a write error are read
// apart.
struct CodeMeaning {
    CURLcode curl;
    Error::Code code;
    bool retry;
};
constexpr CodeMeaning kCodeMeanings[] = {
    {CURLE_URL_MALFORMAT, Error::Code::BadAddress, false},
    {CURLE_UNSUPPORTED_PROTOCOL, Error::Code::BadAddress, false},
    {CURLE_COULDNT_RESOLVE_HOST, Error::Code::UnknownHost, false},
    {CURLE_COULDNT_RESOLVE_PROXY, Error::Code::UnknownProxy, false},
    {CURLE_COULDNT_CONNECT, Error::Code::Refused, false},
    {CURLE_OPERATION_TIMEDOUT, Error::Code::Timeout, true},
    {CURLE_TOO_MANY_REDIRECTS, Error::Code::TooManyRedirects, false},
    {CURLE_PARTIAL_FILE, Error::Code::ConnectionLost, true},
    {CURLE_RECV_ERROR, Error::Code::ConnectionLost, true},
    {CURLE_SEND_ERROR, Error::Code::ConnectionLost, true},
    {CURLE_GOT_NOTHING, Error::Code::ConnectionLost, true},
    {CURLE_HTTP2, Error::Code::StreamReset, true},
    {CURLE_HTTP2_STREAM, Error::Code::StreamReset, true},
    {CURLE_PEER_FAILED_VERIFICATION, Error::Code::TlsUntrusted, false},
    {CURLE_SSL_CONNECT_ERROR, Error::Code::TlsFailed, false},
    {CURLE_SSL_CACERT_BADFILE, Error::Code::TlsFailed, false},
    {CURLE_FILESIZE_EXCEEDED, Error::Code::TooLarge, false},
};
constexpr CodeMeaning kUnknownCode{CURLE_OK, Error::Code::NetworkError, false};

const CodeMeaning& meaningOf(int code)
{
    for (const CodeMeaning& m : kCodeMeanings)
        if (m.curl == code) return m;
    return kUnknownCode;
}

} // namespace

bool answerDecides(int curlCode) { return curlCode == CURLE_OK || curlCode == CURLE_HTTP_RETURNED_ERROR; }

Error::Code errorCodeOfCurl(int curlCode) { return meaningOf(curlCode).code; }

bool worthRetrying(const TransferResult& r, int attempts, const NetworkLimits& limits)
{
    // The ceiling ends retries outright. `attempts` counts the try just ended: with retries 2,
    // attempts 1 and 2 may retry and attempt 3 may not.
    if (r.timeLimit == TransferResult::TimeLimit::Ceiling || attempts > limits.retries) return false;
    if (answerDecides(r.curlCode)) return r.status >= 500 || r.status == 429;
    return meaningOf(r.curlCode).retry && !r.tooLarge && !r.stopped;
}

qint64 retryDelayMs(int attempts, qint64 retryAfterMs, const NetworkLimits& limits)
{
    // A server's Retry-After wins over the doubling, even when shorter, but is held to
    // maxRetryAfterMs.
    if (retryAfterMs >= 0) return std::min<qint64>(retryAfterMs, limits.maxRetryAfterMs);
    // Doubling capped at 1024 times the base: with retryDelayMs 500, attempt 1 waits 500, attempt
    // 3 waits 2000, and attempt 11 or later waits 512000.
    return qint64(limits.retryDelayMs) << std::clamp(attempts - 1, 0, 10);
}
