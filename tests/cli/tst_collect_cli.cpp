// korvane-cli collect runs the same flow as the window: on every marketplace's fixture
// page it leaves the same tree as a run over a recording surface, and it answers with
// the exit status and streams a batch user relies on.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "UnwritableRoots.h"
#include "MarketPages.h"
#include "ProgramRun.h"
#include "Terminal.h"
#include "marketplaces/MarketRules.h"

#include <csignal>

namespace {

// Every file under `root` with its bytes, so text files are compared too.
QMap<QString, QByteArray> filesOf(const QString& root)
{
    // Keys are paths relative to root, so two trees under different temporary roots compare equal
    // exactly when their layouts and bytes match; QMap keeps the keys sorted, so the comparison
    // does not depend on the order the iterator walks in.
    QMap<QString, QByteArray> files;
    // Only files are visited, at every depth; folders do not appear here, and without QDir::Hidden
    // in the filter, names that start with a dot on Unix are not visited either, so treeOf is
    // compared alongside this.
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        // Example: root "/tmp/x" and file "/tmp/x/a/主图/0.jpg" give the key "a/主图/0.jpg".
        files[QDir(root).relativeFilePath(file.fileName())] = file.readAll();
    }
    return files;
}

// A Suning product page titled `title` with the main pictures at `paths` (on `host`).
QString suningPage(MarketServer& server, const QString& name, const QString& title, const QStringList& paths)
{
    // The page is UTF-8, with a meta charset, and lists the pictures inside an imgzoom-thumb-main
    // list; the test treats this markup as a Suning product page.
    QString html = "<html><head><meta charset=\"utf-8\"><title>" + title
        + "</title></head><body><div class=\"imgzoom-thumb-main\"><ul>";
    for (const QString& path : paths) html += "<li><img src2=\"http://" + server.host() + path + "\"></li>";
    // Each distinct name gets its own page at /item/<name>.html, so tests that use different names
    // do not share product pages on the one server.
    server.setUtf8Page("/item/" + name + ".html", html + "</ul></div></body></html>");
    // The returned address is the one handed to korvane-cli, and it matches the path registered
    // just above.
    return "http://" + server.host() + "/item/" + name + ".html";
}

// Main picture paths /p/<name>0_800x800.jpg … of one product.
QStringList picturePaths(const QString& name, int count)
{
    QStringList paths;
    // The index is appended directly to the name, with no separator: name "in1" and count 1 give
    // "/p/in10_800x800.jpg", as the expected tree in addressesFromStandardInput shows.
    for (int i = 0; i < count; ++i) paths << QStringLiteral("/p/%1%2_800x800.jpg").arg(name).arg(i);
    return paths;
}

} // namespace

// Runs the built korvane-cli collect against a local MarketServer and checks its exit status,
// stdout, stderr and saved tree; each test registers its own pages on the shared server and saves
// into its own temporary folder.
class tst_collect_cli : public QObject {
    Q_OBJECT

private:
    // One server serves every test, so state set on it carries over to later tests; stopsOnSigint
    // sets its latency back to 0 for that reason.
    MarketServer m_server;
    // Lives as long as the test object, so the settings file at m_config stays in place for every
    // run; m_config is filled in by initTestCase.
    QTemporaryDir m_configDir;
    QString m_config;

    // Prefixes every argument list with "collect" and points KORVANE_CONFIG at the given file, or
    // at m_config when none is given.
    ProgramRun cli(const QStringList& args, const QString& config = {})
    {
        ProgramOptions options;
        // An empty config selects m_config, so this helper cannot run korvane-cli with
        // KORVANE_CONFIG set to an empty string.
        options.environment.insert("KORVANE_CONFIG", config.isEmpty() ? m_config : config);
        return runProgram(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"), QStringList{"collect"} + args, options);
    }

private slots:
    void initTestCase()
    {
        // Fails the whole test case at once when the binary is missing, instead of every test
        // failing on a process that cannot start.
        QVERIFY2(QFile::exists(KORVANE_BIN_DIR "/korvane-cli"), "build korvane-cli first");
        m_config = m_configDir.filePath("korvane.ini");
        QFile ini(m_config);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Writes a single [marketplaces] entry, gome_desc_host, holding the test server's host;
        // the file is flushed and closed when ini leaves scope at the end of this function, before
        // any test runs.
        ini.write("[marketplaces]\ngome_desc_host=" + m_server.host().toUtf8() + "\n");
    }

    void sameTreeAsTheWindowFlow_data()
    {
        QTest::addColumn<QString>("market");
        QTest::addColumn<bool>("main");
        QTest::addColumn<bool>("desc");
        // One row per marketplace from allMarketRules, with both boxes on, named from its key (for
        // example "taobao all boxes"), followed by two rows that turn boxes off.
        for (const MarketRules& rules : allMarketRules())
            QTest::addRow("%s all boxes", qPrintable(rules.key)) << rules.key << true << true;
        QTest::newRow("taobao no main") << "taobao" << false << false;
        QTest::newRow("jd description only") << "jd" << false << true;
    }

    void sameTreeAsTheWindowFlow()
    {
        QFETCH(QString, market);
        QFETCH(bool, main);
        QFETCH(bool, desc);
        // Both flows collect this same address twice, so whatever the second visit does to an
        // existing folder must match as well.
        const QString address = serveProduct(m_server, fixtureProduct(market));

        QTemporaryDir flowDir;
        // The reference run gets the same settings, boxes and address list as the cli run below,
        // and its save root also ends in "/", so the two roots are spelled alike.
        collectForReference(market, marketSettings(m_server), {address, address}, main, desc, flowDir.path() + "/");

        QTemporaryDir cliDir;
        // Each box becomes an explicit flag, --main or --no-main and --desc or --no-desc, so every
        // row states both boxes whatever the defaults are.
        const ProgramRun result = cli({market, "--save-root", cliDir.path() + "/", main ? "--main" : "--no-main",
                                      desc ? "--desc" : "--no-desc", address, address});
        // Pictures that cannot be fetched are reported, and the exit status says so.
        const FixtureProduct product = fixtureProduct(market);
        // Status 3 when the fixture product has pictures that cannot be fetched, otherwise 0.
        QVERIFY2(result.exitCode == (product.unfetchable ? 3 : 0), qPrintable(result.err));
        QCOMPARE(result.out, closingMessage(product, 2) + "\n");
        QVERIFY(result.err.contains("product 2 of 2"));
        // unfetchable serves as a truth value above and as a count here: one unfetchable picture
        // over two passes of the same product gives 2 "failed: " lines.
        QCOMPARE(result.err.count("failed: "), 2 * product.unfetchable);

        // Guards against two empty trees comparing equal while nothing was saved.
        QVERIFY(!treeOf(flowDir.path()).isEmpty());
        QCOMPARE(treeOf(cliDir.path()), treeOf(flowDir.path()));
        // treeOf compares the layout, folders included; filesOf then compares the bytes of every
        // non-hidden file.
        QCOMPARE(filesOf(cliDir.path()), filesOf(flowDir.path()));
    }

    void addressesFromFile()
    {
        const QString address = serveProduct(m_server, fixtureProduct("vip"));
        QTemporaryDir dir;
        QFile list(dir.filePath("urls.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // The line ends in "\r\n", so reading the file must drop the carriage return for the
        // address to be usable.
        list.write(address.toUtf8() + "\r\n");
        list.close();
        const ProgramRun result = cli({"vip", "--save-root", dir.filePath("out") + "/", "-i", list.fileName()});
        QCOMPARE(result.exitCode, 0);
        // The vip fixture product is expected to save under "唯品会 鞋", with its first main picture
        // at 主图/0.jpg.
        QVERIFY(QFile::exists(dir.filePath("out/唯品会 鞋/主图/0.jpg")));
    }

    // Addresses piped in with -i -, blank lines left out, after those of the command line.
    void addressesFromStandardInput()
    {
        const QString first = suningPage(m_server, "stdin1", "一号", picturePaths("in1", 1));
        const QString second = suningPage(m_server, "stdin2", "二号", picturePaths("in2", 1));
        QTemporaryDir dir;
        ProgramOptions options;
        options.environment.insert("KORVANE_CONFIG", m_config);
        // Input opens with a blank line and ends with two newlines; both blank lines must be
        // skipped, leaving one address on standard input.
        options.input = "\n" + second.toUtf8() + "\n\n";
        // "-" after -i means standard input; the address on the command line is given as well, so
        // both sources feed one batch.
        const ProgramRun result = runProgram(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"),
                                             {"collect", "suning", "--save-root", dir.path(), "-i", "-", first}, options);
        QCOMPARE(result.exitCode, 0);
        // Two products are counted: one from the command line and one from standard input.
        QVERIFY2(result.err.contains("product 2 of 2"), qPrintable(result.err));
        // Each file entry names, after "=", the path that served it; here that is
        // picturePaths("in1", 1) and picturePaths("in2", 1).
        QCOMPARE(treeOf(dir.path()), QStringList({"一号/", "一号/主图/", "一号/主图/0.jpg=/p/in10_800x800.jpg",
                                                  "二号/", "二号/主图/", "二号/主图/0.jpg=/p/in20_800x800.jpg"}));
    }

    // Product pages are fetched ahead of their turn, while the product before them is
    // collected: every progress line counts the pictures of the product it names.
    void progressNamesTheProductItCounts()
    {
        // Each product has a different picture count, so a line that names one product while
        // counting another's pictures would show the wrong total.
        const QList<int> counts{2, 3, 4};
        QStringList addresses;
        for (int i = 0; i < counts.size(); ++i) {
            const QString name = QStringLiteral("ahead%1").arg(i + 1);
            addresses << suningPage(m_server, name, name, picturePaths(name, counts.at(i)));
        }
        QTemporaryDir dir;
        // --parallel 4 lets pages be fetched ahead; with three products, every page can be in
        // flight while the first is collected.
        const ProgramRun result = cli(QStringList{"suning", "--parallel", "4", "--save-root", dir.path()} + addresses);
        QCOMPARE(result.exitCode, 0);
        // Matches the piped form of the progress line; single digits are enough, since there are 3
        // products with at most 4 pictures each.
        static const QRegularExpression line(QStringLiteral("^product (\\d) of 3, picture (\\d) of (\\d)$"));
        QList<QList<int>> seen(counts.size());
        for (const QString& text : result.err.split('\n')) {
            const QRegularExpressionMatch match = line.match(text);
            if (!match.hasMatch()) continue;
            const int product = match.captured(1).toInt();
            // The total must be that product's count: "product 2 of 3, picture 1 of 3" passes,
            // while "product 2 of 3, picture 1 of 4" fails.
            QVERIFY2(match.captured(3).toInt() == counts.at(product - 1), qPrintable(result.err));
            seen[product - 1] << match.captured(2).toInt();
        }
        // Every product must report each of its pictures from 1 upward, in order, with none
        // skipped or repeated.
        QCOMPARE(seen, QList<QList<int>>({{1, 2}, {1, 2, 3}, {1, 2, 3, 4}}));
    }

    // --verbose: one line per picture, where it went or why it did not.
    void verboseNamesEachPicture()
    {
        // One picture under /p/ and one under /404/; the reason expected below shows the second
        // one answered 404.
        const QString address = suningPage(m_server, "verbose", "逐张", {"/p/v0_800x800.jpg", "/404/v1_800x800.jpg"});
        QTemporaryDir dir;
        // --quiet together with --verbose: the progress lines go, the per-picture lines stay.
        const ProgramRun result = cli({"suning", "--verbose", "--quiet", "--save-root", dir.path(), address});
        // 3 is the status of a run that finished with at least one failed picture.
        QCOMPARE(result.exitCode, 3);
        const QString host = "http://" + m_server.host();
        QVERIFY2(result.err.startsWith(host + "/p/v0_800x800.jpg -> " + dir.path() + "/逐张/主图/0.jpg\n"
                                       + host + "/404/v1_800x800.jpg: not saved: 服务器回答 404（找不到文件）\n"),
                 qPrintable(result.err));
    }

    // A save root that cannot take the pictures ends the run before it asks for anything,
    // with one line that names it.
    void unwritableSaveRoot_data() { addUnwritableRootRows(); }
    void unwritableSaveRoot()
    {
        QFETCH(QString, root);
        QTemporaryDir dir;
        // Turns the row's value into a real path under dir.
        root = unwritableRootIn(dir, root);
        const QString address = suningPage(m_server, "unwritable", "无处", picturePaths("nowhere", 2));
        // Cleared after the page is registered, so the check below sees only what korvane-cli
        // requested.
        m_server.clearRequests();
        const ProgramRun result = cli({"suning", "--save-root", root, address});
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.out, QString());
        // Exactly one line on stderr, and no request reached the server: the save root is refused
        // before any page is fetched.
        QCOMPARE(result.err.count('\n'), 1);
        QVERIFY2(result.err.startsWith("korvane-cli collect: cannot save into " + root), qPrintable(result.err));
        QCOMPARE(m_server.requests(), QStringList());
    }

    // --quiet drops the progress lines only; of two opposite boxes the later one counts.
    void quietAndTheLaterBox()
    {
        const QString address = serveProduct(m_server, fixtureProduct("vip"));
        QTemporaryDir dir;
        // The later flag of each pair wins: --main after --no-main turns main pictures on, and
        // --no-desc after --desc turns descriptions off.
        const ProgramRun result = cli({"vip", "--quiet", "--no-main", "--main", "--desc", "--no-desc",
                                      "--save-root", dir.path() + "/", address});
        QCOMPARE(result.exitCode, 0);
        // With --quiet and nothing failed, stderr stays entirely empty.
        QCOMPARE(result.err, QString());
        QCOMPARE(result.out, QString("采集完毕！\n"));
        QVERIFY(QFile::exists(dir.filePath("唯品会 鞋/主图/0.jpg")));
        // QFileInfo::exists also sees folders, so no description folder may be made at all.
        QVERIFY(!QFileInfo::exists(dir.filePath("唯品会 鞋/描述")));
    }

    // --quiet leaves stderr to what failed, whether stdout has the closing message or JSON.
    void quietLeavesTheFailures_data()
    {
        QTest::addColumn<bool>("json");
        QTest::newRow("closing message") << false;
        QTest::newRow("json") << true;
    }
    void quietLeavesTheFailures()
    {
        QFETCH(bool, json);
        // As in verboseNamesEachPicture: one picture that saves and one under /404/.
        const QString address = suningPage(m_server, "quiet", "静默", {"/p/q0_800x800.jpg", "/404/q1_800x800.jpg"});
        QTemporaryDir dir;
        QStringList args{"suning", "--quiet", "--save-root", dir.path(), address};
        if (json) args << "--json";
        const ProgramRun result = cli(args);
        QCOMPARE(result.exitCode, 3);
        // Under --quiet, stderr holds only the failure, in the form "failed: <address>: <reason>".
        QCOMPARE(result.err, "failed: http://" + m_server.host() + "/404/q1_800x800.jpg: 服务器回答 404（找不到文件）\n");
        // With --json the count comes from the summary's "failed" field; without it, the closing
        // message gains a line that counts the failed pictures.
        if (json) QCOMPARE(QJsonDocument::fromJson(result.out.toUtf8()).object().value("failed").toInt(), 1);
        else QCOMPARE(result.out, QStringLiteral("采集完毕！\n其中 1 张图片下载失败\n"));
    }

    // A save root typed without its trailing separator still holds the product folders.
    void saveRootWithoutSeparator()
    {
        const QString address = serveProduct(m_server, fixtureProduct("vip"));
        QTemporaryDir dir;
        // The root "out" has no trailing separator; the check below also catches folder names
        // glued onto it, such as "out唯品会 鞋" beside "out".
        const ProgramRun result = cli({"vip", "--save-root", dir.filePath("out"), address});
        QCOMPARE(result.exitCode, 0);
        QVERIFY(QFile::exists(dir.filePath("out/唯品会 鞋/主图/0.jpg")));
        // Nothing but "out" may sit in dir.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"out"});
    }

    // A settings path that is a FIFO neither blocks nor goes unmentioned.
    void unusableSettingsWarnOnStderr()
    {
        const QString address = serveProduct(m_server, fixtureProduct("vip"));
        QTemporaryDir dir;
        const QString fifo = dir.filePath("korvane.ini");
        // A named pipe: a blocking open for reading waits until a writer appears, so the run
        // finishing at all shows the settings were not read that way.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const ProgramRun result = cli({"vip", "--save-root", dir.filePath("out"), address}, fifo);
        // Status 0: an unusable settings file draws a warning, not a failure.
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.err.contains(QStringLiteral("settings file %1 is not a readable regular file").arg(fifo)),
                 qPrintable(result.err));
    }

    // A product page that cannot be fetched is that product's failure, whatever the rule
    // set: the batch goes on to the products after it, and the status says something failed.
    void deadPageIsThatProductsFailure_data()
    {
        QTest::addColumn<QString>("dead");
        QTest::newRow("404") << "/404/gone.html";
        // Nothing normally listens on port 1 of the loopback address, so the connection is
        // refused.
        QTest::newRow("refused") << "http://127.0.0.1:1/gone.html";
    }
    void deadPageIsThatProductsFailure()
    {
        QFETCH(QString, dead);
        const QString address = serveProduct(m_server, fixtureProduct("suning"));
        const QString other = suningPage(m_server, "after", "之后", {"/p/after_800x800.jpg"});
        // Paths are made into addresses on the test server; the refused address is used as it
        // stands.
        const QString gone = dead.startsWith('/') ? "http://" + m_server.host() + dead : dead;
        QTemporaryDir dir;
        // The dead page sits between two good products, so the checks below show the run carrying
        // on past it.
        const ProgramRun result = cli({"suning", "--save-root", dir.path() + "/", "--json", address, gone, other});
        QCOMPARE(result.exitCode, 3);
        QVERIFY2(result.err.contains("failed: " + gone), qPrintable(result.err));
        QVERIFY(QFile::exists(dir.filePath("苏宁 电视/主图/0.jpg")));
        QVERIFY(QFile::exists(dir.filePath("之后/主图/0.jpg")));
        const QJsonObject summary = QJsonDocument::fromJson(result.out.toUtf8()).object();
        QCOMPARE(summary.value("pagesFailed").toInt(), 1);
        // products[1] is the dead page's entry, the second address given; pages[0] holds its page
        // failure.
        const QJsonObject page = summary.value("products").toArray().at(1).toObject().value("pages").toArray().at(0).toObject();
        // The stable word is "http_404" for a 404 answer and "refused" for a refused connection.
        QCOMPARE(page.value("error").toString(), dead.startsWith('/') ? QString("http_404") : QString("refused"));
    }

    // With a size cap of 1 MB, a Taobao picture that passed the size test and then turns
    // out larger is that picture's failure: the run goes on, status 3.
    void pictureLargerThanTheCap()
    {
        const QString config = m_configDir.filePath("small-cap.ini");
        QFile ini(config);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Writes the cap under [network] as max_picture_mb = 1.
        ini.write("[network]\nmax_picture_mb = 1\n");
        ini.close();
        // The test relies on /size/2000000/ being above the 1 MB cap and /size/60000/ below it;
        // the page is GBK, and each thumbnail ends in "_50x50.jpg".
        m_server.setGbkPage("/item/cap.html", "<title>大图</title><ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">"
                                              "<img src=\"//" + m_server.host() + "/size/2000000/big.jpg_50x50.jpg\">"
                                              "<img src=\"//" + m_server.host() + "/size/60000/next.jpg_50x50.jpg\"></ul><script></script>");
        const QString after = serveProduct(m_server, fixtureProduct("taobao"));
        QTemporaryDir dir;
        const ProgramRun result = cli({"taobao", "--json", "--save-root", dir.path() + "/",
                                       "http://" + m_server.host() + "/item/cap.html", after}, config);
        QCOMPARE(result.exitCode, 3);
        // The failure names the full picture address, without the "_50x50.jpg" suffix its
        // thumbnail carried.
        const QString big = "http://" + m_server.host() + "/size/2000000/big.jpg";
        QVERIFY2(result.err.contains("failed: " + big + ": " + QString::fromUtf8("超过大小上限") + "\n"), qPrintable(result.err));
        // The second picture keeps its place as 1.jpg after the failed 0, and the folder's
        // .korvane.json is still written.
        QVERIFY(QFile::exists(dir.filePath("大图/主图/1.jpg")));
        QVERIFY(QFile::exists(dir.filePath("大图/.korvane.json")));
        QVERIFY(QFile::exists(dir.filePath(fixtureProduct("taobao").folder + "/主图/0.jpg")));
        const QJsonObject summary = QJsonDocument::fromJson(result.out.toUtf8()).object();
        QCOMPARE(summary.value("failed").toInt(), 1);
        // products[0] is the capped page; its single failure carries the word too_large.
        const QJsonObject failed = summary.value("products").toArray().at(0)["failed"].toArray().at(0).toObject();
        QCOMPARE(failed.value("address").toString(), big);
        QCOMPARE(failed.value("error").toString(), QString("too_large"));
    }

    // A manifest passed over is told once a run on stderr, however often the run meets it;
    // the run goes on.
    void manifestWarningOncePerRun()
    {
        const QString address = serveProduct(m_server, fixtureProduct("vip"));
        QTemporaryDir dir;
        const QString manifest = dir.filePath("唯品会 鞋/.korvane.json");
        // mkpath on the manifest's own path makes a folder where the manifest file would go.
        QVERIFY(QDir().mkpath(manifest));   // a folder in its place: never replaced
        QVERIFY(QDir().mkpath(dir.filePath("唯品会 鞋/主图")));
        // The same address twice, so the run meets the manifest twice, yet the warning must appear
        // only once.
        const ProgramRun result = cli({"vip", "--save-root", dir.path() + "/", address, address});
        const QString warning = QString::fromUtf8("记录文件“%1”不是普通文件，已略过。").arg(manifest);
        QVERIFY2(result.err.count(warning) == 1, qPrintable(result.err));
        QVERIFY(QFile::exists(dir.filePath("唯品会 鞋/主图/0.jpg")));
        QVERIFY2(result.err.contains("product 2 of 2"), qPrintable(result.err));
    }

    // --json: the run's outcome on stdout, product by product, the failed picture named.
    void jsonSummary()
    {
        const QString address = suningPage(m_server, "json", "两张", {"/p/j1_800x800.jpg", "/404/j2_800x800.jpg"});
        QTemporaryDir dir;
        // --parallel 2 lets both pictures be fetched at once; the totals must still be one saved
        // and one failed.
        const ProgramRun result = cli({"suning", "--json", "--parallel", "2", "--save-root", dir.path() + "/", address});
        QCOMPARE(result.exitCode, 3);
        // With --json the closing message goes to stderr, and stdout holds the JSON alone.
        QVERIFY2(result.err.contains("采集完毕！\n其中 1 张图片下载失败\n"), qPrintable(result.err));
        const QJsonObject summary = QJsonDocument::fromJson(result.out.toUtf8()).object();
        QCOMPARE(summary.value("saved").toInt(), 1);
        QCOMPARE(summary.value("failed").toInt(), 1);
        QCOMPARE(summary.value("stopped"), QJsonValue(false));
        const QJsonObject product = summary.value("products").toArray().at(0).toObject();
        QCOMPARE(product.value("address").toString(), address);
        // The folder is the save root plus the title, with no doubled separator even though the
        // root ends in "/".
        QCOMPARE(product.value("folder").toString(), dir.path() + "/两张");
        const QJsonObject failed = product.value("failed").toArray().at(0).toObject();
        QCOMPARE(failed.value("address").toString(), "http://" + m_server.host() + "/404/j2_800x800.jpg");
        QCOMPARE(failed.value("reason").toString(), QString("服务器回答 404（找不到文件）"));
    }

    // --json answers on every exit: a run an error ended (a save root that cannot be
    // written) still prints its outcome, with the error, and status 1.
    void jsonOnAnError()
    {
        QTemporaryDir dir;
        const QString address = serveProduct(m_server, fixtureProduct("taobao"));
        QFile blocker(dir.filePath("file"));
        // Opening for writing creates an empty regular file named "file", so no folder can be made
        // at "file/sub/".
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        const ProgramRun result = cli({"taobao", "--json", "--save-root", dir.filePath("file") + "/sub/", address});
        QCOMPARE(result.exitCode, 1);
        const QJsonObject outcome = QJsonDocument::fromJson(result.out.toUtf8()).object();
        QVERIFY2(!outcome.isEmpty(), qPrintable(result.out));
        QCOMPARE(outcome.value("stopped"), QJsonValue(false));
        // The run's error is an object holding the stable word cannot_write and a human reason.
        QCOMPARE(outcome.value("error").toObject().value("error").toString(), QString("cannot_write"));
        QVERIFY(outcome.value("error").toObject().value("reason").toString().startsWith(QString("无法创建文件夹")));
    }

    // Under the Taobao rules a main picture whose size test is answered 404 is that
    // picture's failure: the batch goes on to the next product, status 3.
    void sizeTestAnsweredWithAnError()
    {
        // The thumbnail points under /404/, so the size test on the full address /404/a.jpg is
        // answered 404.
        m_server.setGbkPage("/t404.html", "<title>T</title><ul id=\"J_UlThumb\" class=\"tb-thumb tb-clearfix\">"
                                          "<img src=\"//" + m_server.host() + "/404/a.jpg_50x50.jpg\"></ul><script></script>");
        const QString dead = "http://" + m_server.host() + "/t404.html";
        const QString next = serveProduct(m_server, fixtureProduct("taobao"));
        QTemporaryDir dir;
        const ProgramRun result = cli({"taobao", "--json", "--save-root", dir.path() + "/", dead, next});
        QCOMPARE(result.exitCode, 3);
        const QJsonObject outcome = QJsonDocument::fromJson(result.out.toUtf8()).object();
        // There is no top-level "error": a picture's failure does not end the run as an error.
        QVERIFY(!outcome.contains("error"));
        const QJsonArray products = outcome.value("products").toArray();
        QCOMPARE(products.size(), 2);
        QCOMPARE(products.at(0)["failed"].toArray(),
                 (QJsonArray{QJsonObject{{"address", "http://" + m_server.host() + "/404/a.jpg"},
                                         {"reason", "服务器回答 404（找不到文件）"}, {"error", "http_404"}, {"status", 404}}}));
        // The next product is collected and saves at least one picture.
        QVERIFY(products.at(1)["saved"].toInt() > 0);
    }

    // --json names each failure by a stable word beside its reason, with the HTTP status
    // where an answer came; pages apart from pictures. A product page answering 404 is
    // no product: no folder is made for it.
    void jsonFailureWords()
    {
        // {H} is replaced by the server host; the page lists two thumbnails, one under /404/, and
        // a third picture given as url(...) inside the sale-prop list.
        QString html = "<title>词</title><ul id=\"J_UlThumb\" class=\"tb-thumb tm-clear\"><img src=\"//{H}/p/w1.jpg\">"
                       "<img src=\"//{H}/404/w2.jpg\"></ul><dl class=\"tb-prop tm-sale-prop tm-clear tm-img-prop \">"
                       "url(//{H}/p/wc.jpg)</dl>";
        m_server.setGbkPage("/item/words.html", html.replace("{H}", m_server.host()));
        const QString page = "http://" + m_server.host() + "/item/words.html";
        // The page answers 404 with an HTML body, not an empty reply.
        m_server.set("/gone.html", "<title>404 页面不存在</title>", "text/html; charset=utf-8", 404);
        const QString missing = "http://" + m_server.host() + "/gone.html";
        const QString refused = "http://127.0.0.1:1/item.html";
        QTemporaryDir dir;
        const ProgramRun result = cli({"tmall", "--json", "--save-root", dir.path() + "/", page, missing, refused});
        QCOMPARE(result.exitCode, 3);
        QVERIFY2(result.err.contains("采集完毕！\n其中 1 张图片下载失败\n其中 2 个网页无法打开\n"), qPrintable(result.err));
        // Only "词" exists: neither the 404 page nor the refused address gets a folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"词"});

        const QJsonObject summary = QJsonDocument::fromJson(result.out.toUtf8()).object();
        // Two saved pictures (w1 and wc), one failed picture, and two pages that could not be
        // opened.
        QCOMPARE(summary.value("saved").toInt(), 2);
        QCOMPARE(summary.value("failed").toInt(), 1);
        QCOMPARE(summary.value("pagesFailed").toInt(), 2);
        const QJsonArray products = summary.value("products").toArray();
        QCOMPARE(products.size(), 3);
        QCOMPARE(products.at(0)["failed"].toArray(),
                 (QJsonArray{QJsonObject{{"address", "http://" + m_server.host() + "/404/w2.jpg"},
                                         {"reason", "服务器回答 404（找不到文件）"}, {"error", "http_404"}, {"status", 404}}}));
        // The product that opened has an empty "pages" list.
        QCOMPARE(products.at(0)["pages"].toArray(), QJsonArray{});
        // The 404 product has an empty folder string.
        QCOMPARE(products.at(1)["folder"].toString(), QString());
        QCOMPARE(products.at(1)["pages"].toArray(),
                 (QJsonArray{QJsonObject{{"address", missing}, {"reason", "无法打开网页（服务器回答 404（找不到文件））"},
                                         {"error", "http_404"}, {"status", 404}, {"page", "product"}}}));
        // The refused address has no "status" key, since no answer came.
        QCOMPARE(products.at(2)["pages"].toArray(),
                 (QJsonArray{QJsonObject{{"address", refused}, {"reason", "无法打开网页（无法连接服务器）"},
                                         {"error", "refused"}, {"page", "product"}}}));
    }

    // SIGINT ends the run within moments: exit status 130, every file left is whole and
    // no temporary file stays. The stop is reported on a line of its own, in place of the
    // progress line of a terminal; with --json the outcome so far comes first.
    void stopsOnSigint_data()
    {
        // Makes stderr a terminal, which switches the progress output to its updating form.
        QTest::addColumn<bool>("terminal");   // stderr on a terminal: the updating progress line
        QTest::addColumn<bool>("json");
        QTest::newRow("pipe") << false << false;
        QTest::newRow("terminal") << true << false;
        QTest::newRow("json") << false << true;
    }
    void stopsOnSigint()
    {
        QFETCH(bool, terminal);
        QFETCH(bool, json);
        // 60 pictures at 100 ms latency keep the run going when the signal arrives.
        const QString address = suningPage(m_server, "slow", "慢", picturePaths("slow", 60));
        m_server.setLatency(100);
        QTemporaryDir dir;
        Terminal tty;
        QProcess process;
        QProcessEnvironment env = englishEnvironment();
        env.insert("KORVANE_CONFIG", m_config);
        process.setProcessEnvironment(env);
        if (terminal) {
            QVERIFY(tty.open());
            tty.becomeStderrOf(process);
        }
        QStringList args{"collect", "suning", "--save-root", dir.path() + "/", address};
        if (json) args << "--json";
        process.start(QStringLiteral(KORVANE_BIN_DIR "/korvane-cli"), args);
        QVERIFY(process.waitForStarted());
        // Waits for 1.jpg, so at least two pictures are saved before the stop; the check saved >=
        // 2 below depends on this.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath("慢/主图/1.jpg")), 10000);
        // On a terminal the line reads "product 1/1, picture", not the piped "product 1 of 1";
        // waiting for it makes sure the progress line is showing when the stop comes.
        if (terminal) QTRY_VERIFY_WITH_TIMEOUT(tty.read().contains("\rproduct 1/1, picture "), 10000);
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(2000));
        // Latency goes back to 0 once the process has ended, ahead of the checks.
        m_server.setLatency(0);
        QCOMPARE(process.exitCode(), 130);
        const QString err = terminal ? QString::fromUtf8(tty.read()) : QString::fromUtf8(process.readAllStandardError());
        // On a terminal the progress line is cleared first ("\r\x1b[K"), then the stop is reported.
        QVERIFY2(err.contains(QRegularExpression("(^|\n|\r\x1b\\[K)已停止采集\r?\n$")), qPrintable(err));
        if (terminal) QVERIFY2(err.contains("\rproduct 1/1, picture "), qPrintable(err));
        const QStringList tree = treeOf(dir.path());
        QVERIFY2(tree.filter(".korvane-partial").isEmpty(), qPrintable(tree.join(" | ")));
        QVERIFY2(tree.filter("damaged").isEmpty(), qPrintable(tree.join(" | ")));
        // The tree also lists the "慢/" and "慢/主图/" folders, so a size under 60 means at most 57
        // pictures were saved.
        QVERIFY(tree.size() < 60);
        const QByteArray out = process.readAllStandardOutput();
        if (!json) {
            QCOMPARE(out, QByteArray());
            return;
        }
        const QJsonObject summary = QJsonDocument::fromJson(out).object();
        QVERIFY2(summary.value("stopped").toBool(), out.constData());
        const int saved = summary.value("saved").toInt();
        // Entries ending in ".jpg=" plus their source are saved pictures, and the JSON count must
        // match them exactly.
        QVERIFY2(saved >= 2 && saved == tree.filter(".jpg=").size(), out.constData());
        QCOMPARE(summary.value("products").toArray().at(0).toObject().value("folder").toString(), dir.path() + "/慢");
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        // Every row must end with status 2, the help hint, and an empty stdout.
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown marketplace") << QStringList{"ebay", "http://x/"};
        QTest::newRow("no address") << QStringList{"taobao"};
        QTest::newRow("unknown option") << QStringList{"taobao", "--fast", "http://x/"};
        // --save-root comes last, with no value after it.
        QTest::newRow("save root without value") << QStringList{"taobao", "http://x/", "--save-root"};
        QTest::newRow("unreadable address file") << QStringList{"taobao", "-i", "/nonexistent/urls.txt"};
        QTest::newRow("not an address") << QStringList{"jd", "not-a-url"};
        // The first address is a well-formed http address, yet a single non-web address makes the
        // whole command a usage error.
        QTest::newRow("not a web address") << QStringList{"jd", "http://127.0.0.1:1/item.html", "ftp://x/1.html"};
        // "%1" is replaced at run time by the list written below; its third line,
        // "item.jd.com/2.html", has no scheme.
        QTest::newRow("address file with a line that is not one") << QStringList{"jd", "-i", "%1"};
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        QFile list(dir.filePath("urls.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // Three lines: a well-formed address, a blank line, and an address without a scheme.
        list.write("http://127.0.0.1:1/a.html\n\nitem.jd.com/2.html\n");
        list.close();
        args.replaceInStrings("%1", list.fileName());
        const ProgramRun result = cli(args);
        QCOMPARE(result.exitCode, 2);
        QVERIFY(result.err.endsWith("Try 'korvane-cli collect --help' for more information.\n"));
        QCOMPARE(result.out, QString());
    }
};

// Runs the tests on a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_collect_cli)
#include "tst_collect_cli.moc"
