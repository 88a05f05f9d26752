// What a script is told when korvane-cli's streams fail it: output that could not be
// written is an error, a reader gone away is none; a stop while it waits for its input
// ends it at once, as a stop does anywhere else.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include "LoopbackServer.h"
#include "PictureFixtures.h"
#include "ProgramRun.h"

namespace {

const QString kCli = QStringLiteral(KORVANE_BIN_DIR "/korvane-cli");

} // namespace

class tst_cli_streams : public QObject {
    Q_OBJECT

    LoopbackServer m_server;
    QTemporaryDir m_root;

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(kCli), "build korvane-cli first");
        m_server.serve("/page.html", "<html><head><title>Page</title></head><body><img src=\"/a.jpg\"></body></html>");
        m_server.serve("/a.jpg", pictureWith("picture"), "image/jpeg");
        m_server.serve("/item.html", "<html><head><meta charset=\"utf-8\"><title>Item</title></head>"
                                     "<body><div class=\"imgzoom-thumb-main\"><ul></ul></div></body></html>");
    }

    // Standard output on a full disk: status 1 and the reason on stderr, not the 0 of a
    // command that did its work.
    void fullOutput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("static") << QStringList{"static", m_server.url("/page.html")};
        QTest::newRow("static --json") << QStringList{"static", m_server.url("/page.html"), "--json"};
        QTest::newRow("collect --json") << QStringList{"collect", "suning", "--json", "--quiet", m_server.url("/item.html")};
        QTest::newRow("--help") << QStringList{"--help"};
    }
    void fullOutput()
    {
        QFETCH(QStringList, args);
        QTemporaryDir root;
        if (args.first() == "collect") args << "--save-root" << root.path();
        QProcess process;
        process.setProcessEnvironment(englishEnvironment());
        process.setStandardOutputFile("/dev/full");
        process.start(kCli, args);
        QVERIFY(process.waitForStarted() && process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        // The reason where the system still tells it.
        static const QRegularExpression message("\nkorvane-cli: cannot write to standard output(: No space left on device)?\n$");
        QVERIFY2(("\n" + err).contains(message), qPrintable(err));
    }

    // A reader that stopped reading (`| head -1`) is told nothing on stderr.
    void closedPipeIsQuiet()
    {
        QProcess shell;
        shell.setProcessEnvironment(englishEnvironment());
        shell.start("sh", {"-c", "\"$0\" \"$@\" | true", kCli, "static", m_server.url("/page.html")});
        QVERIFY(shell.waitForStarted() && shell.waitForFinished(60000));
        const QString err = QString::fromUtf8(shell.readAllStandardError());
        QVERIFY2(!err.contains("standard output"), qPrintable(err));
    }

    // SIGINT or SIGTERM while the addresses or rows are awaited on standard input ends
    // the command at once: the stop line, status 130, nothing saved.
    void stopWhileReadingInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("signal");
        const QStringList collect{"collect", "suning", "-i", "-", "--save-root", m_root.path()};
        const QStringList save{"save", "--folder", "rows", "--save-root", m_root.path()};
        QTest::newRow("collect -i -, SIGINT") << collect << SIGINT;
        QTest::newRow("collect -i -, SIGTERM") << collect << SIGTERM;
        QTest::newRow("save, SIGINT") << save << SIGINT;
    }
    void stopWhileReadingInput()
    {
        QFETCH(QStringList, args);
        QFETCH(int, signal);
        QProcess process;
        process.setProcessEnvironment(englishEnvironment());
        process.start(kCli, args);
        QVERIFY(process.waitForStarted());
        process.write(m_server.url("/page.html").toUtf8() + "\n");   // a line, and the input still open
        QTest::qWait(1000);   // long enough to be waiting in its read
        ::kill(pid_t(process.processId()), signal);
        const bool ended = process.waitForFinished(3000);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        QVERIFY2(ended, "still waiting for its input");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 130);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QString("已停止采集\n"));
        QVERIFY(QDir(m_root.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_cli_streams)
#include "tst_cli_streams.moc"
