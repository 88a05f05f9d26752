// The transfer core over HTTPS against a real HTTP/2 server on loopback (node's http2):
// one connection carries a stage's pictures as streams, the extra CA of the settings is
// trusted and no other, a stream reset is retried, nested runs never wait on each other.
#include <QDir>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "FileContents.h"
#include "H2TestServer.h"
#include "net/Http.h"
#include "net/PictureBatch.h"
#include "net/Transfer.h"
#include "text/Errors.h"

namespace {

constexpr int kPictures = 30;

QByteArray pictureBytes(int i) { return "JPEG " + QByteArray::number(i) + ' ' + QByteArray(2000 + i, char('a' + i % 26)); }

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

NetworkLimits trusting(const TestCa& ca)
{
    NetworkLimits limits;
    limits.stallSeconds = 5;
    limits.retryDelayMs = 20;
    limits.caFile = ca.certificateFile();
    return limits;
}

} // namespace

class tst_tls : public QObject {
    Q_OBJECT

    QTemporaryDir m_site;
    TestCa m_ca;

    QList<PictureJob> picturesInto(const H2TestServer& server, const QString& folder, int count = kPictures)
    {
        QList<PictureJob> jobs;
        for (int i = 0; i < count; ++i)
            jobs << PictureJob{server.url(QStringLiteral("/p/%1.jpg").arg(i)), folder + QStringLiteral("/%1.jpg").arg(i)};
        return jobs;
    }

    void savePictures(TransferSession& net, const QList<PictureJob>& jobs)
    {
        runPictureBatch(net, jobs, [&](int i, PictureResult& result) {
            QVERIFY2(result.body.ok(), qPrintable(result.body.errorText()));
            QVERIFY(commitDownload(result.body));
        });
        for (int i = 0; i < jobs.size(); ++i) QCOMPARE(readFile(jobs.at(i).target), pictureBytes(i));
    }

private slots:
    void initTestCase()
    {
        if (const QString why = H2TestServer::unavailableReason(); !why.isEmpty()) QSKIP(qPrintable(why));
        QVERIFY2(m_ca.create(), qPrintable(m_ca.error()));
        writeFile(m_site.filePath("page.html"), "<html><head><title>商品</title></head><body>{origin}/p/0.jpg</body></html>");
        for (int i = 0; i < kPictures; ++i) writeFile(m_site.filePath(QStringLiteral("p/%1.jpg").arg(i)), pictureBytes(i));
        writeFile(m_site.filePath("p/reset-once.jpg"), pictureBytes(0));
    }

    // A page and a stage of pictures over HTTP/2: one TLS handshake, one connection, and
    // the pictures as streams of it, far more at once than connections on HTTP/1.1.
    void pageAndPicturesShareOneConnection()
    {
        H2TestServer server;
        QVERIFY2(server.start(m_site.path(), m_ca, {.latencyMs = 100}), qPrintable(server.error()));
        QTemporaryDir out;
        TransferSession net(trusting(m_ca));
        const PageText page = fetchPageText(net, server.url("/page.html"), 936);
        QCOMPARE(page.failure, QString());
        QVERIFY(page.text.contains(server.url("/p/0.jpg")));
        savePictures(net, picturesInto(server, out.path()));

        QCOMPARE(server.handshakes(), 1);
        QCOMPARE(server.sessions(), 1);
        const QList<QJsonObject> requests = server.requests();
        QCOMPARE(requests.size(), 1 + kPictures);
        for (const QJsonObject& request : requests) QCOMPARE(request.value("version").toString(), QString("2.0"));
        QVERIFY2(server.mostOpenAtOnce() > net.limits().perHost, qPrintable(QString::number(server.mostOpenAtOnce())));
    }

    // A host first seen in a stage of pictures: they wait for its first connection instead
    // of opening their own. The server's own stream limit holds: past it the pictures take
    // more connections (per_host at most) or wait, and every one arrives.
    void streamsBoundedByTheServer_data()
    {
        QTest::addColumn<int>("serverLimit");
        QTest::addColumn<int>("h2Streams");
        QTest::addColumn<int>("mostAtOnce");
        QTest::addColumn<bool>("oneConnection");
        QTest::newRow("server allows more") << 0 << 8 << 8 << true;
        QTest::newRow("server allows fewer") << 4 << 50 << 4 << false;
    }
    void streamsBoundedByTheServer()
    {
        QFETCH(int, serverLimit);
        QFETCH(int, h2Streams);
        QFETCH(int, mostAtOnce);
        QFETCH(bool, oneConnection);
        H2TestServer server;
        QVERIFY2(server.start(m_site.path(), m_ca, {.latencyMs = 100, .maxStreams = serverLimit}), qPrintable(server.error()));
        QTemporaryDir out;
        NetworkLimits limits = trusting(m_ca);
        limits.h2Streams = h2Streams;
        TransferSession net(limits);
        savePictures(net, picturesInto(server, out.path()));

        QCOMPARE(server.requests().size(), kPictures);
        if (oneConnection) QCOMPARE(server.handshakes(), 1);
        QCOMPARE(server.mostOpenAtOnce(), mostAtOnce);
    }

    // The kept connection and TLS session outlive a run: the next run goes on over them.
    void nextRunReusesTheConnection()
    {
        H2TestServer server;
        QVERIFY2(server.start(m_site.path(), m_ca), qPrintable(server.error()));
        for (int run = 0; run < 2; ++run) {
            TransferSession net(trusting(m_ca));
            QVERIFY(net.run(pageTextRequest(server.url("/page.html"))).ok());
        }
        QCOMPARE(server.handshakes(), 1);
        QCOMPARE(server.requests().size(), 2);
    }

    // Only the system's CAs and the settings' extra CA vouch for a server: any other
    // certificate is refused, with the address and the reason in the error.
    void certificateTrust_data()
    {
        QTest::addColumn<QString>("caFile");   // "own": the CA that signed the server's certificate
        QTest::addColumn<bool>("trusted");
        QTest::newRow("the settings' CA") << "own" << true;
        QTest::newRow("no extra CA") << "" << false;
        QTest::newRow("another CA") << "other" << false;
    }
    void certificateTrust()
    {
        QFETCH(QString, caFile);
        QFETCH(bool, trusted);
        TestCa other;
        QVERIFY2(other.create(), qPrintable(other.error()));
        H2TestServer server;
        QVERIFY2(server.start(m_site.path(), m_ca), qPrintable(server.error()));
        NetworkLimits limits = trusting(m_ca);
        limits.caFile = caFile == "own" ? m_ca.certificateFile() : caFile == "other" ? other.certificateFile() : QString();
        TransferSession net(limits);
        const QString address = server.url("/page.html");
        if (trusted) {
            QVERIFY(GetWebPage(net, address).contains("商品"));
            return;
        }
        try {
            GetWebPage(net, address);
            QFAIL("an untrusted certificate was accepted");
        } catch (const ClientError& error) {
            QVERIFY2(error.text().contains(address) && error.text().contains(QString::fromUtf8("服务器证书不受信任")),
                     qPrintable(error.text()));
        }
        QCOMPARE(server.requests().size(), 0);
    }

    // A stream the server resets is tried again, like a reset connection.
    void resetStreamIsRetried()
    {
        H2TestServer server;
        QVERIFY2(server.start(m_site.path(), m_ca), qPrintable(server.error()));
        TransferSession net(trusting(m_ca));
        const TransferResult result = net.run(pageTextRequest(server.url("/p/reset-once.jpg")));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(result.body, pictureBytes(0));
        QCOMPARE(server.requests().size(), 2);
    }

    // A run nested in another's pump (a click while pictures download) reaches the same
    // host at once, though the outer run's connection to it is still being set up.
    void nestedRunToTheSameHost()
    {
        H2TestServer server;
        QVERIFY2(server.start(m_site.path(), m_ca, {.latencyMs = 50}), qPrintable(server.error()));
        QTemporaryDir out;
        TransferSession outer(trusting(m_ca));
        const QList<PictureJob> jobs = picturesInto(server, out.path(), 10);
        QList<int> started;
        for (const PictureJob& job : jobs) started << outer.add(pictureDownload(job.address, job.target));
        outer.step();   // the first connection is on its way, the other transfers wait for it

        QElapsedTimer clock;
        clock.start();
        TransferSession inner(trusting(m_ca), {{}, [&clock] { return clock.elapsed() > 20000; }});
        try {
            const TransferResult page = inner.run(pageTextRequest(server.url("/page.html")));
            QVERIFY2(page.ok(), qPrintable(page.errorText()));
        } catch (const RunStopped&) {
            QFAIL("the nested run waited for the outer run's connection");
        }

        for (int i = 0; i < started.size(); ++i) {
            while (!outer.isDone(started.at(i))) outer.step();
            TransferResult result = outer.take(started.at(i));
            QVERIFY2(commitDownload(result), qPrintable(result.errorText()));
            QCOMPARE(readFile(jobs.at(i).target), pictureBytes(i));
        }
    }
};

QTEST_GUILESS_MAIN(tst_tls)
#include "tst_tls.moc"
