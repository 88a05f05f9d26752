// The README's batch over many processes, run as it is written there: the addresses cut
// into shards, korvane-cli collect on each under GNU parallel, one save root a shard, the
// shards' JSON added up by jq.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "MarketFixtures.h"
#include "ProgramRun.h"

namespace {

// The first ```sh block after the README's heading `heading`.
QString readmeExample(const QString& heading)
{
    QFile readme(QStringLiteral(KORVANE_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype section = text.indexOf(QLatin1Char('\n') + heading + QLatin1Char('\n'));
    const qsizetype start = text.indexOf(QStringLiteral("\n```sh\n"), section);
    const qsizetype end = text.indexOf(QStringLiteral("\n```\n"), start + 1);
    if (section < 0 || start < 0 || end < 0) return {};
    return text.mid(start + 7, end - start - 6);
}

// A Taobao product page `name` titled `title`, with two main pictures large enough for
// the size test.
QString productPage(MarketServer& server, const QString& name, const QString& title)
{
    QString html = "<html><head><title>" + title + "</title></head><body>"
                   "<ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">";
    for (const char* picture : {"a", "b"})
        html += "<li><img src=\"//" + server.host() + "/size/60000/" + name + picture + ".jpg_50x50.jpg\"></li>";
    html += "</ul><script></script></body></html>";
    const QString path = "/item/" + name + ".html";
    server.setGbkPage(path, html);
    return "http://" + server.host() + path;
}

// The product folders under `root`, each as "shard/folder".
QStringList productFolders(const QString& root)
{
    QStringList folders;
    for (const QString& shard : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const QString& product : QDir(root + "/" + shard).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            folders << shard + "/" + product;
    return folders;
}

} // namespace

class tst_cli_shards : public QObject {
    Q_OBJECT

    MarketServer m_server;

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(KORVANE_BIN_DIR "/korvane-cli"), "build korvane-cli first");
        for (const char* tool : {"split", "parallel", "jq"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                     qPrintable(QString("%1 is missing: make deps installs it").arg(tool)));
    }

    // Seven addresses, one of them dead, in four shards: every product saved once, in its
    // shard's root; the dead page named in the sum; its shard's status 3 in the job log.
    void readmeExampleAddsUp()
    {
        const QString example = readmeExample(QStringLiteral("### A batch over many processes or machines"));
        QVERIFY2(example.contains("parallel") && example.contains("jq -s"), qPrintable(example));

        QTemporaryDir dir;
        QStringList links;
        QStringList products;
        for (int i = 1; i <= 6; ++i) {
            products << QStringLiteral("商品%1").arg(i);
            links << productPage(m_server, QStringLiteral("p%1").arg(i), products.last());
        }
        const QString dead = "http://" + m_server.host() + "/404/gone.html";
        links.insert(3, dead);
        QFile list(dir.filePath("links.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(links.join('\n').toUtf8() + "\n");
        list.close();

        ProgramOptions options;
        options.environment.insert("PATH", KORVANE_BIN_DIR ":" + options.environment.value("PATH"));
        options.environment.insert("HOME", dir.path());   // parallel keeps its own files there
        options.environment.insert("KORVANE_CONFIG", dir.filePath("absent.ini"));
        options.timeoutMs = 120000;
        const ProgramRun run = runProgram("bash", {"-c", "cd \"$0\" && " + example, dir.path()}, options);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));   // the status of jq, the last command

        QFile batchFile(dir.filePath("batch.json"));
        QVERIFY(batchFile.open(QIODevice::ReadOnly));
        const QJsonObject batch = QJsonDocument::fromJson(batchFile.readAll()).object();
        QCOMPARE(batch.value("saved").toInt(), 12);
        QCOMPARE(batch.value("failed").toInt(), 0);
        QCOMPARE(batch.value("pagesFailed").toInt(), 1);
        QCOMPARE(batch.value("stopped"), QJsonValue(false));
        QCOMPARE(batch.value("errors").toArray(), QJsonArray());
        QCOMPARE(batch.value("failures").toArray(), (QJsonArray{QJsonObject{{"address", dead}, {"error", "http_404"}}}));

        // Each product in one shard's root, none in two.
        const QStringList folders = productFolders(dir.filePath("pictures"));
        QStringList saved;
        for (const QString& folder : folders) saved << folder.section('/', 1);
        saved.sort();
        QCOMPARE(saved, products);
        for (const QString& folder : folders)
            QCOMPARE(QDir(dir.filePath("pictures/" + folder + "/主图")).entryList(QDir::Files).size(), 2);

        // The job log: four shards, the dead page's with status 3.
        QFile log(dir.filePath("shards.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QStringList statuses;
        const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
        const int exitColumn = int(lines.first().split('\t').indexOf("Exitval"));
        QVERIFY(exitColumn > 0);
        for (const QByteArray& line : lines.mid(1)) statuses << QString::fromUtf8(line.split('\t').value(exitColumn));
        statuses.sort();
        QCOMPARE(statuses, (QStringList{"0", "0", "0", "3"}));
    }
};

QTEST_GUILESS_MAIN(tst_cli_shards)
#include "tst_cli_shards.moc"
