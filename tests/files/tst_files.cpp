/*
 * Exercises the file helpers and ReplacingFile against real files in temporary folders: size text
 * for sparse files of chosen lengths, moving items to a trash found through XDG_DATA_HOME, finding
 * the nearest existing folder of a path, and the mode a replaced file ends up with. initTestCase
 * points XDG_DATA_HOME into the shared temporary folder before any test runs, so the trash test
 * reads its result from data/Trash/files there. The one test that needs other trash locations sets
 * and restores the variable itself. Small helpers at the top read modes and contents for the
 * checks.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "files/FileHelpers.h"
#include "files/ReplacingFile.h"

#include <sys/stat.h>

namespace {

// Uses lstat, so a symbolic link reports its own mode and not its target's. The mask keeps the
// permission, setuid, setgid and sticky bits and drops the file-type bits. A path that cannot be
// stat'ed gives 0.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// True only when the file opened and every byte was written; a short write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A path that cannot be opened gives an empty array, which then fails any comparison with
// non-empty content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// m_dir is shared by every test in the class and lasts for the whole run; tests that change the
// environment or the current folder make their own QTemporaryDir.
class TestFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // The trash lives inside the test folder, on the same file system as the files.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data")));
        // Only the data folder is made here; the Trash beneath it is left for moveToTrash to
        // create.
        QDir(m_dir.path()).mkpath("data");
    }

    void fileSizeText_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("expected");
        // The rows fix the unit rules: bytes up to and including 1,024, whole kilobytes up to and
        // including 1,024K, megabytes with two decimals up to and including 1,024.00M, and
        // gigabytes beyond that, with a thousands separator in 1,024.
        QTest::newRow("0") << qint64(0) << "0B";
        QTest::newRow("512") << qint64(512) << "512B";
        QTest::newRow("1,024 stays bytes") << qint64(1024) << "1,024B";
        QTest::newRow("1,025") << qint64(1025) << "1K";
        // 1,536 / 1,024 = 1.5, which rounds up to 2.
        QTest::newRow("1,536 rounds half up") << qint64(1536) << "2K";
        QTest::newRow("5.3 KB loses its leading 0") << qint64(5427) << "5K";
        QTest::newRow("10,240") << qint64(10240) << "10K";
        QTest::newRow("38 KB") << qint64(38912) << "38K";
        QTest::newRow("just under 1 MB") << qint64(1048575) << "1,024K";
        QTest::newRow("1 MB exactly") << qint64(1048576) << "1,024K";
        QTest::newRow("1 MB + 1") << qint64(1048577) << "1.00M";
        QTest::newRow("1.5 MB") << qint64(1572864) << "1.50M";
        // 1.005 × 1,048,576 = 1,053,818.88, so 1,053,819 is past the half and rounds to 1.01,
        // while 1,053,818 stays at 1.00.
        QTest::newRow("just over 1.005 MB") << qint64(1053819) << "1.01M";
        QTest::newRow("just under 1.005 MB") << qint64(1053818) << "1.00M";
        QTest::newRow("1 GB exactly") << qint64(1073741824) << "1,024.00M";
        // 1,342,177,280 / 1,073,741,824 = 1.25 exactly.
        QTest::newRow("1.25 GB") << qint64(1342177280) << "1.25G";
    }
    void fileSizeText()
    {
        QFETCH(qint64, size);
        QFETCH(QString, expected);
        const QString path = m_dir.filePath("sized.bin");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.resize(size));   // sparse: no real space used
        file.close();
        QCOMPARE(::fileSizeText(path), expected);
        QFile::remove(path);
    }

    void missingFileIsMinusOne()
    {
        // A missing file and an empty path both yield the size -1 in byte form.
        QCOMPARE(::fileSizeText(m_dir.filePath("none.jpg")), QString("-1B"));
        QCOMPARE(::fileSizeText(QString()), QString("-1B"));
    }

    void itemsGoToTheTrash()
    {
        QDir root(m_dir.path());
        root.mkpath("work/sub");
        QFile(m_dir.filePath("work/sub/1.jpg")).open(QIODevice::WriteOnly);
        QFile(m_dir.filePath("Preview.html")).open(QIODevice::WriteOnly);

        moveToTrash(m_dir.filePath("Preview.html"));
        // A folder with content goes to the trash as one entry under its own name.
        moveToTrash(m_dir.filePath("work"));
        // Nothing is checked for a path that was never there; the call only has to leave the run
        // going.
        moveToTrash(m_dir.filePath("never-there"));   // silently nothing

        QVERIFY(!QFile::exists(m_dir.filePath("Preview.html")));
        QVERIFY(!QFile::exists(m_dir.filePath("work")));
        // The failure message lists what the trash holds when a name is missing.
        const QStringList trashed = QDir(m_dir.filePath("data/Trash/files")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY2(trashed.contains("Preview.html") && trashed.contains("work"), qPrintable(trashed.join(',')));
    }

    // A trash folder that does not exist yet is made; where no trash can be made the
    // item is deleted outright. Nothing lands in the current folder either way.
    void itemsGoForGoodWithoutTrash_data()
    {
        QTest::addColumn<QString>("dataHome");   // below the test folder
        QTest::addColumn<bool>("trashed");
        // home/.local/share does not exist under the fresh temporary folder, so the trash and all
        // its parents have to be made.
        QTest::newRow("data folder not made yet") << "home/.local/share" << true;
        // plain is a regular file, so nothing can be made beneath it and the item cannot reach a
        // trash.
        QTest::newRow("data folder under a file") << "plain/share" << false;
    }
    void itemsGoForGoodWithoutTrash()
    {
        QFETCH(QString, dataHome);
        QFETCH(bool, trashed);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("work"));
        QVERIFY(QFile(dir.filePath("plain")).open(QIODevice::WriteOnly));
        QVERIFY(QFile(dir.filePath("work/Preview.html")).open(QIODevice::WriteOnly));
        const QString savedCurrent = QDir::currentPath();
        const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
        // The current folder is the one holding the item, so anything written relative to it shows
        // up in the check on work below.
        QDir::setCurrent(dir.filePath("work"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(dataHome)));

        moveToTrash(dir.filePath("work/Preview.html"));

        // Restored before any check, since a failing QCOMPARE returns from the test at once and
        // would leave the environment and the current folder changed for later tests.
        qputenv("XDG_DATA_HOME", savedDataHome);
        QDir::setCurrent(savedCurrent);
        // Hidden entries are listed too, so a dot-named leftover would also fail the check.
        QCOMPARE(QDir(dir.filePath("work")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(QFile::exists(dir.filePath(dataHome + "/Trash/files/Preview.html")), trashed);
    }

    // A path whose end does not exist yet, or runs through a file, opens at the folder above.
    void nearestExistingFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("an existing folder") << "top/sub" << "top/sub";
        QTest::newRow("missing below it") << "top/sub/new/deeper" << "top/sub";
        QTest::newRow("through a file") << "top/note.txt/x" << "top";
        // top/sub/../new cleans to top/new, which does not exist, so the answer is top.
        QTest::newRow("dots cleaned") << "top/sub/../new" << "top";
    }
    void nearestExistingFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("top/sub"));
        QVERIFY(QFile(dir.filePath("top/note.txt")).open(QIODevice::WriteOnly));
        // The expected folder is made absolute, so the result is required in absolute form.
        QCOMPARE(::nearestExistingFolder(dir.filePath(path)), QDir(dir.filePath(expected)).absolutePath());
    }

    // An empty path gives an empty string rather than some folder.
    void nearestExistingFolderOfNothing() { QCOMPARE(::nearestExistingFolder(QString()), QString()); }

    // A file written over a regular one keeps that file's mode; written where a symbolic
    // link stands it replaces the link, takes the mode any new file gets, and leaves what
    // the link points to as it was.
    void replacedFileMode_data()
    {
        QTest::addColumn<bool>("link");
        QTest::addColumn<int>("oldMode");
        QTest::newRow("a regular file") << false << 0640;
        // Group write is a bit that a 022 umask clears, so keeping it shows the old mode is copied
        // rather than recomputed from the mask.
        QTest::newRow("a regular file of bits the umask takes") << false << 0664;
        QTest::newRow("a link to a file open to all") << true << 0777;
    }
    void replacedFileMode()
    {
        QFETCH(bool, link);
        QFETCH(int, oldMode);
        // umask can only be read by setting it, so 022 is set briefly and the old mask put back at
        // once. For example, a mask of 022 makes the expected mode of a fresh file 0666 & ~022 =
        // 0644.
        const mode_t mask = ::umask(022);
        ::umask(mask);
        QTemporaryDir dir;
        const QString target = dir.filePath("picture.jpg");
        const QString old = link ? dir.filePath("elsewhere.jpg") : target;
        QVERIFY(writeFile(old, "old"));
        QCOMPARE(::chmod(QFile::encodeName(old).constData(), mode_t(oldMode)), 0);
        // The link is made after the chmod, so the mode set belongs to the file the link points
        // to.
        if (link) QVERIFY(QFile::link(old, target));

        ReplacingFile file(target);
        QVERIFY(file.open() && file.write("new") && file.commit());
        QCOMPARE(modeOf(target), link ? mode_t(0666 & ~mask) : mode_t(oldMode));
        // commit must leave a regular file at the target rather than write through the link.
        QVERIFY(!QFileInfo(target).isSymLink());
        QCOMPARE(readAll(target), QByteArray("new"));
        if (link) {
            QCOMPARE(readAll(old), QByteArray("old"));
            QCOMPARE(modeOf(old), mode_t(oldMode));
        }
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
