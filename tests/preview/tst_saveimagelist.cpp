// Saving the image list into a named folder, against pictures served on loopback.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include "UnwritableRoots.h"
#include "FileContents.h"
#include "LoopbackServer.h"
#include "PictureFixtures.h"
#include "RunHarness.h"
#include "preview/PreviewActions.h"
#include "run/Manifest.h"

namespace {

// File names only, sorted by name, so comparisons do not depend on the order the save wrote them.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestSaveImageList : public QObject {
    Q_OBJECT

    LoopbackServer m_server;

    // Row i is captioned NO.<i+1>; each picture's body is its own path behind a picture
    // marker, paths holding "missing" are left unserved (404).
    QList<ImageRow> rowsOf(const QStringList& paths)
    {
        QList<ImageRow> rows;
        for (int i = 0; i < paths.size(); ++i) {
            // The picture is served under the path without its query, while the row's address
            // keeps the query, which the extension rule still reads.
            const QString path = paths[i].section(QLatin1Char('?'), 0, 0);
            if (!path.contains(QLatin1String("missing"))) m_server.serve(path, pictureWith(path.toUtf8()), "image/jpeg");
            // Captions count from one by row index, so a row that ends up skipped still uses up
            // its number.
            rows << ImageRow{QStringLiteral("NO.%1").arg(i + 1), m_server.url(paths[i]), {}, {}};
        }
        return rows;
    }

    // The rows saved into `folder` under `root`, as the window's ③保存 does.
    static RunOutcome save(Recording<RunObserver>& shown, const QList<ImageRow>& rows, const QString& root,
                           const QString& folder = QStringLiteral("网站采集"))
    {
        // shown records everything the run reports, and its finish gives the run's outcome; the
        // last request field is left empty.
        ImageListSave run(SaveListRequest{rows, folder, root, QString()}, RunStart(), &shown);
        return shown.finish(run);
    }

private slots:
    void savesByExtensionRule_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("jpg, png, gif") << QStringList{"/a.jpg", "/b.png", "/c.gif"}
                                       << QStringList{"NO.1.jpg", "NO.2.png", "NO.3.gif"};
        // Extensions are matched case-sensitively and "jpeg" holds no "jpg", so only the png row
        // is saved, and it keeps its row number 3.
        QTest::newRow("jpeg and JPG are skipped") << QStringList{"/a.jpeg", "/b.JPG", "/c.png"}
                                                  << QStringList{"NO.3.png"};
        // A "jpg" anywhere in the address gives .jpg, and a "gif" gives .gif, even when the path
        // ends in png. With an upper-case JPG, the png in the query is what gives .png.
        QTest::newRow("jpg anywhere wins") << QStringList{"/jpg/a.png", "/gif/b.png", "/p.JPG?f=png"}
                                           << QStringList{"NO.1.jpg", "NO.2.gif", "NO.3.png"};
        // The 404 row counts as a failed download; numbering still follows the row, so the gif is
        // NO.2.
        QTest::newRow("a failing download leaves no file") << QStringList{"/missing.jpg", "/b.gif"}
                                                           << QStringList{"NO.2.gif"};
        QTest::newRow("empty list") << QStringList{} << QStringList{};
    }
    void savesByExtensionRule()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, files);
        QTemporaryDir root;
        Recording<RunObserver> surface;
        save(surface, rowsOf(paths), root.path(), QStringLiteral("批次"));
        const QString target = root.path() + "/批次";
        QCOMPARE(filesIn(target), files);
        // Each file holds the picture of its own row: row i's picture is its path.
        for (const QString& file : files) {
            // The row number sits between the first and second dots: NO.3.png gives 3, and minus
            // one gives index 2.
            const int row = file.section(QLatin1Char('.'), 1, 1).toInt() - 1;
            QCOMPARE(readFile(target + "/" + file), pictureWith(paths.at(row).section(QLatin1Char('?'), 0, 0).toUtf8()));
        }
        // Only unserved rows count as failures; rows skipped by the extension rule are not
        // reported.
        const qsizetype failed = paths.filter("missing").size();   // reported, the run goes on
        QCOMPARE(surface.messages, QStringList{failed ? QString("批量采集完毕！\n其中 %1 张图片下载失败").arg(failed)
                                                      : QString("批量采集完毕！")});
        QCOMPARE(surface.openedFolders, QStringList{target});
        // Every row settles once, skipped and failed rows included, and the gauge position ends at
        // the row count.
        QCOMPARE(surface.settled.size(), paths.size());
        QCOMPARE(surface.gauge.position(), paths.size());
        // With no rows the gauge keeps a maximum of 100 instead of zero.
        QCOMPARE(surface.gauge.maximum(), paths.isEmpty() ? 100 : paths.size());
    }

    void folderName_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("folder");   // below the save root
        QTest::newRow("typed name") << "店铺图" << "/店铺图";
        // An empty answer saves straight into the root, so the opened folder is the root path with
        // a trailing slash.
        QTest::newRow("empty name: the save root itself") << "" << "/";
        // A nested name creates every missing level.
        QTest::newRow("missing parents are made") << "a/b/c" << "/a/b/c";
    }
    void folderName()
    {
        QFETCH(QString, answer);
        QFETCH(QString, folder);
        QTemporaryDir root;
        Recording<RunObserver> surface;
        save(surface, rowsOf({"/x.png"}), root.path(), answer);
        QCOMPARE(surface.openedFolders, QStringList{root.path() + folder});
        QCOMPARE(readFile(root.path() + folder + "/NO.1.png"), pictureWith("/x.png"));
    }

    // A folder name or caption that would lead out of the save root ends the save with
    // an error naming it, before anything is made or fetched.
    void namesLeavingTheSaveRoot_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("refused");
        QTest::newRow("folder up and out") << "../../x" << "NO.2" << "文件夹名“../../x”";
        QTest::newRow("absolute folder") << "/tmp/x" << "NO.2" << "文件夹名“/tmp/x”";
        QTest::newRow("caption up and out") << "网站采集" << "../../cap" << "图片编号“../../cap”";
    }
    void namesLeavingTheSaveRoot()
    {
        QFETCH(QString, folder);
        QFETCH(QString, caption);
        QFETCH(QString, refused);
        QTemporaryDir outer;
        // The root sits two levels down, so "../../x" would land in outer itself. The listings
        // below show that nothing was made beside or inside the root.
        const QString root = outer.filePath("a/b");
        QVERIFY(QDir().mkpath(root));
        Recording<RunObserver> surface;
        QList<ImageRow> rows = rowsOf({"/a.jpg", "/b.jpg"});
        // The bad caption is on the second row, yet no request may reach the server, so captions
        // are checked before the first download.
        rows[1].caption = caption;
        // Requests left on the shared server by earlier tests are dropped, so the emptiness check
        // below sees only this save.
        m_server.clearRequests();

        const RunOutcome outcome = save(surface, rows, root, folder);
        QVERIFY(outcome.error);
        QVERIFY2(outcome.error->text.startsWith(refused), qPrintable(outcome.error->text));
        QCOMPARE(QDir(outer.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"a"});
        QCOMPARE(QDir(outer.filePath("a")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"b"});
        QVERIFY(QDir(root).isEmpty());
        QVERIFY(m_server.requests().isEmpty());
        QVERIFY(surface.messages.isEmpty());
        QVERIFY(surface.openedFolders.isEmpty());
    }

    void savingTwiceOverwrites()
    {
        QTemporaryDir root;
        Recording<RunObserver> surface;
        const QList<ImageRow> rows = rowsOf({"/a.jpg"});
        save(surface, rows, root.path());
        const QString file = root.path() + "/网站采集/NO.1.jpg";
        QCOMPARE(readFile(file), pictureWith("/a.jpg"));
        // Serving the same path again replaces its body, so the second save must fetch anew and
        // write over the first file.
        m_server.serve("/a.jpg", pictureWith("a newer picture"), "image/jpeg");
        save(surface, rows, root.path());
        QCOMPARE(readFile(file), pictureWith("a newer picture"));
        // No second or renamed copy appears beside the overwritten file.
        QCOMPARE(filesIn(root.path() + "/网站采集"), QStringList{"NO.1.jpg"});
    }

    // A body that is no picture, or a 304 to a request that asked for no condition, is that
    // row's failure with its own word: no file, the file of an earlier save left as it was.
    void answersThatAreNoPicture_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("word");
        QTest::newRow("a login page") << "html" << "不是图片" << "not_a_picture";
        QTest::newRow("an empty body") << "empty" << "不是图片" << "not_a_picture";
        QTest::newRow("304 to no condition") << "304" << "服务器的回答无效（HTTP 304）" << "bad_answer";
    }
    void answersThatAreNoPicture()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QFETCH(QString, word);
        QTemporaryDir root;
        // A file from an earlier save under the NO.1 name must survive its row's failure.
        QVERIFY(QDir(root.path()).mkpath("网站采集"));
        const QString earlier = root.path() + "/网站采集/NO.1.jpg";
        {
            QFile file(earlier);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pictureWith("earlier")) > 0);
        }
        LoopbackServer::Answer answer;
        // The empty kind keeps the default answer, the html kind gives a text body, and the 304
        // kind changes only the status.
        if (kind == "html") answer.body = "<html><body>请登录</body></html>";
        if (kind == "304") answer.status = 304;
        m_server.answer("/odd/" + kind + ".jpg", answer);
        QList<ImageRow> rows = rowsOf({"/b.jpg"});
        // The odd answer becomes the first row, so it takes NO.1 and the row from rowsOf must be
        // renamed NO.2.
        rows.prepend(ImageRow{"NO.1", m_server.url("/odd/" + kind + ".jpg"), {}, {}});
        rows[1].caption = "NO.2";
        Recording<RunObserver> surface;
        const RunOutcome outcome = save(surface, rows, root.path());

        // Exactly one failure is expected: the picture kind, the odd address, the Chinese reason
        // and the machine word for it.
        QCOMPARE(outcome.failures(), (QList<Failure>{{FailureKind::Picture, rows[0].address, reason, word, 0}}));
        QCOMPARE(readFile(earlier), pictureWith("earlier"));
        // NO.1.jpg is the untouched earlier file and NO.2.jpg the good second row.
        QCOMPARE(filesIn(root.path() + "/网站采集"), (QStringList{"NO.1.jpg", "NO.2.jpg"}));
        QCOMPARE(surface.messages, QStringList{"批量采集完毕！\n其中 1 张图片下载失败"});
    }

    // A save root that cannot be written ends the save before any picture is asked for:
    // one error, no folder to open.
    void rootThatCannotBeWritten_data()
    {
        // The shared rows fill the root column; this case is added by name and turned into a real
        // folder below.
        addUnwritableRootRows();
        QTest::newRow("a read-only folder") << "read-only";
    }
    void rootThatCannotBeWritten()
    {
        QFETCH(QString, root);
        QTemporaryDir dir;
        // Shared cases come back as paths; the read-only case keeps its name and is handled here.
        root = unwritableRootIn(dir, root);
        if (root == "read-only") {
            // A process running as root can still write into the locked folder, so the save would
            // not fail.
            if (::geteuid() == 0) QSKIP("root writes into a read-only folder");
            root = dir.filePath("locked");
            QVERIFY(QDir().mkpath(root + "/网站采集"));
            // The owner may read and enter but not write. 网站采集 is the folder name save uses by
            // default, so the save itself must be refused there.
            QVERIFY(QFile::setPermissions(root + "/网站采集", QFile::ReadOwner | QFile::ExeOwner));
        }
        const QList<ImageRow> rows = rowsOf({"/a.jpg", "/b.jpg"});
        // Only requests made by this save may count in the emptiness check below.
        m_server.clearRequests();
        Recording<RunObserver> surface;
        const RunOutcome outcome = save(surface, rows, root);
        QVERIFY(outcome.error);
        QVERIFY2(outcome.error->text.startsWith("无法保存到“"), qPrintable(outcome.error->text));
        QCOMPARE(outcome.error->word, QString("cannot_write"));
        // Nothing is fetched when the root cannot be written.
        QVERIFY(m_server.requests().isEmpty());
        QVERIFY(surface.messages.isEmpty());
        QVERIFY(surface.openedFolders.isEmpty());
    }

    // A stopped save keeps what it saved, and its folder's record says what that is.
    void stoppedSaveKeepsItsRecord()
    {
        // Each answer is slowed, so a stop made when the second row settles lands while later
        // downloads are still pending. The latency is put back afterwards because the server is
        // shared by every test.
        m_server.setLatency(30);
        QTemporaryDir root;
        Recording<RunObserver> surface;
        ImageListSave run(SaveListRequest{rowsOf({"/a.jpg", "/b.jpg", "/c.jpg", "/d.jpg", "/e.jpg"}), "停", root.path(), {}},
                          RunStart(), &surface);
        // Runs as each row settles and stops the run from inside the callback once two rows are
        // done.
        surface.onSettled = [&] {
            if (surface.settled.size() == 2) run.stop();
        };
        // A stopped run reports stopped, keeps only the first two files and shows no completion
        // message.
        QVERIFY(surface.finish(run).stopped);
        m_server.setLatency(0);
        const QString target = root.path() + "/停";
        QCOMPARE(filesIn(target), (QStringList{"NO.1.jpg", "NO.2.jpg"}));
        QStringList described;
        // The folder's manifest lists exactly the files written before the stop.
        for (const ManifestEntry& entry : Manifest::read(target).entries) described << entry.file;
        QCOMPARE(described, (QStringList{"NO.1.jpg", "NO.2.jpg"}));
        QVERIFY(surface.messages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSaveImageList)
#include "tst_saveimagelist.moc"
