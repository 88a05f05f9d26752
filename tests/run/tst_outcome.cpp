// The stable words a failure is named by for scripts, whatever the reason's language.
#include <QtTest>

#include <cerrno>
#include <curl/curl.h>

#include "net/Transfer.h"
#include "run/Outcome.h"

class TestOutcome : public QObject {
    Q_OBJECT

private slots:
    // What the loopback tests cannot provoke cheaply: a full disk among them.
    void failureWords_data()
    {
        QTest::addColumn<int>("curlCode");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<QString>("clientError");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("timeLimit");   // TransferResult::TimeLimit
        QTest::newRow("error status") << int(CURLE_HTTP_RETURNED_ERROR) << 503 << false << "" << "http_503" << 0;
        QTest::newRow("error page kept") << int(CURLE_OK) << 410 << false << "" << "http_410" << 0;
        QTest::newRow("no answer in time") << int(CURLE_OPERATION_TIMEDOUT) << 0 << false << "" << "timeout" << 0;
        QTest::newRow("past the size cap") << int(CURLE_WRITE_ERROR) << 200 << true << "" << "too_large" << 0;
        QTest::newRow("declared past the cap") << int(CURLE_FILESIZE_EXCEEDED) << 200 << false << "" << "too_large" << 0;
        QTest::newRow("disk full") << int(CURLE_WRITE_ERROR) << 200 << false
                                   << "无法写入文件 /x/0.jpg（" + qt_error_string(ENOSPC) + "）" << "no_space" << 0;
        QTest::newRow("file not writable") << int(CURLE_WRITE_ERROR) << 200 << false
                                           << "无法写入文件 /x/0.jpg（" + qt_error_string(EACCES) + "）" << "cannot_write" << 0;
        QTest::newRow("too slow") << int(CURLE_ABORTED_BY_CALLBACK) << 200 << false << ""
                                  << "timeout" << int(TransferResult::TimeLimit::Stalled);
        QTest::newRow("past the time ceiling") << int(CURLE_ABORTED_BY_CALLBACK) << 200 << false << ""
                                               << "timeout" << int(TransferResult::TimeLimit::Ceiling);
        QTest::newRow("reset") << int(CURLE_RECV_ERROR) << 0 << false << "" << "connection_lost" << 0;
        QTest::newRow("certificate") << int(CURLE_PEER_FAILED_VERIFICATION) << 0 << false << "" << "tls_failed" << 0;
    }
    void failureWords()
    {
        QFETCH(int, curlCode);
        QFETCH(int, status);
        QFETCH(bool, tooLarge);
        QFETCH(QString, clientError);
        QFETCH(QString, word);
        QFETCH(int, timeLimit);
        TransferResult result;
        result.timeLimit = TransferResult::TimeLimit(timeLimit);
        result.curlCode = curlCode;
        result.status = status;
        result.tooLarge = tooLarge;
        result.clientError = clientError;
        QCOMPARE(result.errorWord(), word);
        const Failure failure = transferFailure(FailureKind::Picture, QStringLiteral("http://x/0.jpg"), result);
        QCOMPARE(failure.word, word);
        QCOMPARE(failure.status, status >= 400 ? status : 0);
        QCOMPARE(failure.reason, result.errorText());
    }

    // A picture whose transfer went well but whose file could not be put in place still
    // says why.
    void fileNotPlaced()
    {
        TransferResult result;
        result.status = 200;
        const Failure failure = pictureFailure(QStringLiteral("http://x/0.jpg"), result, QStringLiteral("/nonexistent/0.jpg"));
        QCOMPARE(failure.reason, QStringLiteral("无法写入文件 /nonexistent/0.jpg"));
        QCOMPARE(failure.word, QStringLiteral("cannot_write"));
    }
};

QTEST_GUILESS_MAIN(TestOutcome)
#include "tst_outcome.moc"
