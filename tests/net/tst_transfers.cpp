// The transfer core against a loopback server: connections kept and shared, results
// committed in order, retries, bounds in time and size, cancelling.
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "FileContents.h"
#include "LoopbackServer.h"
#include "PictureFixtures.h"
#include "TransferHarness.h"
#include "net/OrderedTransfers.h"
#include "net/Transfer.h"
#include "run/ErrorWords.h"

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

// An owner of ordered transfers, as a run is: it advances the queue whenever something
// arrived, and an error from a commit ends the queue there, its transfers cancelled.
class QueueOwner {
public:
    explicit QueueOwner(TransferSession& net, int lookahead = 64) : queue(net, lookahead, [this] { advance(); }) {}

    // The pictures /p/0.jpg … into `folder`, each committed by `commit`.
    void addPictures(const LoopbackServer& server, const QString& folder, int count,
                     const std::function<void(int, TransferResult*)>& commit)
    {
        for (int i = 0; i < count; ++i)
            queue.add({pictureRequest(server.url(QStringLiteral("/p/%1.jpg").arg(i)), folder + QStringLiteral("/%1.jpg").arg(i)),
                       [i, commit](TransferResult* result) { commit(i, result); }});
        queue.close();
    }

    // Until drained or ended; the text of the error that ended it, or none.
    QString run()
    {
        advance();
        if (!m_done) m_loop.exec();
        return m_error;
    }
    // Ends it from outside, as a stop does.
    void stop()
    {
        queue.cancel();
        end();
    }

    OrderedTransfers queue;

private:
    void advance()
    {
        if (m_done) return;
        try {
            queue.advance();
        } catch (const KorvaneError& e) {
            m_error = e.text();
            stop();
            return;
        }
        if (queue.drained()) end();
    }
    void end()
    {
        m_done = true;
        m_loop.quit();
    }

    QEventLoop m_loop;
    bool m_done = false;
    QString m_error;
};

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
            Answer a = status(200, pictureWith("PICTURE " + path));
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
        for (int code : answers) turns << status(code, code == 200 ? pictureWith("picture") : QByteArray("error page"));
        m_server.answerInTurn("/r.jpg", turns);
        QTemporaryDir dir;
        TransferSession net(quick());
        QCOMPARE(savePicture(net, m_server.url("/r.jpg"), dir.filePath("r.jpg")), saved);
        QCOMPARE(m_server.hits("/r.jpg"), requests);
        QCOMPARE(filesIn(dir.path()), saved ? QStringList{"r.jpg"} : QStringList{});
        if (saved) QCOMPARE(readFile(dir.filePath("r.jpg")), pictureWith("picture"));
    }

    // A body is put in place only when its first bytes are a picture format's, whatever
    // the address or the Content-Type say; otherwise the file there stays as it was.
    void onlyPicturesAreCommitted_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("committed");
        QTest::newRow("JPEG") << QByteArray("\xFF\xD8\xFF\xE0x", 5) << true;
        QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1A\n....", 12) << true;
        QTest::newRow("GIF") << QByteArray("GIF89a....") << true;
        QTest::newRow("a page") << QByteArray("<!DOCTYPE html><title>登录</title>") << false;
        QTest::newRow("JSON") << QByteArray("{\"error\":\"forbidden\"}") << false;
        QTest::newRow("nothing") << QByteArray() << false;
        QTest::newRow("JPEG cut to two bytes") << QByteArray("\xFF\xD8", 2) << false;
    }
    void onlyPicturesAreCommitted()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, committed);
        m_server.answer("/sniffed.jpg", status(200, body));
        QTemporaryDir dir;
        const QString target = dir.filePath("s.jpg");
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write(pictureWith("earlier")) > 0);
        earlier.close();
        TransferSession net(quick());
        TransferResult result = fetch(net, pictureRequest(m_server.url("/sniffed.jpg"), target));
        const Error error = commitDownload(result);
        QCOMPARE(error.isError(), !committed);
        if (!committed) QCOMPARE(wordOf(error), QString("not_a_picture"));
        QCOMPARE(readFile(target), committed ? body : pictureWith("earlier"));
        QCOMPARE(filesIn(dir.path()), QStringList{"s.jpg"});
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
        m_server.answerInTurn("/busy.jpg", {busy, status(200, pictureWith("picture"))});
        QTemporaryDir dir;
        TransferSession net(quick());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(savePicture(net, m_server.url("/busy.jpg"), dir.filePath("b.jpg")));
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
        QVERIFY(!savePicture(net, m_server.url("/stall.jpg"), dir.filePath("s.jpg")));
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
        QVERIFY(!savePicture(net, m_server.url("/big"), dir.filePath("big.jpg")));
        QCOMPARE(filesIn(dir.path()), QStringList{});
        QCOMPARE(plainPage(net, m_server.url("/big"), 936), QString());
        QVERIFY_THROWS_EXCEPTION(ClientError, browserPage(net, m_server.url("/big")));
        m_server.answer("/small", status(200, pictureOfSize(4096, 'y')));
        QVERIFY(savePicture(net, m_server.url("/small"), dir.filePath("small.jpg")));
    }

    // An address without a scheme is no address: nothing is asked of any server.
    void addressWithoutScheme()
    {
        const QString bare = QStringLiteral("127.0.0.1:%1/p/a.jpg").arg(m_server.port());
        QTemporaryDir dir;
        TransferSession net(quick());
        QCOMPARE(plainPage(net, bare, 936), QString());
        QVERIFY(!savePicture(net, bare, dir.filePath("a.jpg")));
        QVERIFY_THROWS_EXCEPTION(ClientError, browserPage(net, bare));
        QCOMPARE(m_server.requests().size(), 0);
    }

    // A stage's pictures share a few kept-alive connections and are committed in
    // index order, however their answers arrive.
    void batchKeepsConnectionsAndOrder()
    {
        m_server.fallback([](const QByteArray& path) {
            Answer a = status(200, pictureWith("PICTURE " + path));
            a.delayMs = 30 - path.mid(3, path.indexOf('.') - 3).toInt();   // later pictures answer sooner
            return a;
        });
        QTemporaryDir dir;
        NetworkLimits limits = quick();
        limits.perHost = 4;
        TransferSession net(limits);
        QueueOwner owner(net);
        QList<int> order;
        owner.addPictures(m_server, dir.path(), 30, [&](int i, TransferResult* result) {
            order << i;
            QVERIFY(!commitDownload(*result).isError());
        });
        QCOMPARE(owner.run(), QString());
        QList<int> expected;
        for (int i = 0; i < 30; ++i) expected << i;
        QCOMPARE(order, expected);
        QCOMPARE(m_server.requests().size(), 30);
        QVERIFY2(m_server.connections() <= 4, qPrintable(QString::number(m_server.connections())));
        for (int i = 0; i < 30; ++i)
            QCOMPARE(readFile(dir.filePath(QStringLiteral("%1.jpg").arg(i))), pictureWith("PICTURE /p/" + QByteArray::number(i) + ".jpg"));
    }

    // An error at step k ends the queue there: the steps before it are committed, the
    // ones after leave no file, finished or not.
    void errorAtStepEndsTheQueue()
    {
        QTemporaryDir dir;
        TransferSession net(quick());
        QueueOwner owner(net);
        owner.addPictures(m_server, dir.path(), 20, [&](int i, TransferResult* result) {
            if (i == 5) throw ClientError(QStringLiteral("step 5"));
            commitDownload(*result);
        });
        QCOMPARE(owner.run(), QString("step 5"));
        QCOMPARE(filesIn(dir.path()), (QStringList{"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg"}));
    }

    // A gap holds the place of steps not known yet: the steps before it commit, those
    // after it fetch meanwhile, and the steps that fill it commit in its place.
    void gapHoldsItsPlace()
    {
        m_server.setLatency(30);
        QTemporaryDir dir;
        TransferSession net(quick());
        QueueOwner owner(net);
        QStringList order;
        const auto picture = [&](const QString& name) {
            return OrderedTransfers::Step{pictureRequest(m_server.url("/p/" + name + ".jpg"), dir.filePath(name + ".jpg")),
                                          [&order, name](TransferResult* result) {
                                              QVERIFY(!commitDownload(*result).isError());
                                              order << name;
                                          }};
        };
        owner.queue.add(picture("a"));
        const int gap = owner.queue.addGap();
        owner.queue.add(picture("c"));
        owner.queue.close();
        // The gap is filled once the step after it has its answer.
        QTimer fill;
        QObject::connect(&fill, &QTimer::timeout, [&] {
            if (!m_server.hits("/p/c.jpg")) return;
            fill.stop();
            owner.queue.fill(gap, {picture("b1"), picture("b2")});
            owner.queue.advance();
        });
        fill.start(5);
        QCOMPARE(owner.run(), QString());
        QCOMPARE(order, (QStringList{"a", "b1", "b2", "c"}));
        QVERIFY(m_server.requests().first().path == "/p/a.jpg" || m_server.requests().first().path == "/p/c.jpg");
    }

    // A stop cancels the queue at once: no temporary file stays, every file committed
    // before is whole.
    void stopMidQueue()
    {
        m_server.setLatency(20);
        QTemporaryDir dir;
        int committed = 0;
        TransferSession net(quick());
        QueueOwner owner(net);
        owner.addPictures(m_server, dir.path(), 40, [&](int, TransferResult* result) {
            QVERIFY(!commitDownload(*result).isError());
            if (++committed == 7) owner.stop();
        });
        owner.run();
        const QStringList files = filesIn(dir.path());
        QCOMPARE(files.size(), 7);
        for (const QString& name : files) {
            QVERIFY2(!name.startsWith('.'), qPrintable(name));
            QCOMPARE(readFile(dir.filePath(name)), pictureWith("PICTURE /p/" + name.toLatin1()));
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
        Answer picture = status(200, pictureOfSize(bytes, 'z'));
        picture.chunked = chunked;
        m_server.answer("/decided.jpg", picture);
        QTemporaryDir dir;
        NetworkLimits limits = quick();
        limits.perHost = 1;
        TransferSession net(limits);
        TransferRequest request = pictureRequest(m_server.url("/decided.jpg"), dir.filePath("d.jpg"));
        qint64 seen = -2;
        request.accept = [&seen, above](const TransferResult& headers) {
            seen = headers.contentLength;
            return headers.contentLength > above;
        };
        TransferResult result = fetch(net, request);
        const bool saved = length > above;
        QCOMPARE(seen, length);
        QVERIFY(result.answered);
        QCOMPARE(result.declined, !saved);
        QCOMPARE(result.ok(), saved);
        QCOMPARE(!commitDownload(result).isError(), saved);
        QCOMPARE(filesIn(dir.path()), saved ? QStringList{"d.jpg"} : QStringList{});
        QVERIFY(savePicture(net, m_server.url("/next.jpg"), dir.filePath("n.jpg")));
        QCOMPARE(m_server.hits("/decided.jpg"), 1);
        QCOMPARE(m_server.connections() == 1, sameConnection);
    }

    // A chain of answers is fresh only as long as every answer of it says so: a redirect's
    // freshness does not carry over to the answer it leads to, a temporary redirect that
    // says nothing makes the chain stale, a permanent one lasts; validators belong to the
    // address that gave them.
    void freshnessOfAChain_data()
    {
        QTest::addColumn<int>("redirect");
        QTest::addColumn<QByteArray>("redirectSays");   // "Name: value", or nothing
        QTest::addColumn<QByteArray>("targetSays");
        QTest::addColumn<qint64>("fresh");
        const QByteArray hour = "Cache-Control: max-age=3600";
        QTest::newRow("301 fresh, target silent") << 301 << hour << QByteArray() << qint64(0);
        QTest::newRow("301 with Expires, target silent") << 301 << QByteArray("Expires: Fri, 01 Jan 2100 00:00:00 GMT")
                                                          << QByteArray() << qint64(0);
        QTest::newRow("302 silent, target fresh") << 302 << QByteArray() << hour << qint64(0);
        QTest::newRow("307 silent, target fresh") << 307 << QByteArray() << hour << qint64(0);
        QTest::newRow("302 for a minute, target for an hour") << 302 << QByteArray("Cache-Control: max-age=60") << hour
                                                               << qint64(60);
        QTest::newRow("301 silent, target fresh") << 301 << QByteArray() << hour << qint64(3600);
        QTest::newRow("308 no-cache, target fresh") << 308 << QByteArray("Cache-Control: no-cache") << hour << qint64(0);
    }
    void freshnessOfAChain()
    {
        QFETCH(int, redirect);
        QFETCH(QByteArray, redirectSays);
        QFETCH(QByteArray, targetSays);
        QFETCH(qint64, fresh);
        const auto header = [](const QByteArray& line) {
            return qMakePair(line.left(line.indexOf(':')), line.mid(line.indexOf(':') + 1).trimmed());
        };
        Answer moved = status(redirect, "moved");
        moved.headers << qMakePair(QByteArray("Location"), QByteArray("/target.jpg"));
        if (!redirectSays.isEmpty()) moved.headers << header(redirectSays);
        Answer target = status(200, "picture");
        target.headers << qMakePair(QByteArray("ETag"), QByteArray("\"t1\""));
        if (!targetSays.isEmpty()) target.headers << header(targetSays);
        m_server.answer("/moved.jpg", moved);
        m_server.answer("/target.jpg", target);
        TransferSession net(quick());
        TransferRequest request;
        request.address = m_server.url("/moved.jpg");
        const TransferResult result = fetch(net, request);
        QVERIFY(result.ok());
        QCOMPARE(result.body, QByteArray("picture"));
        QCOMPARE(result.freshSeconds, fresh);
        QVERIFY(result.redirected);
        QCOMPARE(result.etag, QByteArray());   // the target's, not the address asked for
    }

    // A Retry-After belongs to the attempt that got it: the attempt after it, failing
    // without an answer, waits the plain backoff.
    void retryAfterIsClearedBetweenAttempts()
    {
        Answer busy = status(503);
        busy.headers << qMakePair(QByteArray("Retry-After"), QByteArray("2"));
        Answer silent = status(200);
        silent.delayMs = 3000;   // past the one-second stall limit: no answer at all
        m_server.answerInTurn("/again.jpg", {busy, silent, status(200, pictureWith("picture"))});
        QTemporaryDir dir;
        TransferSession net(quick());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(savePicture(net, m_server.url("/again.jpg"), dir.filePath("a.jpg")));
        // 2 s asked for, 1 s of silence, then the 40 ms backoff (not another 2 s).
        QVERIFY2(clock.elapsed() >= 2900 && clock.elapsed() < 4500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m_server.hits("/again.jpg"), 3);
    }

    // A cancelled transfer is never told: its owner has gone on.
    void cancelledTransferIsNeverTold()
    {
        Answer slow = status(200, "slow");
        slow.delayMs = 300;
        m_server.answer("/slow.jpg", slow);
        TransferSession net(quick());
        bool told = false;
        const int id = net.start(pictureRequest(m_server.url("/slow.jpg"), QString()), [&told](TransferResult) { told = true; });
        const TransferResult other = fetch(net, pictureRequest(m_server.url("/p/y.jpg"), QString()));
        net.cancel(id);
        QTest::qWait(400);
        QVERIFY(other.ok());
        QVERIFY(!told);
        QCOMPARE(net.pending(), 0);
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
        const TransferResult result = fetch(net, pictureRequest(m_server.url("/drip.jpg"), dir.filePath("d.jpg")));
        QVERIFY2(clock.elapsed() < within, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!result.ok());
        QCOMPARE(reasonOf(result.error()), reason);
        QVERIFY(!result.file);
        QCOMPARE(filesIn(dir.path()), QStringList{});
    }

    // A transfer held back by the user's own rate limit is not stalled: curl reads what
    // waits at once, then holds the transfer for as long as the limit says, longer than the
    // stall window here. A server that stops sending still stalls.
    void rateLimitIsNoStall_data()
    {
        QTest::addColumn<int>("limit");        // bytes a second, each transfer
        QTest::addColumn<int>("serverRate");   // bytes a second the server sends; 0: all at once
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("reason");   // empty: it arrives whole
        QTest::newRow("held back by the limit") << 50 * 1024 << 0 << 200 * 1024 << QString();
        QTest::newRow("a server that stops sending") << 200 * 1024 << 10 << 200 << "传输过慢，已中止";
    }
    void rateLimitIsNoStall()
    {
        QFETCH(int, limit);
        QFETCH(int, serverRate);
        QFETCH(int, bytes);
        QFETCH(QString, reason);
        Answer picture = status(200, pictureWith(QByteArray(bytes, 'p')));
        picture.bytesPerSecond = serverRate;
        m_server.answer("/limited.jpg", picture);
        NetworkLimits limits = quick();   // a one-second stall window
        limits.minRate = 1024;
        limits.retries = 0;
        limits.maxReceiveRate = limit;
        QTemporaryDir dir;
        TransferSession net(limits);
        QElapsedTimer clock;
        clock.start();
        TransferResult result = fetch(net, pictureRequest(m_server.url("/limited.jpg"), dir.filePath("l.jpg")));
        QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
        if (!reason.isEmpty()) {
            QCOMPARE(reasonOf(result.error()), reason);
            return;
        }
        QVERIFY2(result.ok(), qPrintable(reasonOf(result.error())));
        // What curl read at once aside, the rest came at the limit.
        QVERIFY2(clock.elapsed() >= 1000LL * (bytes - 101 * 1024) / limit - 200, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!commitDownload(result).isError());
        QCOMPARE(readFile(dir.filePath("l.jpg")), picture.body);
    }
};

QTEST_GUILESS_MAIN(tst_transfers)
#include "tst_transfers.moc"
