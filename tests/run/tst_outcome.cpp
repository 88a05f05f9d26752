// The stable words a failure is named by for scripts, whatever the reason's language, and
// the reasons beside them.
#include <QtTest>

#include <cerrno>
#include <curl/curl.h>

#include "net/Transfer.h"
#include "run/ErrorWords.h"
#include "run/Outcome.h"

// Registering Error as a Qt meta-type is what lets reasons_data use it as a column and reasons()
// fetch it with QFETCH.
Q_DECLARE_METATYPE(Error)

class TestOutcome : public QObject {
    Q_OBJECT

private slots:
    // What the loopback tests cannot provoke cheaply: a full disk among them.
    void failureWords_data()
    {
        // Each row becomes one TransferResult, and both wordOf and transferFailure must name it
        // with the row's word.
        QTest::addColumn<int>("curlCode");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<QString>("clientError");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("timeLimit");   // TransferResult::TimeLimit
        // This row and the next show that the word follows the HTTP status, both when curl reports
        // the error itself and when curl succeeded but a 410 page was kept.
        QTest::newRow("error status") << int(CURLE_HTTP_RETURNED_ERROR) << 503 << false << "" << "http_503" << 0;
        QTest::newRow("error page kept") << int(CURLE_OK) << 410 << false << "" << "http_410" << 0;
        QTest::newRow("no answer in time") << int(CURLE_OPERATION_TIMEDOUT) << 0 << false << "" << "timeout" << 0;
        // too_large is reached two ways: the tooLarge flag on a plain write error, or curl's own
        // file size code with the flag left false.
        QTest::newRow("past the size cap") << int(CURLE_WRITE_ERROR) << 200 << true << "" << "too_large" << 0;
        QTest::newRow("declared past the cap") << int(CURLE_FILESIZE_EXCEEDED) << 200 << false << "" << "too_large" << 0;
        // These two rows share curl's write error and status 200 with the too_large row; only the
        // errno in writeError, set in failureWords, tells no_space and cannot_write apart.
        QTest::newRow("disk full") << int(CURLE_WRITE_ERROR) << 200 << false << "ENOSPC" << "no_space" << 0;
        QTest::newRow("file not writable") << int(CURLE_WRITE_ERROR) << 200 << false << "EACCES" << "cannot_write" << 0;
        // Both rows aborted by the callback expect timeout, whichever TimeLimit caused the abort.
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
        // Only the fields below are set; everything else keeps the TransferResult defaults.
        TransferResult result;
        result.timeLimit = TransferResult::TimeLimit(timeLimit);
        result.curlCode = curlCode;
        result.status = status;
        result.tooLarge = tooLarge;
        // A write error comes with the errno of the write, never from its text.
        if (clientError == "ENOSPC") result.writeError = Error::ofWrite(ENOSPC, QStringLiteral("/x/0.jpg"));
        if (clientError == "EACCES") result.writeError = Error::ofWrite(EACCES, QStringLiteral("/x/0.jpg"));
        QCOMPARE(wordOf(result.error()), word);
        const Failure failure = transferFailure(FailureKind::Picture, QStringLiteral("http://x/0.jpg"), result);
        QCOMPARE(failure.word, word);
        // The failure keeps the status only when it is an HTTP error: 503 stays 503, while the 200
        // of the disk-full row and the 0 of the reset row both give 0.
        QCOMPARE(failure.status, status >= 400 ? status : 0);
        // The failure's reason is exactly reasonOf, so the texts themselves are checked once, in
        // reasons().
        QCOMPARE(failure.reason, reasonOf(result.error()));
    }

    // The reasons the user reads, made from the codes in one table.
    void reasons_data()
    {
        QTest::addColumn<Error>("error");
        QTest::addColumn<QString>("reason");
        // A status in the user's words, never the server's phrase.
        const QList<QPair<int, QString>> statuses = {
            {400, "请求无效"}, {401, "需要登录"}, {403, "禁止访问"}, {404, "找不到文件"},
            {405, "不允许这种请求"}, {408, "等待请求超时"}, {410, "文件已被删除"}, {429, "请求过于频繁"},
            {500, "服务器内部错误"}, {502, "网关错误"}, {503, "服务暂时不可用"}, {504, "网关超时"},
            {418, "请求被拒绝"}, {451, "请求被拒绝"}, {599, "服务器出错"},
        };
        // Every row hands in an English phrase that the expected reason leaves out; 418 and 451
        // expect one shared meaning and 599 another, as statuses without a meaning of their own.
        for (const auto& [status, meaning] : statuses)
            QTest::addRow("status %d", status) << Error{Error::Code::HttpStatus, status, "Some English Phrase"}
                                               << QString("服务器回答 %1（%2）").arg(status).arg(meaning);
        // An empty phrase gives the same reason as a phrase, so the text depends only on the
        // status.
        QTest::newRow("status without a phrase") << Error{Error::Code::HttpStatus, 503, ""} << "服务器回答 503（服务暂时不可用）";
        // The system's reason in the user's words, never the C library's English.
        QTest::newRow("disk full") << Error::ofWrite(ENOSPC, "/x/0.jpg") << "无法写入文件 /x/0.jpg（磁盘已满）";
        QTest::newRow("quota") << Error::ofWrite(EDQUOT, "/x/0.jpg") << "无法写入文件 /x/0.jpg（超出磁盘配额）";
        // With errno 0 the reason has no cause in parentheses, only the verb and the path.
        QTest::newRow("no errno") << Error{Error::Code::CannotWrite, 0, "/nonexistent/0.jpg"} << "无法写入文件 /nonexistent/0.jpg";
        // The third argument of ofWrite picks the code, and so the verb and object of the reason;
        // with two arguments the rows above expect the write wording.
        QTest::newRow("folder") << Error::ofWrite(EEXIST, "/x/A:B", Error::Code::CannotCreateFolder)
                                << "无法创建文件夹 /x/A:B（已有同名的文件）";
        QTest::newRow("read-only") << Error::ofWrite(EROFS, "/mnt/只读测试", Error::Code::CannotCreateFolder)
                                   << "无法创建文件夹 /mnt/只读测试（只读文件系统）";
        QTest::newRow("not allowed") << Error::ofWrite(EACCES, "/x/0.jpg", Error::Code::CannotCreate)
                                     << "无法创建文件 /x/0.jpg（没有权限）";
        // An errno without words of its own still gets a cause, made from its number.
        QTest::newRow("an errno without words") << Error::ofWrite(EHOSTDOWN, "/x/0.jpg")
                                                << QString("无法写入文件 /x/0.jpg（系统错误（错误号 %1））").arg(EHOSTDOWN);
        // A network error keeps the client's text in parentheses, while a bad answer shows the
        // HTTP status number instead.
        QTest::newRow("client's own text") << Error{Error::Code::NetworkError, 0, "Weird"} << "网络错误（Weird）";
        QTest::newRow("304 to no condition") << Error{Error::Code::BadAnswer, 304, ""} << "服务器的回答无效（HTTP 304）";
    }
    void reasons()
    {
        QFETCH(Error, error);
        QFETCH(QString, reason);
        QCOMPARE(reasonOf(error), reason);
    }

    // A picture whose transfer went well but whose file could not be put in place still
    // says why, with the word of the write's own errno.
    void fileNotPlaced()
    {
        // Here no transfer result is involved: failureOf builds the failure from the Error alone.
        const Failure failure = failureOf(FailureKind::Picture, QStringLiteral("http://x/0.jpg"),
                                          Error{Error::Code::CannotWrite, 0, QStringLiteral("/nonexistent/0.jpg")});
        QCOMPARE(failure.reason, QStringLiteral("无法写入文件 /nonexistent/0.jpg"));
        QCOMPARE(failure.word, QStringLiteral("cannot_write"));
        // EDQUOT gives no_space just as ENOSPC does, and an empty URL is accepted.
        QCOMPARE(failureOf(FailureKind::Picture, QString(), Error::ofWrite(EDQUOT, "/q/0.jpg")).word, QStringLiteral("no_space"));
    }
};

QTEST_GUILESS_MAIN(TestOutcome)
#include "tst_outcome.moc"
