// Saving the image list into a named folder, against pictures served on loopback.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "FileContents.h"
#include "LoopbackServer.h"
#include "RecordingSurface.h"
#include "preview/MemoryPreviewSurface.h"
#include "preview/PreviewActions.h"
#include "text/Errors.h"

namespace {

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestSaveImageList : public QObject {
    Q_OBJECT

    LoopbackServer m_server;

    // Row i is captioned NO.<i+1>; each picture's body is its own path, paths holding
    // "missing" are left unserved (404).
    void addRows(RecordingSurface& surface, const QStringList& paths)
    {
        for (int i = 0; i < paths.size(); ++i) {
            const QString path = paths[i].section(QLatin1Char('?'), 0, 0);
            if (!path.contains(QLatin1String("missing"))) m_server.serve(path, path.toUtf8(), "image/jpeg");
            surface.rows << ImageRow{QStringLiteral("NO.%1").arg(i + 1), m_server.url(paths[i]), {}, {}};
        }
    }

private slots:
    void savesByExtensionRule_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("jpg, png, gif") << QStringList{"/a.jpg", "/b.png", "/c.gif"}
                                       << QStringList{"NO.1.jpg", "NO.2.png", "NO.3.gif"};
        QTest::newRow("jpeg and JPG are skipped") << QStringList{"/a.jpeg", "/b.JPG", "/c.png"}
                                                  << QStringList{"NO.3.png"};
        QTest::newRow("jpg anywhere wins") << QStringList{"/jpg/a.png", "/gif/b.png", "/p.JPG?f=png"}
                                           << QStringList{"NO.1.jpg", "NO.2.gif", "NO.3.png"};
        QTest::newRow("a failing download leaves no file") << QStringList{"/missing.jpg", "/b.gif"}
                                                           << QStringList{"NO.2.gif"};
        QTest::newRow("empty list") << QStringList{} << QStringList{};
    }
    void savesByExtensionRule()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, files);
        QTemporaryDir root;
        RecordingSurface surface;
        surface.root = root.path();
        addRows(surface, paths);
        MemoryPreviewSurface preview;
        preview.answer = QStringLiteral("批次");

        saveImageList(surface, preview);
        const QString target = root.path() + "/批次";
        QCOMPARE(filesIn(target), files);
        // Each file holds the picture of its own row: row i's picture is its path.
        for (const QString& file : files) {
            const int row = file.section(QLatin1Char('.'), 1, 1).toInt() - 1;
            QCOMPARE(readFile(target + "/" + file), paths.at(row).section(QLatin1Char('?'), 0, 0).toUtf8());
        }
        const qsizetype failed = paths.filter("missing").size();   // reported, the run goes on
        QCOMPARE(surface.messages, QStringList{failed ? QString("批量采集完毕！\n其中 %1 张图片下载失败").arg(failed)
                                                      : QString("批量采集完毕！")});
        QCOMPARE(surface.openedFolders, QStringList{target});
        QCOMPARE(surface.pumps, paths.size());
        QCOMPARE(surface.gauge().position(), paths.size());
        QCOMPARE(surface.gauge().maximum(), paths.isEmpty() ? 100 : paths.size());
    }

    void folderName_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("folder");   // below the save root
        QTest::newRow("typed name") << std::optional<QString>("店铺图") << "/店铺图";
        QTest::newRow("cancel gives the default") << std::optional<QString>() << "/网站采集";
        QTest::newRow("empty name: the save root itself") << std::optional<QString>("") << "/";
        QTest::newRow("missing parents are made") << std::optional<QString>("a/b/c") << "/a/b/c";
    }
    void folderName()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, folder);
        QTemporaryDir root;
        RecordingSurface surface;
        surface.root = root.path();
        addRows(surface, {"/x.png"});
        MemoryPreviewSurface preview;
        preview.answer = answer;

        saveImageList(surface, preview);
        QCOMPARE(preview.asked, (QStringList{"请输入要保存的文件夹名", "文件夹名", "网站采集"}));
        QCOMPARE(surface.openedFolders, QStringList{root.path() + folder});
        QCOMPARE(readFile(root.path() + folder + "/NO.1.png"), QByteArray("/x.png"));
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
        const QString root = outer.filePath("a/b");
        QVERIFY(QDir().mkpath(root));
        RecordingSurface surface;
        surface.root = root;
        addRows(surface, {"/a.jpg", "/b.jpg"});
        surface.rows[1].caption = caption;
        MemoryPreviewSurface preview;
        preview.answer = folder;
        m_server.clearRequests();

        try {
            saveImageList(surface, preview);
            QFAIL("saved");
        } catch (const FileError& e) {
            QVERIFY2(e.text().startsWith(refused), qPrintable(e.text()));
        }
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
        RecordingSurface surface;
        surface.root = root.path();
        addRows(surface, {"/a.jpg"});
        MemoryPreviewSurface preview;

        saveImageList(surface, preview);
        const QString file = root.path() + "/网站采集/NO.1.jpg";
        QCOMPARE(readFile(file), QByteArray("/a.jpg"));
        m_server.serve("/a.jpg", "a newer picture", "image/jpeg");
        saveImageList(surface, preview);
        QCOMPARE(readFile(file), QByteArray("a newer picture"));
        QCOMPARE(filesIn(root.path() + "/网站采集"), QStringList{"NO.1.jpg"});
    }

    // A handler run from the pump may empty the list under the running save.
    void rowsRemovedDuringTheRun()
    {
        QTemporaryDir root;
        RecordingSurface surface;
        surface.root = root.path();
        addRows(surface, {"/a.jpg", "/b.jpg", "/c.jpg", "/d.jpg"});
        surface.onPump = [&surface] { if (!surface.rows.isEmpty()) surface.rows.removeLast(); };
        MemoryPreviewSurface preview;

        saveImageList(surface, preview);
        QCOMPARE(filesIn(root.path() + "/网站采集"), (QStringList{"NO.1.jpg", "NO.2.jpg"}));
        QCOMPARE(readFile(root.path() + "/网站采集/NO.1.jpg"), QByteArray("/a.jpg"));
        QCOMPARE(readFile(root.path() + "/网站采集/NO.2.jpg"), QByteArray("/b.jpg"));
        QCOMPARE(surface.messages, QStringList{"批量采集完毕！"});
        QCOMPARE(surface.pumps, 4);
        QCOMPARE(surface.gauge().maximum(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSaveImageList)
#include "tst_saveimagelist.moc"
