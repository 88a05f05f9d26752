#pragma once
#include <QtGlobal>

#include "files/Error.h"
#include "net/NetworkLimits.h"

struct TransferResult;

// When a transfer that ended badly is tried again, and after how long. Pure: it reads
// what the transfer ended with and the limits, nothing of libcurl's handles.

// Whether the answer's status, not the client, tells how a transfer with this libcurl code
// ended (it succeeded as a transfer, or stopped at an error status).
bool answerDecides(int curlCode);
// The error a libcurl code that broke the transfer off stands for.
Error::Code errorCodeOfCurl(int curlCode);
// Whether another try may help after attempt number `attempts` (1: the first) ended as
// `result`: an answer the server may give differently later (5xx, 429), or a transport
// that broke off (time-out, connection lost, stream reset), never past the ceiling on a
// transfer's time, the size cap or a stop, and no more than `limits.retries` times.
bool worthRetrying(const TransferResult& result, int attempts, const NetworkLimits& limits);
// The pause before the next try after attempt `attempts`: the first delay doubled each
// time, or the server's Retry-After (`retryAfterMs`, -1 when none) held to its ceiling.
qint64 retryDelayMs(int attempts, qint64 retryAfterMs, const NetworkLimits& limits);
