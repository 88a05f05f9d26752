// The transfer core against a loopback server: connections kept and shared, results
// committed in order, retries, bounds in time and size, stopping.
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "FileContents.h"
#include "LoopbackServer.h"
#include "net/Http.h"
#include "net/PictureBatch.h"
#include "net/Transfer.h"

namespace {

using Answer = LoopbackServer::Answer;

Answer status(int code, const QByteArray& body = "body")
{
    Answer a;
    a.status = code;
    a.body = body;
    a.contentType = "image/jpeg";
    return a;
}

// Small bounds, so failures show within a test's patience.
NetworkLimits quick()
{
    NetworkLimits limits;
    limits.stallSeconds = 1;
    limits.retryDelayMs = 20;
    return limits;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QList<PictureJob> picturesInto(const LoopbackServer& server, const QString& folder, int count)
{
    QList<PictureJob> jobs;
    for (int i = 0; i < count; ++i) {
        PictureJob job;
        job.address = server.url(QStringLiteral("/p/%1.jpg").arg(i));
        job.target = folder + QStringLiteral("/%1.jpg").arg(i);
        jobs << job;
    }
    return jobs;
}

} // namespace

class tst_transfers : public QObject {
    Q_OBJECT

    LoopbackServer m_server;

private slots:
    void init()
    {
        m_server.clearRequests();
        m_server.setLatency(0);
        m_server.fallback([](const QByteArray& path) {
            Answer a = status(200, "PICTURE " + path);
            return a;
        });
    }

    // Retried: resets, time-outs, 5xx and 429; never another 4xx.
    void retries_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("requests");
        QTest::newRow("503 then 200") << QList<int>{503, 200} << true << 2;
        QTest::newRow("429 then 200") << QList<int>{429, 200} << true << 2;
        QTest::newRow("500 twice then 200") << QList<int>{500, 500, 200} << true << 3;
        QTest::newRow("500 beyond the retries") << QList<int>{500, 500, 500, 200} << false << 3;
        QTest::newRow("404 is not retried") << QList<int>{404, 200} << false << 1;
        QTest::newRow("403 is not retried") << QList<int>{403, 200} << false << 1;
    }
    void retries()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, saved);
        QFETCH(int, requests);
        QList<Answer> turns;
        for (int code : answers) turns << status(code, code == 200 ? "picture" : "error page");
        m_server.answerInTurn("/r.jpg", turns);
        QTemporaryDir dir;
        TransferSession net(quick());
        QCOMPARE(DownloadFile(net, m_server.url("/r.jpg"), dir.filePath("r.jpg")), saved);
        QCOMPARE(m_server.hits("/r.jpg"), requests);
        QCOMPARE(filesIn(dir.path()), saved ? QStringList{"r.jpg"} : QStringList{});
        if (saved) QCOMPARE(readFile(dir.filePath("r.jpg")), QByteArray("picture"));
    }

    // Retry-After in seconds, or as the date servers write: two seconds on, to the second.
    void retryAfterIsHonoured_data()
    {
        QTest::addColumn<bool>("dated");
        QTest::newRow("seconds") << false;
        QTest::newRow("IMF-fixdate") << true;
    }
    void retryAfterIsHonoured()
    {
        QFETCH(bool, dated);
        const QDateTime then = QDateTime::currentDateTimeUtc().addSecs(2);
        const QByteArray after = dated ? QLocale::c().toString(then, "ddd, dd MMM yyyy hh:mm:ss 'GMT'").toLatin1() : "1";
        Answer busy = status(503);
        busy.headers << qMakePair(QByteArray("Retry-After"), after);
        m_server.answerInTurn("/busy.jpg", {busy, status(200, "picture")});
        QTemporaryDir dir;
        TransferSession net(quick());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(DownloadFile(net, m_server.url("/busy.jpg"), dir.filePath("b.jpg")));
        QVERIFY2(clock.elapsed() >= 900 && clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }

    // A server that accepts and never answers fails the transfer within the stall
    // limit (one try and two retries here), not when the server likes.
    void stalledServerFails()
    {
        Answer silent = status(200);
        silent.delayMs = 4000;
        m_server.answer("/stall.jpg", silent);
        QTemporaryDir dir;
        NetworkLimits limits = quick();
        limits.retries = 0;
        TransferSession net(limits);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!DownloadFile(net, m_server.url("/stall.jpg"), dir.filePath("s.jpg")));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(filesIn(dir.path()), QStringList{});
    }

    // Past the cap a transfer fails and leaves nothing, whether the server declared
    // the length or not; pages past theirs read as no page.
    void caps_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("length declared") << false;
        QTest::newRow("chunked") << true;
    }
    void caps()
    {
        QFETCH(bool, chunked);
        Answer big = status(200, QByteArray(5000, 'x'));
        big.chunked = chunked;
        big.contentType = "text/html";
        m_server.answer("/big", big);
        NetworkLimits limits = quick();
        limits.maxPictureBytes = 4096;
        limits.maxPageBytes = 4096;
        QTemporaryDir dir;
        TransferSession net(limits);
        QVERIFY(!DownloadFile(net, m_server.url("/big"), dir.filePath("big.jpg")));
        QCOMPARE(filesIn(dir.path()), QStringList{});
        QCOMPARE(UrlGetStr(net, m_server.url("/big"), 936), QString());
        QVERIFY_THROWS_EXCEPTION(ClientError, GetWebPage(net, m_server.url("/big")));
        m_server.answer("/small", status(200, QByteArray(4096, 'y')));
        QVERIFY(DownloadFile(net, m_server.url("/small"), dir.filePath("small.jpg")));
    }

    // An address without a scheme is no address: nothing is asked of any server.
    void addressWithoutScheme()
    {
        const QString bare = QStringLiteral("127.0.0.1:%1/p/a.jpg").arg(m_server.port());
        QTemporaryDir dir;
        TransferSession net(quick());
        QCOMPARE(UrlGetStr(net, bare, 936), QString());
        QVERIFY(!DownloadFile(net, bare, dir.filePath("a.jpg")));
        QVERIFY_THROWS_EXCEPTION(ClientError, GetWebPage(net, bare));
        QCOMPARE(m_server.requests().size(), 0);
    }

    // A stage's pictures share a few kept-alive connections and are committed in
    // index order, however their answers arrive.
    void batchKeepsConnectionsAndOrder()
    {
        m_server.fallback([](const QByteArray& path) {
            Answer a = status(200, "PICTURE " + path);
            a.delayMs = 30 - path.mid(3, path.indexOf('.') - 3).toInt();   // later pictures answer sooner
            return a;
        });
        QTemporaryDir dir;
        NetworkLimits limits = quick();
        limits.perHost = 4;
        TransferSession net(limits);
        const QList<PictureJob> jobs = picturesInto(m_server, dir.path(), 30);
        QList<int> order;
        runPictureBatch(net, jobs, [&](int i, PictureResult& result) {
            order << i;
            QVERIFY(commitDownload(result.body));
        });
        QList<int> expected;
        for (int i = 0; i < 30; ++i) expected << i;
        QCOMPARE(order, expected);
        QCOMPARE(m_server.requests().size(), 30);
        QVERIFY2(m_server.connections() <= 4, qPrintable(QString::number(m_server.connections())));
        for (int i = 0; i < 30; ++i)
            QCOMPARE(readFile(dir.filePath(QStringLiteral("%1.jpg").arg(i))), "PICTURE /p/" + QByteArray::number(i) + ".jpg");
    }

    // An error at job k ends the batch there: the jobs before it are committed, the
    // ones after leave no file, finished or not.
    void errorAtJobEndsTheBatch()
    {
        QTemporaryDir dir;
        TransferSession net(quick());
        const QList<PictureJob> jobs = picturesInto(m_server, dir.path(), 20);
        QVERIFY_THROWS_EXCEPTION(ClientError, runPictureBatch(net, jobs, [&](int i, PictureResult& result) {
            if (i == 5) throw ClientError(QStringLiteral("job 5"));
            commitDownload(result.body);
        }));
        QCOMPARE(filesIn(dir.path()), (QStringList{"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg"}));
    }

    // A stop request ends the batch at once: no temporary file stays, every file
    // committed before is whole.
    void stopMidBatch()
    {
        m_server.setLatency(20);
        QTemporaryDir dir;
        int committed = 0;
        TransferSession net(quick(), {{}, [&committed] { return committed >= 7; }});
        const QList<PictureJob> jobs = picturesInto(m_server, dir.path(), 40);
        QVERIFY_THROWS_EXCEPTION(RunStopped, runPictureBatch(net, jobs, [&](int i, PictureResult& result) {
            QVERIFY(commitDownload(result.body));
            ++committed;
        }));
        const QStringList files = filesIn(dir.path());
        QCOMPARE(files.size(), 7);
        for (const QString& name : files) {
            QVERIFY2(!name.startsWith('.'), qPrintable(name));
            QCOMPARE(readFile(dir.filePath(name)), "PICTURE /p/" + name.toLatin1());
        }
    }

    // A picture's GET is decided on its answer's headers: one that passes streams into
    // its file; one that does not leaves no file, read to its end when little remains
    // (its connection serves the next picture) and ended at once otherwise. One request
    // per picture.
    void decidedOnTheAnswer_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<qint64>("above");         // the picture is wanted above this length
        QTest::addColumn<qint64>("length");        // what the decision saw
        QTest::addColumn<bool>("sameConnection");  // the next request came on the same connection
        QTest::newRow("passes") << 60000 << false << qint64(50000) << qint64(60000) << true;
        QTest::newRow("fails, little left: read to its end") << 30000 << false << qint64(50000) << qint64(30000) << true;
        QTest::newRow("fails, much left: ended there") << 100000 << false << qint64(200000) << qint64(100000) << false;
        QTest::newRow("no length: -1, ended there") << 60000 << true << qint64(50000) << qint64(-1) << false;
    }
    void decidedOnTheAnswer()
    {
        QFETCH(int, bytes);
        QFETCH(bool, chunked);
        QFETCH(qint64, above);
        QFETCH(qint64, length);
        QFETCH(bool, sameConnection);
        Answer picture = status(200, QByteArray(bytes, 'z'));
        picture.chunked = chunked;
        m_server.answer("/decided.jpg", picture);
        QTemporaryDir dir;
        NetworkLimits limits = quick();
        limits.perHost = 1;
        TransferSession net(limits);
        TransferRequest request = pictureDownload(m_server.url("/decided.jpg"), dir.filePath("d.jpg"));
        qint64 seen = -2;
        request.accept = [&seen, above](const TransferResult& headers) {
            seen = headers.contentLength;
            return headers.contentLength > above;
        };
        TransferResult result = net.run(request);
        const bool saved = length > above;
        QCOMPARE(seen, length);
        QVERIFY(result.answered);
        QCOMPARE(result.declined, !saved);
        QCOMPARE(result.ok(), saved);
        QCOMPARE(commitDownload(result), saved);
        QCOMPARE(filesIn(dir.path()), saved ? QStringList{"d.jpg"} : QStringList{});
        QVERIFY(DownloadFile(net, m_server.url("/next.jpg"), dir.filePath("n.jpg")));
        QCOMPARE(m_server.hits("/decided.jpg"), 1);
        QCOMPARE(m_server.connections() == 1, sameConnection);
    }

    // Each answer's headers are its own: a redirect's freshness does not carry over to
    // the answer it leads to.
    void freshnessOfTheLastAnswer_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("Cache-Control") << QByteArray("Cache-Control") << QByteArray("max-age=3600");
        QTest::newRow("Expires") << QByteArray("Expires") << QByteArray("Fri, 01 Jan 2100 00:00:00 GMT");
    }
    void freshnessOfTheLastAnswer()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        Answer moved = status(301, "moved");
        moved.headers << qMakePair(QByteArray("Location"), QByteArray("/target.jpg"))
                      << qMakePair(name, value);
        m_server.answer("/moved.jpg", moved);
        m_server.answer("/target.jpg", status(200, "picture"));
        TransferSession net(quick());
        TransferRequest request;
        request.address = m_server.url("/moved.jpg");
        const TransferResult result = net.run(request);
        QVERIFY(result.ok());
        QCOMPARE(result.body, QByteArray("picture"));
        QCOMPARE(result.freshSeconds, qint64(0));
    }

    // A Retry-After belongs to the attempt that got it: the attempt after it, failing
    // without an answer, waits the plain backoff.
    void retryAfterIsClearedBetweenAttempts()
    {
        Answer busy = status(503);
        busy.headers << qMakePair(QByteArray("Retry-After"), QByteArray("2"));
        Answer silent = status(200);
        silent.delayMs = 3000;   // past the one-second stall limit: no answer at all
        m_server.answerInTurn("/again.jpg", {busy, silent, status(200, "picture")});
        QTemporaryDir dir;
        TransferSession net(quick());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(DownloadFile(net, m_server.url("/again.jpg"), dir.filePath("a.jpg")));
        // 2 s asked for, 1 s of silence, then the 40 ms backoff (not another 2 s).
        QVERIFY2(clock.elapsed() >= 2900 && clock.elapsed() < 4500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m_server.hits("/again.jpg"), 3);
    }

    // A transfer that never ran is a failure with a reason.
    void unknownTransferIsAFailure()
    {
        TransferSession net(quick());
        const TransferResult result = net.take(4711);
        QVERIFY(!result.ok());
        QVERIFY(!result.errorText().isEmpty());
        const int id = net.add(pictureDownload(m_server.url("/p/x.jpg"), QString()));
        net.drop(id);
        QVERIFY(!net.take(id).ok());
    }

    // Every transfer ends: below min_rate (averaged over the stall window) it has
    // stalled; faster, it still ends at the ceiling, retries included. Neither leaves a file.
    void slowTransfersEnd_data()
    {
        QTest::addColumn<int>("rate");         // bytes a second the server sends
        QTest::addColumn<int>("retries");
        QTest::addColumn<int>("ceiling");      // max_transfer_s
        QTest::addColumn<int>("within");       // ms the transfer must end in
        QTest::addColumn<QString>("reason");
        QTest::newRow("10 B/s stalls") << 10 << 0 << 30 << 2500 << "传输过慢，已中止";
        QTest::newRow("10 B/s, retried, ends at the ceiling") << 10 << 5 << 2 << 3000 << "超过传输时间上限";
        QTest::newRow("2 KiB/s ends at the ceiling") << 2048 << 2 << 2 << 3000 << "超过传输时间上限";
    }
    void slowTransfersEnd()
    {
        QFETCH(int, rate);
        QFETCH(int, retries);
        QFETCH(int, ceiling);
        QFETCH(int, within);
        QFETCH(QString, reason);
        Answer drip = status(200, QByteArray(rate * 20, 'd'));   // twenty seconds' worth
        drip.bytesPerSecond = rate;
        m_server.answer("/drip.jpg", drip);
        NetworkLimits limits = quick();
        limits.minRate = 1024;
        limits.retries = retries;
        limits.maxTransferSeconds = ceiling;
        QTemporaryDir dir;
        TransferSession net(limits);
        QElapsedTimer clock;
        clock.start();
        const TransferResult result = net.run(pictureDownload(m_server.url("/drip.jpg"), dir.filePath("d.jpg")));
        QVERIFY2(clock.elapsed() < within, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!result.ok());
        QCOMPARE(result.errorText(), reason);
        QVERIFY(!result.file);
        QCOMPARE(filesIn(dir.path()), QStringList{});
    }
};

QTEST_GUILESS_MAIN(tst_transfers)
#include "tst_transfers.moc"
