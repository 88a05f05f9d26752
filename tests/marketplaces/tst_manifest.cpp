// The manifest a run leaves in each product folder, re-runs that ask only for what
// changed, and pictures with the same bytes found across a run.
#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "FileContents.h"
#include "MarketPages.h"
#include "marketplaces/ProductCollection.h"
#include "net/Transfer.h"
#include "run/Manifest.h"
#include "text/CodePage.h"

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

QByteArray json(const QJsonObject& root) { return QJsonDocument(root).toJson(QJsonDocument::Compact); }

// The manifest `root` with its pictures changed by `change`.
QByteArray withPictures(QJsonObject root, const std::function<void(QJsonArray&)>& change)
{
    QJsonArray pictures = root.value("pictures").toArray();
    change(pictures);
    root.insert("pictures", pictures);
    return json(root);
}

QJsonObject withField(QJsonObject entry, const QString& key, const QJsonValue& value)
{
    entry.insert(key, value);
    return entry;
}

// Values no field of a manifest should hold, or not there.
const QList<QJsonValue>& oddValues()
{
    static const QList<QJsonValue> values = {
        -1, 1e300, 2147483648.0, 0.5, QJsonValue(), true, QJsonArray{1}, QJsonObject{{"a", 1}}, "0", "",
        "../escape.jpg", "/tmp/escape.jpg", "..", "\"e\"\r\nX-Injected: 1", "bad\nvalue", 12345};
    return values;
}

// `root` changed at random: entries dropped, doubled, re-indexed, fields given odd
// values; now and then the text cut short.
QByteArray mutated(const QJsonObject& root, QRandomGenerator& random)
{
    static const QStringList keys = {"index", "stage", "source", "file", "bytes", "sha256", "etag",
                                     "lastModified", "time", "freshUntil", "width", "duplicate_of"};
    QByteArray bytes = withPictures(root, [&random](QJsonArray& pictures) {
        const int changes = 1 + random.bounded(4);
        for (int c = 0; c < changes && !pictures.isEmpty(); ++c) {
            const int at = random.bounded(int(pictures.size()));
            const QJsonValue odd = oddValues().at(random.bounded(int(oddValues().size())));
            switch (random.bounded(4)) {
            case 0: pictures.removeAt(at); break;
            case 1: pictures.insert(random.bounded(int(pictures.size())), pictures.at(at)); break;
            case 2: pictures[at] = withField(pictures.at(at).toObject(), keys.at(random.bounded(int(keys.size()))), odd); break;
            default: pictures[at] = odd; break;   // not an entry at all
            }
        }
    });
    if (random.bounded(5) == 0) bytes.truncate(random.bounded(int(bytes.size())));
    return bytes;
}

} // namespace

class tst_manifest : public QObject {
    Q_OBJECT

    LoopbackServer m_server;
    bool m_etags = false;
    QByteArrayList m_headers;   // more answer headers, "Name: value"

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
            a.body = path.startsWith("/same/") ? QByteArray(pictureMark() + "SAME")
                   : path.startsWith("/png/") ? pngOf(30, 20)
                                              : pictureBytes(QString::fromUtf8(path));
            if (m_etags) a.headers << qMakePair(QByteArray("ETag"), '"' + sha256(a.body).left(16) + '"');
            for (const QByteArray& header : m_headers) {
                const int colon = header.indexOf(':');
                a.headers << qMakePair(header.left(colon), header.mid(colon + 1).trimmed());
            }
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
        CollectionRecording shown;
        return collectRecorded(collectionRequest(market, lines, root + "/"), shown);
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
        m_headers.clear();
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
        QCOMPARE(manifest.find("主图", 1)->reason, QString("服务器回答 404（找不到文件）"));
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
    // and asks once per picture at most: a conditional request answered 304, a plain GET
    // whose bytes are compared where the server gives no validators, or nothing while the
    // server's headers call the picture fresh.
    void reRunAsksOnlyForChanges_data()
    {
        QTest::addColumn<QString>("market");
        QTest::addColumn<bool>("etags");
        QTest::addColumn<QByteArrayList>("headers");
        QTest::addColumn<QStringList>("requests");   // the second run's picture requests
        const QStringList mains = {"/size/60000/a.jpg", "/size/61000/b.jpg"};
        QTest::newRow("ETag answered 304") << "tmall" << true << QByteArrayList()
                                           << QStringList{"GET 304", "GET 304", "GET 304"};
        QTest::newRow("fresh by max-age: nothing asked") << "tmall" << true << QByteArrayList{"Cache-Control: max-age=3600"}
                                                         << QStringList{};
        QTest::newRow("fresh by Expires: nothing asked")
            << "tmall" << false << QByteArrayList{"Expires: Fri, 01 Jan 2100 00:00:00 GMT"} << QStringList{};
        QTest::newRow("no-cache: asked again") << "tmall" << true << QByteArrayList{"Cache-Control: no-cache"}
                                               << QStringList{"GET 304", "GET 304", "GET 304"};
        // obs-text: any octet from 0x80 up may stand in an entity-tag.
        QTest::newRow("ETag with a non-ASCII octet answered 304")
            << "tmall" << false << QByteArrayList{"ETag: \"v\xC3\xA9" "1\""} << QStringList{"GET 304", "GET 304", "GET 304"};
        QTest::newRow("size test, same ETag: GET answered 304") << "taobao" << true << QByteArrayList()
                                                                << QStringList{"GET 304", "GET 304"};
        QTest::newRow("size test, no validators: GET, same bytes") << "taobao" << false << QByteArrayList()
                                                                   << QStringList{"GET 200", "GET 200"};
        QTest::newRow("no validators: GET, same bytes") << "tmall" << false << QByteArrayList()
                                                        << QStringList{"GET 200", "GET 200", "GET 200"};
    }
    void reRunAsksOnlyForChanges()
    {
        QFETCH(QString, market);
        QFETCH(bool, etags);
        QFETCH(QByteArrayList, headers);
        QFETCH(QStringList, requests);
        m_etags = etags;
        m_headers = headers;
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

    // A picture the size test passed over keeps its size while its answer is fresh: a re-run
    // asks nothing for it, until a lower threshold would let it pass.
    void tooSmallWhileFreshIsNotAskedAgain()
    {
        m_headers = {"Cache-Control: max-age=3600"};
        const QString page = taobaoPage("Small", {"/size/60000/a.jpg", "/size/20000/b.jpg"});
        QTemporaryDir dir;
        collect("taobao", {page}, dir.path());
        const Manifest first = Manifest::read(dir.filePath("Small"));
        const ManifestEntry* passed = first.find("主图", 1);
        QVERIFY(passed);
        QCOMPARE(passed->bytes, qint64(20000));
        QVERIFY(passed->freshUntil.isValid());

        m_server.clearRequests();
        const RunOutcome again = collect("taobao", {page}, dir.path());
        QCOMPARE(pictureRequests(), 0);
        QCOMPARE(again.savedCount(), 1);
        QCOMPARE(again.passedOverCount(), 1);
        QCOMPARE(Manifest::read(dir.filePath("Small")).find("主图", 1)->reason, QString("没有超过大小阈值"));

        m_server.clearRequests();
        CollectionRequest lower = collectionRequest("taobao", {page}, dir.path() + "/");
        lower.threshold = QStringLiteral("10");
        CollectionRecording shown;
        const RunOutcome third = collectRecorded(lower, shown);
        QCOMPARE(pictureRequests(), 1);
        QCOMPARE(third.savedCount(), 2);
        QVERIFY(QFileInfo::exists(dir.filePath("Small/主图/1.jpg")));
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
        changed.body = pictureWith("NEW BYTES");
        changed.headers << qMakePair(QByteArray("ETag"), QByteArray("\"new\""));
        m_server.answer("/p/a.jpg", changed);
        collect("tmall", {page}, dir.path());
        QFile file(dir.filePath("Change/主图/0.jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), pictureWith("NEW BYTES"));
        QCOMPARE(Manifest::read(dir.filePath("Change")).find("主图", 0)->etag, QByteArray("\"new\""));
    }

    // A manifest that cannot be written is reported once for its product, apart from
    // the pictures, which are saved all the same.
    void manifestThatCannotBeWritten()
    {
        QTemporaryDir dir;
        for (const char* folder : {"Blocked/主图", "Blocked/颜色图", "Blocked/.korvane.json"})   // a folder where the file goes
            QVERIFY(QDir(dir.path()).mkpath(QString::fromUtf8(folder)));
        CollectionRecording shown;
        const RunOutcome outcome =
            collectRecorded(collectionRequest("tmall", {tmallPage("Blocked", {"/p/a.jpg"}, "/p/k.jpg")}, dir.path() + "/"), shown);
        QCOMPARE(shown.messages, QStringList{"采集完毕！\n其中 1 个记录文件（.korvane.json）无法写入"});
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
        CollectionRecording shown;
        ProductCollection run(collectionRequest("tmall", {page}, dir.path() + "/"), RunStart(), &shown);
        shown.onSettled = [&] {
            if (QFile::exists(dir.filePath("Stop/主图/1.jpg"))) run.stop();
        };
        QVERIFY(shown.finish(run).stopped);
        QCOMPARE(shown.messages, QStringList{});

        QCOMPARE(QDir(dir.filePath("Stop/主图")).entryList(QDir::Files), (QStringList{"0.jpg", "1.jpg"}));
        const Manifest manifest = Manifest::read(dir.filePath("Stop"));
        QCOMPARE(manifest.address, page);
        QStringList files;
        for (const ManifestEntry& entry : manifest.entries) files << entry.stage + "/" + entry.file;
        QCOMPARE(files, (QStringList{"主图/0.jpg", "主图/1.jpg"}));
    }

    // Without validators or freshness a re-run compares the bytes: a picture that changed
    // (even to the same length) is replaced, one that did not is left untouched.
    void reRunWithoutValidatorsComparesBytes_data()
    {
        QTest::addColumn<QString>("market");
        QTest::newRow("size test") << "taobao";
        QTest::newRow("no size test") << "tmall";
    }
    void reRunWithoutValidatorsComparesBytes()
    {
        QFETCH(QString, market);
        const QStringList mains = {"/size/60000/a.jpg", "/size/61000/b.jpg"};
        const QString page = market == "tmall" ? tmallPage("Bytes", mains, "/p/k.jpg") : taobaoPage("Bytes", mains);
        QTemporaryDir dir;
        collect(market, {page}, dir.path());
        const QString changed = dir.filePath("Bytes/主图/0.jpg");
        const QString same = dir.filePath("Bytes/主图/1.jpg");
        const auto before = identity(same);

        QByteArray newBytes = pictureBytes("/size/60000/a.jpg");
        newBytes[100] = '#';   // other bytes, the same length
        Answer answer;
        answer.contentType = "image/jpeg";
        answer.body = newBytes;
        m_server.answer("/size/60000/a.jpg", answer);
        const RunOutcome outcome = collect(market, {page}, dir.path());

        QCOMPARE(readFile(changed), newBytes);
        QCOMPARE(identity(same), before);
        QCOMPARE(outcome.savedCount(), market == "tmall" ? 3 : 2);
        QVERIFY(outcome.failures().isEmpty());
        const Manifest manifest = Manifest::read(dir.filePath("Bytes"));
        QCOMPARE(manifest.find("主图", 0)->sha256, sha256(newBytes));
        QCOMPARE(manifest.find("主图", 1)->sha256, sha256(pictureBytes("/size/61000/b.jpg")));
        m_server.answerInTurn("/size/60000/a.jpg", {});
    }

    // Whatever the manifest holds (hand-edited, damaged, hostile), a run over it saves
    // every picture whole, makes and names no file outside the product folder and sends
    // no header the manifest slipped in: a bad entry is passed over, not the run.
    void anyManifest_data()
    {
        QTest::addColumn<QString>("market");
        QTest::addColumn<bool>("etags");
        QTest::newRow("size test, no validators") << "taobao" << false;
        QTest::newRow("no size test, ETags") << "tmall" << true;
    }
    void anyManifest()
    {
        QFETCH(QString, market);
        QFETCH(bool, etags);
        m_etags = etags;
        QStringList mains;
        for (int i = 0; i < 8; ++i) mains << QString("/size/%1/%2.jpg").arg(60000 + i).arg(i);
        const QString page = market == "tmall" ? tmallPage("Any", mains, "/p/k.jpg") : taobaoPage("Any", mains);
        QTemporaryDir dir;
        collect(market, {page}, dir.path());
        const QStringList tree = treeOf(dir.path());
        const QString product = dir.filePath("Any");
        const QString manifestFile = product + "/.korvane.json";
        const QJsonObject root = QJsonDocument::fromJson(readFile(manifestFile)).object();
        QCOMPARE(root.value("pictures").toArray().size(), market == "tmall" ? 9 : 8);
        const QJsonObject first = root.value("pictures").toArray().first().toObject();

        QList<QByteArray> manifests = {
            // Gaps: only the last main picture's entry left, or the second one gone.
            withPictures(root, [&mains](QJsonArray& p) {
                QJsonArray last;
                for (const QJsonValue& v : p)
                    if (v.toObject().value("stage").toString() == QString("主图")
                        && v.toObject().value("index").toInt() == int(mains.size()) - 1)
                        last.append(v);
                p = last;
            }),
            withPictures(root, [](QJsonArray& p) { p.removeAt(1); }),
            // Duplicates, the same and with other bytes.
            withPictures(root, [](QJsonArray& p) { for (const QJsonValue& v : QJsonArray(p)) p.append(v); }),
            withPictures(root, [&first](QJsonArray& p) { p.prepend(withField(first, "sha256", QString(64, 'a'))); }),
            // Odd indexes and types, file names reaching out, a header slipped into a validator.
            withPictures(root, [&first](QJsonArray& p) {
                for (const QJsonValue& odd : oddValues()) {
                    p.append(withField(first, "index", odd));
                    p.append(withField(first, "file", odd));
                    p.append(withField(first, "etag", odd));
                    p.append(withField(first, "bytes", odd));
                }
                for (const QJsonValue& odd : oddValues()) p.append(odd);   // not entries at all
            }),
            json(QJsonObject{{"pictures", QJsonObject{{"0", first}}}}),
            QJsonDocument(QJsonArray{first}).toJson(),
            // Cut short.
            json(root).left(json(root).size() / 3),
            json(root).chopped(1),
            // Ten megabytes: of entries, and of one text.
            withPictures(root, [&first](QJsonArray& p) {
                for (int i = 0; i < 2000; ++i)
                    p.append(withField(withField(first, "index", 1000 + i), "source", QString(5000, QChar('a' + i % 26))));
            }),
            withPictures(root, [&first](QJsonArray& p) { p.append(withField(first, "reason", QString(10 << 20, 'x'))); }),
        };
        QRandomGenerator random(20260114);
        for (int round = 0; round < 60; ++round) manifests << mutated(root, random);

        for (int m = 0; m < manifests.size(); ++m) {
            const QByteArray& manifest = manifests.at(m);
            QFile file(manifestFile);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(manifest), manifest.size());
            file.close();
            m_server.clearRequests();
            const RunOutcome outcome = collect(market, {page}, dir.path());
            const QString which = QString::number(m) + ": " + QString::fromUtf8(manifest.left(300));
            QVERIFY2(outcome.failures().isEmpty(), qPrintable(which));
            QVERIFY2(treeOf(dir.path()) == tree, qPrintable(which));
            for (const auto& r : m_server.requests()) QVERIFY2(r.header("X-Injected").isEmpty(), qPrintable(which));
            const QJsonArray written = QJsonDocument::fromJson(readFile(manifestFile)).object().value("pictures").toArray();
            QVERIFY2(!written.isEmpty(), qPrintable(which));
            for (const QJsonValue& entry : written) {
                const QString name = entry.toObject().value("file").toString();
                QVERIFY2(!name.contains('/') && !name.contains('\\') && name != "..", qPrintable(which));
            }
        }
    }

    // A manifest that is not a regular file of the folder's own is passed over with one
    // warning naming it, without waiting on it or reading it whole, and the run goes on:
    // every picture asked for whole and saved, a manifest of its own in its place.
    void manifestThatIsNoRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("a FIFO") << "fifo" << "不是普通文件";
        QTest::newRow("a link to /dev/zero") << "zero" << "是符号链接";
        QTest::newRow("a folder") << "folder" << "不是普通文件";
        QTest::newRow("a link out of the folder") << "outside" << "是符号链接";
        QTest::newRow("past 64 MB") << "large" << "超过 64 MB";
    }
    void manifestThatIsNoRegularFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        m_etags = true;
        QTemporaryDir dir;
        const QString page = tmallPage("Odd", {"/p/a.jpg"}, "/p/k.jpg");
        collect("tmall", {page}, dir.path());
        // The run's own manifest, now outside the product folder.
        const QString outside = dir.filePath("elsewhere.json");
        QVERIFY(QFile::rename(dir.filePath("Odd/.korvane.json"), outside));
        const QByteArray good = readFile(outside);
        const QString path = dir.filePath("Odd/.korvane.json");
        const QByteArray name = QFile::encodeName(path);
        if (kind == "fifo") QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        if (kind == "zero") QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
        if (kind == "folder") QVERIFY(QDir().mkpath(path));
        if (kind == "outside") QCOMPARE(::symlink(QFile::encodeName(outside).constData(), name.constData()), 0);
        if (kind == "large") {
            QFile large(path);
            QVERIFY(large.open(QIODevice::WriteOnly) && large.write(good) == good.size() && large.resize((64 << 20) + 1));
        }

        QString warning;
        QVERIFY(Manifest::read(dir.filePath("Odd"), &warning).entries.isEmpty());
        QCOMPARE(warning, QString("记录文件“%1”%2，已略过。").arg(path, why));

        m_server.clearRequests();
        const RunOutcome outcome = collect("tmall", {page}, dir.path());
        QCOMPARE(outcome.savedCount(), 2);
        QCOMPARE(pictureRequests(), 2);
        for (const auto& r : m_server.requests()) QVERIFY(r.header("If-None-Match").isEmpty());
        QCOMPARE(readFile(outside), good);
        if (kind == "folder") {
            QCOMPARE(outcome.failures(FailureKind::Manifest).size(), 1);
            return;
        }
        QVERIFY(outcome.failures().isEmpty());
        QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        QCOMPARE(Manifest::read(dir.filePath("Odd")).entries.size(), 2);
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
