// When a transfer that ended badly is tried again, and the pause before it.
#include <QtTest>

#include <curl/curl.h>

#include "net/RetryPolicy.h"
#include "net/Transfer.h"

// Registering TimeLimit as a metatype lets QTest use it as a column type and lets QFETCH read it
// back.
Q_DECLARE_METATYPE(TransferResult::TimeLimit)

class tst_retrypolicy : public QObject {
    Q_OBJECT

private slots:
    // Each row is a finished transfer plus how many attempts it has had, checked against two
    // allowed retries.
    void retries_data()
    {
        QTest::addColumn<int>("curlCode");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<TransferResult::TimeLimit>("timeLimit");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("retry");
        using TL = TransferResult::TimeLimit;
        QTest::newRow("200") << int(CURLE_OK) << 200 << false << false << TL::None << 1 << false;
        QTest::newRow("404") << int(CURLE_HTTP_RETURNED_ERROR) << 404 << false << false << TL::None << 1 << false;
        QTest::newRow("429") << int(CURLE_OK) << 429 << false << false << TL::None << 1 << true;
        QTest::newRow("500") << int(CURLE_OK) << 500 << false << false << TL::None << 1 << true;
        // The same curl code as the 404 row, so the HTTP status rather than the curl code decides.
        // At attempt 2 of a two-retry limit, a retry is still allowed.
        QTest::newRow("503 as an error") << int(CURLE_HTTP_RETURNED_ERROR) << 503 << false << false << TL::None << 2 << true;
        // At attempt 3 the two retries are spent, so even a retryable 503 stops here.
        QTest::newRow("503 past the retries") << int(CURLE_OK) << 503 << false << false << TL::None << 3 << false;
        QTest::newRow("time-out") << int(CURLE_OPERATION_TIMEDOUT) << 0 << false << false << TL::None << 1 << true;
        // A stall counts as a time-out to retry, but hitting the ceiling does not.
        QTest::newRow("stalled") << int(CURLE_OPERATION_TIMEDOUT) << 0 << false << false << TL::Stalled << 1 << true;
        QTest::newRow("at the ceiling") << int(CURLE_OPERATION_TIMEDOUT) << 0 << false << false << TL::Ceiling << 1 << false;
        // A receive error is retried even after a 200 status has arrived, because the body was cut
        // off.
        QTest::newRow("connection lost") << int(CURLE_RECV_ERROR) << 200 << false << false << TL::None << 1 << true;
        QTest::newRow("stream reset") << int(CURLE_HTTP2_STREAM) << 0 << false << false << TL::None << 1 << true;
        // Being stopped, or too large in the next row, wins over a curl code that would otherwise
        // be retried.
        QTest::newRow("lost, stopped") << int(CURLE_RECV_ERROR) << 0 << false << true << TL::None << 1 << false;
        QTest::newRow("lost, too large") << int(CURLE_PARTIAL_FILE) << 0 << true << false << TL::None << 1 << false;
        QTest::newRow("refused") << int(CURLE_COULDNT_CONNECT) << 0 << false << false << TL::None << 1 << false;
        QTest::newRow("unknown host") << int(CURLE_COULDNT_RESOLVE_HOST) << 0 << false << false << TL::None << 1 << false;
        QTest::newRow("untrusted") << int(CURLE_PEER_FAILED_VERIFICATION) << 0 << false << false << TL::None << 1 << false;
        // A write error is not retried even though the server answered 200.
        QTest::newRow("write error") << int(CURLE_WRITE_ERROR) << 200 << false << false << TL::None << 1 << false;
    }
    void retries()
    {
        QFETCH(int, curlCode);
        QFETCH(int, status);
        QFETCH(bool, tooLarge);
        QFETCH(bool, stopped);
        QFETCH(TransferResult::TimeLimit, timeLimit);
        QFETCH(int, attempts);
        QFETCH(bool, retry);
        TransferResult result;
        result.curlCode = curlCode;
        result.status = status;
        result.tooLarge = tooLarge;
        result.stopped = stopped;
        result.timeLimit = timeLimit;
        NetworkLimits limits;
        limits.retries = 2;
        QCOMPARE(worthRetrying(result, attempts, limits), retry);
    }

    void delays_data()
    {
        QTest::addColumn<int>("attempts");
        QTest::addColumn<qint64>("retryAfterMs");
        QTest::addColumn<qint64>("delayMs");
        // With a 1000 ms base, attempt n waits 1000·2^(n−1): attempt 1 waits 1000 ms and attempt 3
        // waits 4000 ms. A retryAfterMs of −1 means there was no Retry-After.
        QTest::newRow("first") << 1 << qint64(-1) << qint64(1000);
        QTest::newRow("doubled") << 3 << qint64(-1) << qint64(4000);
        // The doubling stops at 1024 times the base, so attempt 40 waits 1,024,000 ms.
        QTest::newRow("doubling stops") << 40 << qint64(-1) << qint64(1000) * 1024;
        QTest::newRow("Retry-After") << 1 << qint64(5000) << qint64(5000);
        // A Retry-After of 0 replaces the 2000 ms backoff of attempt 2, so the retry comes at
        // once.
        QTest::newRow("Retry-After now") << 2 << qint64(0) << qint64(0);
        // An hour's Retry-After is held to maxRetryAfterMs, which is 30000.
        QTest::newRow("Retry-After held") << 1 << qint64(3600000) << qint64(30000);
    }
    void delays()
    {
        QFETCH(int, attempts);
        QFETCH(qint64, retryAfterMs);
        QFETCH(qint64, delayMs);
        NetworkLimits limits;
        limits.retryDelayMs = 1000;
        limits.maxRetryAfterMs = 30000;
        QCOMPARE(retryDelayMs(attempts, retryAfterMs, limits), delayMs);
    }

    // The error a transport failure stands for.
    void errorCodes()
    {
        QCOMPARE(errorCodeOfCurl(CURLE_OPERATION_TIMEDOUT), Error::Code::Timeout);
        QCOMPARE(errorCodeOfCurl(CURLE_HTTP2), Error::Code::StreamReset);
        QCOMPARE(errorCodeOfCurl(CURLE_COULDNT_RESOLVE_PROXY), Error::Code::UnknownProxy);
        // A curl code with no error of its own falls back to the general NetworkError.
        QCOMPARE(errorCodeOfCurl(CURLE_SSL_ENGINE_NOTFOUND), Error::Code::NetworkError);
    }
};

QTEST_GUILESS_MAIN(tst_retrypolicy)
#include "tst_retrypolicy.moc"
