// korvane-cli --json answers on every exit but bad arguments: an error that ended the run
// and a stop at any moment print one object too, and the object is the same in every
// locale (stable words and values, the Chinese reason beside the word).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "LoopbackServer.h"
#include "Ports.h"
#include "ProgramRun.h"

namespace {

const QString kCli = QStringLiteral(KORVANE_BIN_DIR "/korvane-cli");

// The environment of a run in `locale`, its homes in `home`, the browser offscreen.
QProcessEnvironment environmentIn(const QString& locale, const QString& home)
{
    QProcessEnvironment environment = englishEnvironment();
    environment.insert("LC_ALL", locale);
    environment.insert("XDG_DATA_HOME", home + "/data");
    environment.insert("KORVANE_CONFIG", home + "/absent.ini");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    if (geteuid() == 0) environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return environment;
}

QJsonObject jsonOf(const QString& out) { return QJsonDocument::fromJson(out.toUtf8()).object(); }

} // namespace

class tst_cli_json : public QObject {
    Q_OBJECT

    LoopbackServer m_server;
    QTemporaryDir m_home;

    // `{dir}` in the arguments stands for the run's home, `{page}` for a page of the server.
    QStringList filled(QStringList args) const
    {
        for (QString& arg : args)
            arg.replace("{dir}", m_home.path()).replace("{page}", m_server.url("/page.html"));
        return args;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(kCli), "build korvane-cli first");
        m_server.serve("/page.html", "<html><head><title>Page</title></head><body></body></html>");
        QFile cookies(m_home.filePath("shared-cookies.txt"));
        QVERIFY(cookies.open(QIODevice::WriteOnly));
        cookies.write("127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tsecret\n");
        cookies.close();
        QVERIFY(::chmod(QFile::encodeName(cookies.fileName()).constData(), 0644) == 0);
    }

    // An error that ends the command before its run: its object with "error", the word of
    // its own and, as the reason, the Chinese of what stderr says; nothing else differs
    // between an English and a Chinese locale.
    void errorSameInEveryLocale_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("key");   // a key of the command's own object
        QTest::newRow("static, a cookie file not there")
            << QStringList{"static", "--json", "--cookies", "{dir}/none.txt", "{page}"} << "cookie_file_missing" << "rows";
        QTest::newRow("collect, a cookie file others may read")
            << QStringList{"collect", "taobao", "--json", "--save-root", "{dir}/root", "--cookies",
                           "{dir}/shared-cookies.txt", "{page}"}
            << "cookie_file_not_private" << "products";
        QTest::newRow("collect, the window's cookies not there")
            << QStringList{"collect", "taobao", "--json", "--save-root", "{dir}/root", "--browser-cookies", "{page}"}
            << "cookie_file_missing" << "products";
        QTest::newRow("save, its input not there")
            << QStringList{"save", "--folder", "f", "--json", "--save-root", "{dir}/root", "{dir}/rows.txt"}
            << "cannot_read" << "products";
    }
    void errorSameInEveryLocale()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, word);
        QFETCH(QString, key);
        ProgramOptions english;
        english.environment = environmentIn("C.UTF-8", m_home.path());
        ProgramOptions chinese;
        chinese.environment = environmentIn("zh_CN.UTF-8", m_home.path());
        const ProgramRun inEnglish = runProgram(kCli, filled(args), english);
        const ProgramRun inChinese = runProgram(kCli, filled(args), chinese);

        QCOMPARE(inEnglish.exitCode, 1);
        QCOMPARE(inChinese.exitCode, 1);
        QCOMPARE(inChinese.out, inEnglish.out);
        QVERIFY2(inChinese.err != inEnglish.err, qPrintable(inChinese.err));   // the locale took effect
        const QJsonObject json = jsonOf(inEnglish.out);
        QVERIFY2(json.contains(key), qPrintable(inEnglish.out));
        QCOMPARE(json.value("stopped"), QJsonValue(false));
        QCOMPARE(json.value("error")["error"].toString(), word);
        const QString prefix = "korvane-cli " + args.first() + ": ";
        const qsizetype said = inChinese.err.lastIndexOf(prefix);
        QVERIFY2(said >= 0, qPrintable(inChinese.err));
        QCOMPARE(json.value("error")["reason"].toString(), inChinese.err.mid(said + prefix.size()).trimmed());
        QVERIFY(!QDir(m_home.filePath("root")).exists());
    }

    // SIGINT while save waits for its rows on standard input: the stop line, status 130
    // and the outcome of nothing done, stopped.
    void stopWhileReadingInput()
    {
        QProcess save;
        save.setProcessEnvironment(environmentIn("C.UTF-8", m_home.path()));
        save.start(kCli, filled({"save", "--folder", "f", "--json", "--save-root", "{dir}/root"}));
        QVERIFY(save.waitForStarted());
        QTest::qWait(1000);   // long enough to be waiting in its read
        ::kill(pid_t(save.processId()), SIGINT);
        QVERIFY(save.waitForFinished(10000));
        QCOMPARE(save.exitStatus(), QProcess::NormalExit);
        QCOMPARE(save.exitCode(), 130);
        const QJsonObject json = jsonOf(QString::fromUtf8(save.readAllStandardOutput()));
        QCOMPARE(json.value("stopped"), QJsonValue(true));
        QCOMPARE(json.value("saved").toInt(), 0);
        QCOMPARE(json.value("products").toArray(), QJsonArray());
    }

    // A stop that comes as the program starts, before its handlers could be in (held back
    // until then, as korvane-cli holds it across its start of korvane-page), is a stop like
    // any other: status 130 and the object, stopped; nothing made, nothing fetched.
    void stopAtTheStart_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("signal");
        QTest::newRow("collect, SIGINT") << QStringList{"collect", "taobao", "--json", "--save-root", "{dir}/root", "{page}"}
                                         << SIGINT;
        QTest::newRow("save, SIGTERM") << QStringList{"save", "--folder", "f", "--json", "--save-root", "{dir}/root", "-"}
                                       << SIGTERM;
        QTest::newRow("static, SIGINT") << QStringList{"static", "--json", "{page}"} << SIGINT;
        QTest::newRow("page, SIGTERM") << QStringList{"page", "--json", "{page}"} << SIGTERM;
    }
    void stopAtTheStart()
    {
        QFETCH(QStringList, args);
        QFETCH(int, signal);
        m_server.clearRequests();
        QProcess process;
        process.setProcessEnvironment(environmentIn("C.UTF-8", m_home.path()));
        process.setChildProcessModifier([] {
            sigset_t stops;
            sigemptyset(&stops);
            sigaddset(&stops, SIGINT);
            sigaddset(&stops, SIGTERM);
            sigprocmask(SIG_BLOCK, &stops, nullptr);
        });
        process.start(kCli, filled(args));
        QVERIFY(process.waitForStarted());
        ::kill(pid_t(process.processId()), signal);
        QVERIFY(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == 130, qPrintable(err));
        QVERIFY2(err.endsWith("已停止采集\n"), qPrintable(err));
        QCOMPARE(jsonOf(QString::fromUtf8(process.readAllStandardOutput())).value("stopped"), QJsonValue(true));
        QVERIFY(!QDir(m_home.filePath("root")).exists());
        QCOMPARE(m_server.hits("/page.html"), 0);
    }
};

QTEST_GUILESS_MAIN(tst_cli_json)
#include "tst_cli_json.moc"
