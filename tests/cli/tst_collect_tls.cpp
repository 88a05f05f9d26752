// korvane-cli collect against a marketplace served as today's are: HTTPS and HTTP/2 from
// a real server on loopback, its certificate signed by the CA that [network] ca_file names.
#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include "FileContents.h"
#include "H2TestServer.h"
#include "PictureFixtures.h"
#include "ProgramRun.h"

namespace {

constexpr int kPictures = 12;

// A picture, then bytes that tell the pictures apart.
QByteArray pictureBytes(int i)
{
    return pictureWith("JPEG " + QByteArray::number(i) + ' ' + QByteArray(3000, char('a' + i)));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class tst_collect_tls : public QObject {
    Q_OBJECT

    QTemporaryDir m_site;
    QTemporaryDir m_work;
    TestCa m_ca;

    ProgramRun collect(const QByteArray& ini, const QString& address)
    {
        const QString config = m_work.filePath("korvane.ini");
        writeFile(config, ini);
        ProgramOptions options;
        options.environment.insert("KORVANE_CONFIG", config);
        QDir(m_work.filePath("out")).removeRecursively();
        return runProgram(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"),
                          {"collect", "suning", "--save-root", m_work.filePath("out"), address}, options);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(KORVANE_BIN_DIR "/korvane-cli"), "build korvane-cli first");
        if (const QString why = H2TestServer::unavailableReason(); !why.isEmpty()) QSKIP(qPrintable(why));
        QVERIFY2(m_ca.create(), qPrintable(m_ca.error()));
        QByteArray page = "<html><head><meta charset=\"utf-8\"><title>苏宁 电视</title></head><body>"
                          "<div class=\"imgzoom-thumb-main\"><ul>";
        for (int i = 0; i < kPictures; ++i) {
            page += "<li><img src2=\"{origin}/p/" + QByteArray::number(i) + "_800x800.jpg\"></li>";
            writeFile(m_site.filePath(QStringLiteral("p/%1_800x800.jpg").arg(i)), pictureBytes(i));
        }
        writeFile(m_site.filePath("item/1.html"), page + "</ul></div></body></html>");
    }

    // The product page and its pictures travel as streams of one HTTP/2 connection, after
    // one TLS handshake; the folder is the one an HTTP run leaves.
    void collectsOverOneConnection()
    {
        H2TestServer server;
        QVERIFY2(server.start(m_site.path(), m_ca, {.latencyMs = 50}), qPrintable(server.error()));
        const ProgramRun run = collect("[network]\nca_file=" + m_ca.certificateFile().toUtf8() + "\n",
                                       server.url("/item/1.html"));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        for (int i = 0; i < kPictures; ++i)
            QCOMPARE(readFile(m_work.filePath(QStringLiteral("out/苏宁 电视/主图/%1.jpg").arg(i))), pictureBytes(i));

        QCOMPARE(server.handshakes(), 1);
        QCOMPARE(server.sessions(), 1);
        QCOMPARE(server.requests().size(), 1 + kPictures);
        for (const QJsonObject& request : server.requests()) QCOMPARE(request.value("version").toString(), QString("2.0"));
        QVERIFY2(server.mostOpenAtOnce() > 6, qPrintable(QString::number(server.mostOpenAtOnce())));
    }

    // A server whose certificate no trusted CA signed is refused: the product fails with a
    // reason that names the address and why, and nothing is asked of it. A ca_file that cannot
    // serve is named in the settings warning first.
    void untrustedServerIsRefused_data()
    {
        QTest::addColumn<QString>("caFile");   // "other": a CA that did not sign the server's certificate
        QTest::addColumn<QString>("warning");
        QTest::newRow("another CA") << "other" << QString();
        QTest::newRow("missing ca_file") << "/nonexistent/ca.pem"
                                         << "settings [network] ca_file: the value '/nonexistent/ca.pem' does not exist";
    }
    void untrustedServerIsRefused()
    {
        QFETCH(QString, caFile);
        QFETCH(QString, warning);
        TestCa other;
        QVERIFY2(other.create(), qPrintable(other.error()));
        H2TestServer server;
        QVERIFY2(server.start(m_site.path(), m_ca), qPrintable(server.error()));
        const QString address = server.url("/item/1.html");
        const ProgramRun run = collect("[network]\nca_file=" + (caFile == "other" ? other.certificateFile() : caFile).toUtf8() + "\n",
                                       address);
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.contains(address) && run.err.contains(QString::fromUtf8("服务器证书不受信任")), qPrintable(run.err));
        if (!warning.isEmpty()) QVERIFY2(run.err.contains(warning), qPrintable(run.err));
        QCOMPARE(server.requests().size(), 0);
        QVERIFY(!QFileInfo::exists(m_work.filePath("out/苏宁 电视")));
    }

    // `static` on a server no trusted CA vouches for: the page failed, status 3.
    void staticOnAnUntrustedServer()
    {
        TestCa other;
        QVERIFY2(other.create(), qPrintable(other.error()));
        H2TestServer server;
        QVERIFY2(server.start(m_site.path(), m_ca), qPrintable(server.error()));
        const QString config = m_work.filePath("korvane.ini");
        writeFile(config, "[network]\nca_file=" + other.certificateFile().toUtf8() + "\n");
        ProgramOptions options;
        options.environment.insert("KORVANE_CONFIG", config);
        const QString address = server.url("/item/1.html");
        const ProgramRun run = runProgram(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"), {"static", address}, options);
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.contains("failed: " + address + QString::fromUtf8(": 无法打开网页（服务器证书不受信任")),
                 qPrintable(run.err));
        QCOMPARE(server.requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_collect_tls)
#include "tst_collect_tls.moc"
