#pragma once
#include <QByteArray>
#include <QString>

// Streams a run keeps open on one HTTP/2 connection at the most, whatever a server allows:
// past this many a connection's flow control, not the round trips, bounds a stage.
constexpr int kMaxH2Streams = 100;

// Bounds, parallelism and trust of a run's transfers (the run takes them from [network]
// of its settings).
struct NetworkLimits {
    int perHost = 6;                         // transfers at once to one host over HTTP/1.1
    int h2Streams = kMaxH2Streams;           // … over HTTP/2, streams of one connection (the server's
                                             // own limit holds where it is lower)
    int total = 16;                          // connections at once in all
    int connectTimeoutMs = 15000;
    int stallSeconds = 30;                   // the window over which minRate is averaged
    int minRate = 1024;                      // bytes a second; slower over stallSeconds: stalled
    int maxTransferSeconds = 600;            // a transfer ends by then in any case, retries included
    qint64 maxPageBytes = 64LL << 20;        // page text, decoded bytes
    qint64 maxPictureBytes = 256LL << 20;    // a picture, decoded bytes
    int retries = 2;                         // after a reset, a time-out, 5xx or 429
    int retryDelayMs = 1000;                 // first backoff; doubled each retry
    int maxRetryAfterMs = 30000;             // a server's Retry-After is honoured up to this
    QByteArray userAgent;                    // sent by every request; empty: the request's own
    qint64 maxReceiveRate = 0;               // bytes a second, each transfer; 0: no limit
    QString caFile;                          // extra CAs (PEM) trusted besides the system's

    // With at most `n` transfers at once (korvane-cli --parallel).
    NetworkLimits withParallel(int n) const;
};
