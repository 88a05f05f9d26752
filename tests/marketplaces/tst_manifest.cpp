// The manifest a run leaves in each product folder, re-runs that ask only for what
// changed, and pictures with the same bytes found across a run.
#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "CodePage.h"
#include "Manifest.h"
#include "MarketFixtures.h"
#include "ProductFlow.h"
#include "RecordingSurface.h"
#include "Transfer.h"

namespace {

using Answer = LoopbackServer::Answer;

QByteArray pngOf(int width, int height)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray sha256(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

// The file's identity: a picture written again is a new file (renamed into place).
QPair<quint64, qint64> identity(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return {quint64(st.st_ino), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

} // namespace

class tst_manifest : public QObject {
    Q_OBJECT

    LoopbackServer m_server;
    bool m_etags = false;
    QByteArray m_cacheControl;

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.port()); }

    // Pictures as the marketplace fixtures serve them, with the validators and freshness
    // the test asks for; /same/… all have one body; /png/… is a real 30×20 PNG.
    void servePictures()
    {
        m_server.fallback([this](const QByteArray& path) {
            Answer a;
            if (path.startsWith("/404/")) {
                a.status = 404;
                return a;
            }
            a.contentType = "image/jpeg";
            a.body = path.startsWith("/same/") ? QByteArray("SAME PICTURE")
                   : path.startsWith("/png/") ? pngOf(30, 20)
                                              : pictureBytes(QString::fromUtf8(path));
            if (m_etags) a.headers << qMakePair(QByteArray("ETag"), '"' + sha256(a.body).left(16) + '"');
            if (!m_cacheControl.isEmpty()) a.headers << qMakePair(QByteArray("Cache-Control"), m_cacheControl);
            return a;
        });
    }

    // A Tmall page (no size test): main pictures and one colour picture.
    QString tmallPage(const QString& name, const QStringList& mains, const QString& colour)
    {
        QString html = "<title>" + name + "</title><ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\">";
        for (const QString& m : mains) html += "<img src=\"//" + host() + m + "\">";
        html += "</ul><dl class=\"tb-prop tm-sale-prop tm-clear tm-img-prop \">url(//" + host() + colour + ")</dl>";
        m_server.serve("/" + name + ".html", encodeAnsi(html, 936));
        return "http://" + host() + "/" + name + ".html";
    }

    // A Taobao page (size test on the main pictures).
    QString taobaoPage(const QString& name, const QStringList& mains)
    {
        QString html = "<title>" + name + "</title><ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">";
        for (const QString& m : mains) html += "<li><img src=\"//" + host() + m + "_50x50.jpg\"></li>";
        html += "</ul><script></script>";
        m_server.serve("/" + name + ".html", encodeAnsi(html, 936));
        return "http://" + host() + "/" + name + ".html";
    }

    RunOutcome collect(const QString& market, const QStringList& lines, const QString& root)
    {
        RecordingSurface surface;
        surface.root = root + "/";
        PlainCollectorPage page(surface);
        page.lines = lines;
        return collectProducts(*marketRules(market), page);
    }

    int pictureRequests() const
    {
        int n = 0;
        for (const auto& r : m_server.requests()) n += !r.path.endsWith(".html");
        return n;
    }

private slots:
    void init()
    {
        m_etags = false;
        m_cacheControl.clear();
        servePictures();
        m_server.clearRequests();
    }

    // One entry per picture: the file and what it is, or why it was not saved.
    void manifestOfAStage()
    {
        m_etags = true;
        QTemporaryDir dir;
        const QString page = tmallPage("Lamp", {"/png/a.jpg", "/404/b.jpg", "/p/c.webp"}, "/p/k.jpg");
        collect("tmall", {page}, dir.path());

        const Manifest manifest = Manifest::read(dir.filePath("Lamp"));
        QCOMPARE(manifest.address, page);
        QCOMPARE(manifest.entries.size(), 4);
        const ManifestEntry* saved = manifest.find("主图", 0);
        QVERIFY(saved);
        QCOMPARE(saved->source, "http://" + host() + "/png/a.jpg");
        QCOMPARE(saved->file, QString("0.jpg"));
        QCOMPARE(saved->bytes, qint64(pngOf(30, 20).size()));
        QCOMPARE(saved->sha256, sha256(pngOf(30, 20)));
        QCOMPARE(saved->pixels, QSize(30, 20));
        QCOMPARE(saved->etag, '"' + sha256(pngOf(30, 20)).left(16) + '"');
        QVERIFY(saved->time.isValid());
        QCOMPARE(manifest.find("主图", 1)->reason, QString("HTTP 404 Not Found"));
        QCOMPARE(manifest.find("主图", 2)->reason, QString("地址中没有图片扩展名"));
        QCOMPARE(manifest.find("颜色图", 0)->file, QString("0.jpg"));
    }

    void manifestOfTheSizeTest()
    {
        QTemporaryDir dir;
        collect("taobao", {taobaoPage("Shoe", {"/size/60000/a.jpg", "/size/51200/b.jpg"})}, dir.path());
        const Manifest manifest = Manifest::read(dir.filePath("Shoe"));
        QCOMPARE(manifest.find("主图", 0)->bytes, qint64(60000));
        QCOMPARE(manifest.find("主图", 1)->reason, QString("没有超过大小阈值"));
    }

    // A second run over unchanged pictures leaves the same tree, writes no picture file
    // and asks once per picture at most: a conditional request answered 304, the size
    // query alone, or nothing while the server's headers call the picture fresh.
    void reRunAsksOnlyForChanges_data()
    {
        QTest::addColumn<QString>("market");
        QTest::addColumn<bool>("etags");
        QTest::addColumn<QByteArray>("cacheControl");
        QTest::addColumn<QStringList>("requests");   // the second run's picture requests
        const QStringList mains = {"/size/60000/a.jpg", "/size/61000/b.jpg"};
        QTest::newRow("ETag answered 304") << "tmall" << true << QByteArray()
                                           << QStringList{"GET 304", "GET 304", "GET 304"};
        QTest::newRow("fresh by max-age: nothing asked") << "tmall" << true << QByteArray("max-age=3600")
                                                         << QStringList{};
        QTest::newRow("no-cache: asked again") << "tmall" << true << QByteArray("no-cache")
                                               << QStringList{"GET 304", "GET 304", "GET 304"};
        QTest::newRow("size test, same ETag: HEAD only") << "taobao" << true << QByteArray()
                                                         << QStringList{"HEAD 200", "HEAD 200"};
        QTest::newRow("size test, no validators, same length: HEAD only") << "taobao" << false << QByteArray()
                                                                          << QStringList{"HEAD 200", "HEAD 200"};
    }
    void reRunAsksOnlyForChanges()
    {
        QFETCH(QString, market);
        QFETCH(bool, etags);
        QFETCH(QByteArray, cacheControl);
        QFETCH(QStringList, requests);
        m_etags = etags;
        m_cacheControl = cacheControl;
        const QStringList mains = {"/size/60000/a.jpg", "/size/61000/b.jpg"};
        const QString page = market == "tmall" ? tmallPage("Again", mains, "/p/k.jpg") : taobaoPage("Again", mains);
        QTemporaryDir dir;
        collect(market, {page}, dir.path());
        const QStringList tree = treeOf(dir.path());
        const QString first = dir.filePath("Again/主图/0.jpg");
        const auto before = identity(first);

        m_server.clearRequests();
        const RunOutcome outcome = collect(market, {page}, dir.path());
        QCOMPARE(treeOf(dir.path()), tree);
        QCOMPARE(identity(first), before);
        QCOMPARE(outcome.savedCount(), tree.filter(".jpg=").size());
        QStringList made;
        for (const auto& r : m_server.requests()) {
            if (r.path.endsWith(".html")) continue;
            made << QString::fromLatin1(r.method) + (r.header("If-None-Match").isEmpty() ? " 200" : " 304");
        }
        QCOMPARE(made, requests);
    }

    // A picture that changed is fetched again whole.
    void changedPictureIsFetched()
    {
        m_etags = true;
        QTemporaryDir dir;
        const QString page = tmallPage("Change", {"/p/a.jpg"}, "/p/k.jpg");
        collect("tmall", {page}, dir.path());
        // The server now has other bytes (and so another ETag) under the same address.
        Answer changed;
        changed.body = "NEW BYTES";
        changed.headers << qMakePair(QByteArray("ETag"), QByteArray("\"new\""));
        m_server.answer("/p/a.jpg", changed);
        collect("tmall", {page}, dir.path());
        QFile file(dir.filePath("Change/主图/0.jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("NEW BYTES"));
        QCOMPARE(Manifest::read(dir.filePath("Change")).find("主图", 0)->etag, QByteArray("\"new\""));
    }

    // A manifest that cannot be written is reported once for its product, apart from
    // the pictures, which are saved all the same.
    void manifestThatCannotBeWritten()
    {
        QTemporaryDir dir;
        for (const char* folder : {"Blocked/主图", "Blocked/颜色图", "Blocked/.korvane.json"})   // a folder where the file goes
            QVERIFY(QDir(dir.path()).mkpath(QString::fromUtf8(folder)));
        RecordingSurface surface;
        surface.root = dir.path() + "/";
        PlainCollectorPage page(surface);
        page.lines = {tmallPage("Blocked", {"/p/a.jpg"}, "/p/k.jpg")};
        const RunOutcome outcome = collectProducts(*marketRules("tmall"), page);
        QCOMPARE(surface.messages, QStringList{"采集完毕！\n其中 1 个记录文件（.korvane.json）无法写入"});
        const QString path = dir.filePath("Blocked/.korvane.json");
        QCOMPARE(outcome.failures(),
                 (QList<Failure>{{FailureKind::Manifest, path, "无法写入文件", "cannot_write", 0}}));
        QCOMPARE(outcome.savedCount(), 2);
    }

    // A stop keeps what was committed, and the manifest says what that is.
    void manifestAfterAStop()
    {
        QTemporaryDir dir;
        const QString page = tmallPage("Stop", {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg"}, "/p/k.jpg");
        RecordingSurface surface;
        surface.root = dir.path() + "/";
        surface.onPump = [&] { surface.stop = QFile::exists(dir.filePath("Stop/主图/1.jpg")); };
        PlainCollectorPage lines(surface);
        lines.lines = {page};
        QVERIFY_THROWS_EXCEPTION(RunStopped, collectProducts(*marketRules("tmall"), lines));

        QCOMPARE(QDir(dir.filePath("Stop/主图")).entryList(QDir::Files), (QStringList{"0.jpg", "1.jpg"}));
        const Manifest manifest = Manifest::read(dir.filePath("Stop"));
        QCOMPARE(manifest.address, page);
        QStringList files;
        for (const ManifestEntry& entry : manifest.entries) files << entry.stage + "/" + entry.file;
        QCOMPARE(files, (QStringList{"主图/0.jpg", "主图/1.jpg"}));
    }

    // Pictures with the same bytes across the products of a run are named, not deleted.
    void duplicatesAcrossProducts()
    {
        QTemporaryDir dir;
        const QString one = tmallPage("One", {"/same/x.jpg"}, "/p/k1.jpg");
        const QString two = tmallPage("Two", {"/same/y.jpg"}, "/p/k2.jpg");
        const RunOutcome outcome = collect("tmall", {one, two}, dir.path());
        QCOMPARE(outcome.duplicateCount(), 1);
        QCOMPARE(Manifest::read(dir.filePath("Two")).find("主图", 0)->duplicateOf, dir.filePath("One/主图/0.jpg"));
        QVERIFY(Manifest::read(dir.filePath("One")).find("主图", 0)->duplicateOf.isEmpty());
        QVERIFY(QFile::exists(dir.filePath("Two/主图/0.jpg")));
    }
};

QTEST_GUILESS_MAIN(tst_manifest)
#include "tst_manifest.moc"
