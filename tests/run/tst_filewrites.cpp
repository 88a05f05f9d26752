// Every file the program writes (text files, pictures, manifests, the cookie file, copies
// from the picture cache) replaces the old one only when all its bytes were written: a
// write that fails part-way (a file size limit standing in for a full disk) leaves the
// old file as it was and no scratch file beside it, and is reported.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

#include "FileContents.h"
#include "LoopbackServer.h"
#include "PictureFixtures.h"
#include "TransferHarness.h"
#include "files/TextFile.h"
#include "net/CookieJar.h"
#include "net/Transfer.h"
#include "run/Manifest.h"
#include "run/PictureCache.h"
#include "run/RunFiles.h"
#include "text/Errors.h"

namespace {

// Files may grow to `bytes` while it lives; a write beyond fails with EFBIG instead of
// the signal that would end the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved {};
    void (*m_handler)(int) = nullptr;
};

} // namespace

class TestFileWrites : public QObject {
    Q_OBJECT

    LoopbackServer m_server;

private slots:
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("replaced");
        for (const char* writer : {"text file", "picture", "manifest", "cookie file", "cache copy"}) {
            QTest::addRow("%s cut off by the disk", writer) << writer << 1024 << false;
            QTest::addRow("%s with room", writer) << writer << 1024 * 1024 << true;
        }
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(QString, writer);
        QFETCH(int, limit);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        const QString name = writer == "manifest" ? ".korvane.json" : writer == "cookie file" ? "cookies.txt" : "[源描述].txt";
        const QString path = dir.filePath(name);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old file\r\n");
        old.close();
        const QByteArray bytes(8 * 1024, 'x');   // small enough to sit in a write buffer
        m_server.serve("/big.jpg", pictureWith(bytes), "image/jpeg");
        QTemporaryDir cacheDir;
        const PictureCache cache(cacheDir.path());
        if (writer == "cache copy") {
            TransferSession net{NetworkLimits()};
            QVERIFY(savePicture(net, m_server.url("/big.jpg"), cache.fileFor(m_server.url("/big.jpg"))));
        }
        CookieJar::clear();
        CookieJar::add(Cookie{"example.com", true, "/", "session", bytes, false, false, 0});

        QString error;
        bool written = false;
        {
            const FileSizeLimit disk{rlim_t(limit)};
            try {
                if (writer == "text file") {
                    writeRunFile(path, bytes);
                    written = true;
                } else if (writer == "picture") {
                    TransferSession net{NetworkLimits()};
                    written = savePicture(net, m_server.url("/big.jpg"), path);
                } else if (writer == "manifest") {
                    Manifest manifest;
                    manifest.address = QString(bytes);
                    written = !manifest.write(dir.path()).isError();
                } else if (writer == "cookie file") {
                    CookieJar::save(path);
                    written = true;
                } else {
                    written = !cache.copyTo(m_server.url("/big.jpg"), path).isError();
                }
            } catch (const FileError& e) {
                error = e.text();
            }
        }
        CookieJar::clear();

        QCOMPARE(written, replaced);
        if (replaced) QVERIFY(readFile(path).contains(bytes));
        else QCOMPARE(readFile(path), QByteArray("the old file\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{name});
        if (writer == "text file" && !replaced)
            QVERIFY2(error.startsWith(QString::fromUtf8("无法写入文件“") + QDir::toNativeSeparators(path) + "”"),
                     qPrintable(error));
        if (writer == "cookie file" && !replaced)
            QVERIFY2(error.startsWith(QString::fromUtf8("无法写入 Cookie 文件“")), qPrintable(error));
    }

    void unwritableFolderIsReported()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("none/Preview.html");
        try {
            writeRunFile(path, "x");
            QFAIL("written");
        } catch (const FileError& e) {
            QVERIFY2(e.text().startsWith(QString::fromUtf8("无法创建文件“") + QDir::toNativeSeparators(path) + "”"),
                     qPrintable(e.text()));
        }
    }
};

QTEST_GUILESS_MAIN(TestFileWrites)
#include "tst_filewrites.moc"
