// korvane-cli save, run as a process against pictures served on loopback.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

#include <csignal>

#include "LoopbackServer.h"
#include "PictureFixtures.h"
#include "ProgramRun.h"
#include "run/Manifest.h"

namespace {

// Runs the built binary with `input` written to its stdin. The returned ProgramRun holds the exit
// code and the captured stdout and stderr text that the tests compare.
ProgramRun runCli(const QStringList& args, const QByteArray& input = {})
{
    ProgramOptions options;
    options.input = input;
    return runProgram(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"), args, options);
}

} // namespace

// Each slot starts the program as a separate process against pictures served by m_server on
// loopback. Only the process's output, exit status and the files it leaves under a temporary save
// root are checked.
class TestSaveCommand : public QObject {
    Q_OBJECT

    LoopbackServer m_server;

    // Gives the UTF-8 address of `path` on the loopback server, ready to join into the
    // tab-separated rows fed to stdin.
    QByteArray url(const char* path) const { return m_server.url(QString::fromLatin1(path)).toUtf8(); }

private slots:
    void initTestCase()
    {
        // Every picture is served as image/png whatever its extension, yet the saved files keep
        // the address's extension (NO.1.jpg, NO.2.png).
        for (const char* path : {"/a.jpg", "/b.png", "/c.jpeg", "/x.gif"})
            m_server.serve(QString::fromLatin1(path), pictureWith(path), "image/png");
    }

    void savesRowsFromStdin()
    {
        QTemporaryDir root;
        // A CRLF ending and a blank line are mixed in. Of the four captioned rows, two are saved,
        // one is passed over and one fails, as the summary line below checks.
        const QByteArray rows = "NO.1\t" + url("/a.jpg") + "\r\n\nNO.2\t" + url("/b.png") + "\n"
            + "NO.3\t" + url("/c.jpeg") + "\n" + "NO.4\t" + url("/missing.gif") + "\n";
        // A non-ASCII folder name must reach the file system intact under the save root.
        const ProgramRun run = runCli({"save", "--folder", "店铺", "--save-root", root.path()}, rows);
        // The missing picture is reported: named on stderr, counted, exit status 3.
        QCOMPARE(run.exitCode, 3);
        // stdout carries only the closing message and the failed count; the failure details and
        // the summary go to stderr.
        QCOMPARE(run.out, QStringLiteral("批量采集完毕！\n其中 1 张图片下载失败\n"));
        QVERIFY2(run.err.contains("failed: " + url("/missing.gif") + ": 服务器回答 404（找不到文件）\n"), qPrintable(run.err));
        // Counts for this run: NO.1 and NO.2 saved, NO.3 passed over, NO.4 failed with a 404.
        QVERIFY2(run.err.contains("2 saved, 1 passed over, 1 failed\n"), qPrintable(run.err));
        // QDir::Files without QDir::Hidden keeps the folder's hidden record out of this list. The
        // passed-over and failed rows must leave no file.
        QCOMPARE(QDir(root.path() + "/店铺").entryList(QDir::Files, QDir::Name),
                 (QStringList{"NO.1.jpg", "NO.2.png"}));
        QFile saved(root.path() + "/店铺/NO.2.png");
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The saved bytes must equal the served body exactly.
        QCOMPARE(saved.readAll(), pictureWith("/b.png"));
    }

    // --quiet leaves stderr to what failed, whether stdout has the closing message or JSON.
    void quietLeavesTheFailures_data()
    {
        // An empty expected stdout marks the JSON case, where stdout is parsed for its "failed"
        // count instead of compared as text.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("out");
        QTest::newRow("closing message") << QStringList{"--quiet"} << QStringLiteral("批量采集完毕！\n其中 1 张图片下载失败\n");
        QTest::newRow("json") << QStringList{"-q", "--json"} << QString();
    }
    void quietLeavesTheFailures()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, out);
        QTemporaryDir root;
        const ProgramRun run = runCli(QStringList{"save", "--folder", "f", "--save-root", root.path()} + options,
                                      "NO.1\t" + url("/a.jpg") + "\nNO.2\t" + url("/missing.gif") + "\n");
        QCOMPARE(run.exitCode, 3);
        // Under --quiet the whole of stderr must be the one failure line: no progress and no
        // summary.
        QCOMPARE(run.err, QString::fromUtf8("failed: " + url("/missing.gif") + ": 服务器回答 404（找不到文件）\n"));
        if (out.isEmpty()) QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8()).object().value("failed").toInt(), 1);
        else QCOMPARE(run.out, out);
    }

    void savesRowsFromFile()
    {
        QTemporaryDir root;
        QFile list(root.path() + "/rows.txt");
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("NO.01\t" + url("/x.gif") + "\n");
        list.close();
        // An empty --folder saves straight into the save root. The rows come from the single
        // positional FILE instead of stdin.
        const ProgramRun run = runCli({"save", "--save-root", root.path(), "--folder", "", list.fileName()});
        QCOMPARE(run.exitCode, 0);
        // The caption NO.01 keeps its leading zero in the file name.
        QVERIFY(QFile::exists(root.path() + "/NO.01.gif"));
    }

    // A folder whose manifest is a FIFO: passed over with a warning, not waited on.
    void manifestThatIsAFifo()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("店铺"));
        const QString manifest = root.path() + "/店铺/.korvane.json";
        // A named pipe stands where the record file belongs. Opening it for reading would block
        // until a writer appears, so the 20-second timeout bounds the run if the program waits on
        // it.
        QCOMPARE(::mkfifo(QFile::encodeName(manifest).constData(), 0600), 0);
        ProgramOptions options;
        options.input = "NO.1\t" + url("/a.jpg") + "\n";
        options.timeoutMs = 20000;
        const ProgramRun run = runProgram(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"),
                                          {"save", "--folder", "店铺", "--save-root", root.path()}, options);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains(QString("记录文件“%1”不是普通文件，已略过。").arg(manifest)), qPrintable(run.err));
        QVERIFY(QFile::exists(root.path() + "/店铺/NO.1.jpg"));
        // Once the run is over the path holds a regular file: the pipe has given way to the record
        // the run wrote.
        QVERIFY(QFileInfo(manifest).isFile());
    }

    // A full disk is told as such every time, by the write's own errno: a file system too
    // small for the pictures, mounted where only this run sees it (a user namespace of its
    // own, so no root is needed).
    void fullDiskIsNoSpace()
    {
        // `unshare -rm true` is a probe; a non-zero status means user and mount namespaces are
        // unavailable, and the test skips instead of failing.
        if (QProcess::execute(QStringLiteral("unshare"), {"-rm", "true"}) != 0) QSKIP("no user namespaces here");
        QByteArray rows;
        for (int i = 1; i <= 3; ++i) {
            const QString path = QStringLiteral("/full/%1.jpg").arg(i);
            // Pictures built from 100 KB of bytes each are written to a tmpfs of only 64k.
            m_server.serve(path, pictureWith(QByteArray(100 * 1024, char('a' + i))), "image/jpeg");
            rows += "NO." + QByteArray::number(i) + '\t' + m_server.url(path).toUtf8() + '\n';
        }
        QTemporaryDir root;
        ProgramOptions options;
        options.input = rows;
        // Inside the new namespace, the 64k tmpfs is mounted over the save root and the program is
        // exec'd there. $1 is the root and $2 the binary; the "sh" after the script fills $0.
        const QString script = QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\" && exec \"$2\" save --folder f "
                                              "--save-root \"$1\" --json");
        // Three runs, because no_space must be reported on every run and not just on some.
        for (int run = 0; run < 3; ++run) {
            const ProgramRun result = runProgram(QStringLiteral("unshare"),
                                                 {"-rm", "sh", "-c", script, "sh", root.path(), KORVANE_BIN_DIR "/korvane-cli"},
                                                 options);
            QCOMPARE(result.exitCode, 3);
            const QJsonArray failed =
                QJsonDocument::fromJson(result.out.toUtf8()).object()["products"].toArray().at(0)["failed"].toArray();
            QCOMPARE(failed.size(), 3);
            for (const QJsonValue& failure : failed) {
                QCOMPARE(failure["error"].toString(), QString("no_space"));
                QVERIFY2(failure["reason"].toString().contains(QString::fromUtf8("磁盘已满")), qPrintable(result.err));
            }
        }
    }

    // A save that SIGINT stops keeps what it saved, and the folder's record says what that is.
    void stoppedSaveKeepsItsRecord()
    {
        QByteArray rows;
        // Twelve pictures with 100 ms latency per answer leave time to interrupt the run midway.
        for (int i = 1; i <= 12; ++i) {
            const QString path = QStringLiteral("/stop/%1.jpg").arg(i);
            m_server.serve(path, pictureWith(path.toUtf8()), "image/jpeg");
            rows += "NO." + QByteArray::number(i) + '\t' + m_server.url(path).toUtf8() + '\n';
        }
        m_server.setLatency(100);
        QTemporaryDir root;
        const QString target = root.path() + "/停";
        QProcess process;
        process.start(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"), {"save", "--folder", "停", "--save-root", root.path()});
        QVERIFY(process.waitForStarted());
        process.write(rows);
        process.closeWriteChannel();
        // SIGINT is sent only once NO.2.jpg exists, so at least two pictures are already saved.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(target + "/NO.2.jpg"), 10000);
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(10000));
        m_server.setLatency(0);
        // 130 is 128 plus SIGINT's signal number 2.
        QCOMPARE(process.exitCode(), 130);
        const QStringList files = QDir(target).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // Hidden files are listed so the record shows. Fewer than 13 entries (12 pictures plus the
        // record) proves the run stopped early.
        QVERIFY2(files.contains(".korvane.json") && files.size() < 13, qPrintable(files.join(" | ")));
        QStringList described{".korvane.json"};
        // Entries with an empty file name name no file. The sorted lists are compared whole, so
        // each file must be recorded and each recorded file must exist.
        for (const ManifestEntry& entry : Manifest::read(target).entries)
            if (!entry.file.isEmpty()) described << entry.file;
        described.sort();
        QCOMPARE(files, described);
    }

    // The outcome names the folder as a path, also when the root is given with its slash.
    void jsonNamesTheFolder()
    {
        QTemporaryDir root;
        const ProgramRun run = runCli({"save", "--folder", "f", "--save-root", root.path() + "/", "--json"},
                                      "NO.1\t" + url("/a.jpg") + "\n");
        QCOMPARE(run.exitCode, 0);
        const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
        // A root given with a trailing slash must still yield exactly root + "/f".
        QCOMPARE(json.value("products").toArray().at(0).toObject().value("folder").toString(), root.path() + "/f");
    }

    // A stop keeps what was saved and its record: the next run over the folder knows it.
    void stopWritesTheRecord()
    {
        LoopbackServer::Answer slow;
        slow.contentType = "image/jpeg";
        slow.body = QByteArray(200 * 1024, 's');
        // 200 KB at 20 KB/s takes about ten seconds. With --parallel 1 the slow picture is still
        // arriving when SIGINT follows NO.1.
        slow.bytesPerSecond = 20 * 1024;
        m_server.answer(QStringLiteral("/slow.jpg"), slow);
        QTemporaryDir root;
        QProcess process;
        process.start(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"),
                      {"save", "--folder", "f", "--parallel", "1", "--save-root", root.path(), "--json"});
        QVERIFY(process.waitForStarted());
        process.write("NO.1\t" + url("/a.jpg") + "\nNO.2\t" + url("/slow.jpg") + "\n");
        process.closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(root.path() + "/f/NO.1.jpg"), 10000);
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitCode(), 130);
        QVERIFY(QJsonDocument::fromJson(process.readAllStandardOutput()).object().value("stopped").toBool());
        QFile record(root.path() + "/f/.korvane.json");
        QVERIFY(record.open(QIODevice::ReadOnly));
        const QByteArray text = record.readAll();
        // The record names the finished picture and not the interrupted one, and no partial
        // NO.2.jpg is left.
        QVERIFY2(text.contains(url("/a.jpg")) && !text.contains(url("/slow.jpg")), text.constData());
        QVERIFY(!QFile::exists(root.path() + "/f/NO.2.jpg"));
    }

    // Each row gives the arguments, the stdin, the expected status (2 for a usage error, 1 for an
    // unreadable FILE) and a piece of stderr.
    void refusesBadInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::newRow("no folder") << QStringList{"save"} << QByteArray() << 2 << "--folder NAME";
        QTest::newRow("unknown option") << QStringList{"save", "--folder", "x", "--bogus"} << QByteArray() << 2
                                        << "unknown option '--bogus'";
        QTest::newRow("two files") << QStringList{"save", "--folder", "x", "a", "b"} << QByteArray() << 2
                                   << "at most one FILE";
        QTest::newRow("missing file") << QStringList{"save", "--folder", "x", "/nonexistent/rows.txt"}
                                      << QByteArray() << 1 << "cannot read";
        QTest::newRow("empty save root") << QStringList{"save", "--folder", "x", "--save-root="} << QByteArray() << 2
                                         << "--save-root takes a folder";
        QTest::newRow("folder leaving the save root") << QStringList{"save", "--folder", "../korvane-out"}
                                                      << "NO.1\t" + url("/a.jpg") + "\n" << 2
                                                      << "--folder ../korvane-out would lead out of the save root";
        // A bad row is a bad argument, named by its line (blank lines counted), found
        // before anything is fetched.
        const QByteArray good = "NO.1\t" + url("/a.jpg") + "\r\n\n";
        QTest::newRow("row without a tab") << QStringList{"save", "--folder", "x"} << good + "NO.2 http://h/a.jpg\n" << 2
                                           << "-, line 3: expected caption<TAB>address";
        QTest::newRow("row without a caption") << QStringList{"save", "--folder", "x"} << good + "\t" + url("/b.png") << 2
                                               << "-, line 3: no caption";
        QTest::newRow("row that is not a web address") << QStringList{"save", "--folder", "x"} << good + "NO.2\tb.png\n"
                                                       << 2 << "-, line 3: not an http or https address: b.png";
        // The four columns static prints, not cut down to two.
        QTest::newRow("row of static's text") << QStringList{"save", "--folder", "x"}
                                              << "NO.1\t" + url("/a.jpg") + QByteArray("\t图片\t网站\n") << 2
                                              << "-, line 1: not an http or https address";
        QTest::newRow("caption leaving the save root") << QStringList{"save", "--folder", "x"}
                                                       << "../../cap\t" + url("/a.jpg") + "\n" << 2
                                                       << "-, line 1: the caption ../../cap would lead out of the folder";
    }
    void refusesBadInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        QTemporaryDir root;
        m_server.clearRequests();
        // --save-root is added unless the row tests the empty one, so every other case has a fresh
        // root it must leave untouched.
        if (!args.contains("--save-root=")) args << "--save-root" << root.path();
        const ProgramRun run = runCli(args, input);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
        // Usage errors end with the help hint and send no request at all.
        if (exitCode == 2) {
            QVERIFY(run.err.endsWith("Try 'korvane-cli save --help' for more information.\n"));
            QCOMPARE(m_server.requests().size(), 0);
        }
        QVERIFY(QDir(root.path()).isEmpty());
        // The folder-escaping row must not have created its sibling folder beside the temporary
        // root.
        QVERIFY(!QFile::exists(root.path() + "/../korvane-out"));
    }
};

// Builds a main that creates a QCoreApplication and runs the private slots in declaration order.
QTEST_GUILESS_MAIN(TestSaveCommand)
#include "tst_savecommand.moc"
