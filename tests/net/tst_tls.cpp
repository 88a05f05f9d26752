// The transfer core over HTTPS against a real HTTP/2 server on loopback (node's http2):
// one connection carries a stage's pictures as streams, no more at once than h2_streams,
// a new connection resumes the TLS session, the extra CA of the settings is trusted and no
// other, a stream reset is retried.
#include <QDir>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "FileContents.h"
#include "H2TestServer.h"
#include "PictureFixtures.h"
#include "TransferHarness.h"
#include "net/Transfer.h"
#include "run/ErrorWords.h"
#include "text/Errors.h"

namespace {

constexpr int kPictures = 30;

// A picture, then bytes that tell the pictures apart.
QByteArray pictureBytes(int i)
{
    return pictureWith("JPEG " + QByteArray::number(i) + ' ' + QByteArray(2000 + i, char('a' + i % 26)));
}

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

    // The pictures /p/0.jpg … all asked for at once, each saved into `folder` as it arrives.
    void savePictures(TransferSession& net, const H2TestServer& server, const QString& folder, int count = kPictures)
    {
        QEventLoop loop;
        int left = count;
        for (int i = 0; i < count; ++i) {
            const QString target = folder + QStringLiteral("/%1.jpg").arg(i);
            net.start(pictureRequest(server.url(QStringLiteral("/p/%1.jpg").arg(i)), target), [&, target](TransferResult result) {
                const Error failed = commitDownload(result);
                QVERIFY2(!failed.isError(), qPrintable(reasonOf(failed)));
                if (--left == 0) loop.quit();
            });
        }
        loop.exec();
        for (int i = 0; i < count; ++i) QCOMPARE(readFile(folder + QStringLiteral("/%1.jpg").arg(i)), pictureBytes(i));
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
        const PageText page = pageTextOf(fetch(net, pageTextRequest(server.url("/page.html"))), 936);
        QVERIFY(!page.error.isError());
        QVERIFY(page.text.contains(server.url("/p/0.jpg")));
        savePictures(net, server, out.path());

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
        QTest::newRow("h2_streams = 2: one connection, two at once") << 0 << 2 << 2 << true;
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
        savePictures(net, server, out.path());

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
            QVERIFY(fetch(net, pageTextRequest(server.url("/page.html"))).ok());
        }
        QCOMPARE(server.handshakes(), 1);
        QCOMPARE(server.requests().size(), 2);
    }

    // A server that closes its connections now and then: the next connection resumes the
    // TLS session rather than a full handshake.
    void reconnectResumesTheTlsSession()
    {
        H2TestServer server;
        QVERIFY2(server.start(m_site.path(), m_ca, {.closeAfter = 1}), qPrintable(server.error()));
        TransferSession net(trusting(m_ca));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(fetch(net, pageTextRequest(server.url("/page.html"))).ok());
            QTest::qWait(50);   // the server's close arrives
        }
        const QList<QJsonObject> handshakes = server.events(QStringLiteral("tls"));
        QCOMPARE(handshakes.size(), 3);
        QCOMPARE(handshakes.at(0).value("resumed").toBool(), false);
        QCOMPARE(handshakes.at(1).value("resumed").toBool(), true);
        QCOMPARE(handshakes.at(2).value("resumed").toBool(), true);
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
            QVERIFY(browserPage(net, address).contains("商品"));
            return;
        }
        try {
            browserPage(net, address);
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
        const TransferResult result = fetch(net, pageTextRequest(server.url("/p/reset-once.jpg")));
        QVERIFY2(result.ok(), qPrintable(reasonOf(result.error())));
        QCOMPARE(result.body, pictureBytes(0));
        QCOMPARE(server.requests().size(), 2);
    }

};

QTEST_GUILESS_MAIN(tst_tls)
#include "tst_tls.moc"
