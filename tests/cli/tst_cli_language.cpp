// korvane-cli speaks the user's language: its own texts (help, bad arguments, progress,
// failure and summary lines, the settings' warnings, a refused cookie file) in Chinese under a Chinese locale and in English otherwise,
// while the closing message it shares with the window and the reasons the engine gives
// stay as they are.
#include <QTemporaryDir>
#include <QtTest>

#include "LoopbackServer.h"
#include "PictureFixtures.h"
#include "ProgramRun.h"

namespace {

const QString kCli = QStringLiteral(KORVANE_BIN_DIR "/korvane-cli");

// This process's environment with only the locale variables given.
QProcessEnvironment withLocale(const QStringList& variables)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) environment.remove(QString::fromLatin1(name));
    for (const QString& variable : variables) environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    return environment;
}

// What the program says in one language; %1 is the address of the picture that fails.
struct Texts {
    QString usage;         // the first line of --help
    QString badMarket;     // collect's own report, with its hint
    QString badPeriod;     // the same from korvane-page, which checks before it has an application
    QString unknownOption; // the option parser's report
    QString progress;
    QString failed;
    QString summary;
    QString duplicates;
    QString settingsWarning;   // %1 is the settings file
    QString missingCookies;    // %1 is the cookie file given with --cookies
    QString folderOutside;
};

const Texts kEnglish{
    "Usage: korvane-cli COMMAND [OPTIONS] [ARGUMENTS]\n",
    "korvane-cli collect: unknown marketplace ebay\nTry 'korvane-cli collect --help' for more information.\n",
    "korvane-cli page: --period takes milliseconds\nTry 'korvane-cli page --help' for more information.\n",
    "korvane-cli save: unknown option '--bogus'\n",
    "picture 1 of 3\n",
    "failed: %1: 服务器回答 404（找不到文件）\n",
    "2 saved, 0 passed over, 1 failed\n",
    "duplicate pictures (the same bytes as an earlier one): 1\n",
    "settings [network] retries: the value 'many' is not a whole number; using the default (2) (settings file %1)\n",
    "korvane-cli static: cookie file %1 not found: check its name",
    "korvane-cli save: --folder ../x would lead out of the save root\n",
};

const Texts kChinese{
    "用法：korvane-cli 命令 [选项] [参数]\n",
    "korvane-cli collect: 未知的电商平台 ebay\n请运行“korvane-cli collect --help”获取更多信息。\n",
    "korvane-cli page: --period 需要整数毫秒\n请运行“korvane-cli page --help”获取更多信息。\n",
    "korvane-cli save: 未知选项“--bogus”\n",
    "第 1/3 张图片\n",
    "失败：%1：服务器回答 404（找不到文件）\n",
    "已保存 2 张，跳过 0 张，失败 1 张\n",
    "1 张重复图片（与之前的图片字节相同）\n",
    "设置 [network] retries 的值“many”不是整数，已使用默认值 2（设置文件“%1”）。\n",
    "korvane-cli static: 找不到 Cookie 文件“%1”：请检查文件名",
    "korvane-cli save: --folder ../x 会指向保存目录之外\n",
};

} // namespace

Q_DECLARE_METATYPE(Texts)

class TestCliLanguage : public QObject {
    Q_OBJECT

    LoopbackServer m_server;

private slots:
    void initTestCase()
    {
        m_server.serve(QStringLiteral("/a.jpg"), pictureWith("picture"), "image/jpeg");
        m_server.serve(QStringLiteral("/b.jpg"), pictureWith("picture"), "image/jpeg");
    }

    void ownTextsInTheUsersLanguage_data()
    {
        QTest::addColumn<QStringList>("locale");
        QTest::addColumn<Texts>("texts");
        QTest::newRow("LC_ALL=C.UTF-8") << QStringList{"LC_ALL=C.UTF-8"} << kEnglish;
        QTest::newRow("no locale set") << QStringList{} << kEnglish;
        QTest::newRow("LC_ALL=zh_CN.UTF-8") << QStringList{"LC_ALL=zh_CN.UTF-8"} << kChinese;
        QTest::newRow("LANG=zh_CN.UTF-8") << QStringList{"LANG=zh_CN.UTF-8"} << kChinese;
        QTest::newRow("LC_MESSAGES before LANG") << QStringList{"LANG=en_US.UTF-8", "LC_MESSAGES=zh_CN.UTF-8"}
                                                 << kChinese;
        QTest::newRow("LC_ALL before LANG") << QStringList{"LANG=zh_CN.UTF-8", "LC_ALL=C.UTF-8"} << kEnglish;
    }
    void ownTextsInTheUsersLanguage()
    {
        QFETCH(QStringList, locale);
        QFETCH(Texts, texts);
        ProgramOptions options;
        options.environment = withLocale(locale);

        const ProgramRun help = runProgram(kCli, {"--help"}, options);
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.startsWith(texts.usage), qPrintable(help.out));

        const ProgramRun market = runProgram(kCli, {"collect", "ebay", "http://127.0.0.1:1/"}, options);
        QCOMPARE(market.exitCode, 2);
        QVERIFY2(market.err.endsWith(texts.badMarket), qPrintable(market.err));
        const ProgramRun period = runProgram(kCli, {"page", "--period", "0", "http://127.0.0.1:1/"}, options);
        QCOMPARE(period.exitCode, 2);
        QVERIFY2(period.err.endsWith(texts.badPeriod), qPrintable(period.err));
        const ProgramRun option = runProgram(kCli, {"save", "--folder", "x", "--bogus"}, options);
        QCOMPARE(option.exitCode, 2);
        QVERIFY2(option.err.contains(texts.unknownOption), qPrintable(option.err));

        const ProgramRun folder = runProgram(kCli, {"save", "--folder", "../x"}, options);
        QCOMPARE(folder.exitCode, 2);
        QVERIFY2(folder.err.startsWith(texts.folderOutside), qPrintable(folder.err));
        QTemporaryDir root;
        const QString cookies = root.filePath("cookies.txt");
        const ProgramRun cookie = runProgram(kCli, {"static", "--cookies", cookies, m_server.url("/a.jpg")}, options);
        QCOMPARE(cookie.exitCode, 1);
        QVERIFY2(cookie.err.startsWith(texts.missingCookies.arg(cookies)), qPrintable(cookie.err));

        // Two pictures saved, the same bytes twice, one missing, with a settings value that
        // does not parse: the closing message is the window's in every language, and so
        // is the reason the picture failed.
        const QString settings = root.filePath("korvane.ini");
        QFile ini(settings);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[network]\nretries=many\n");
        ini.close();
        const QString missing = m_server.url(QStringLiteral("/missing.jpg"));
        options.input = "NO.1\t" + m_server.url(QStringLiteral("/a.jpg")).toUtf8() + "\nNO.2\t"
            + m_server.url(QStringLiteral("/b.jpg")).toUtf8() + "\nNO.3\t" + missing.toUtf8() + "\n";
        const ProgramRun save = runProgram(kCli, {"save", "--folder", "f", "--save-root", root.path(), "--config", settings},
                                           options);
        QCOMPARE(save.exitCode, 3);
        QCOMPARE(save.out, QStringLiteral("批量采集完毕！\n其中 1 张图片下载失败\n"));
        for (const QString& line : {texts.progress, texts.failed.arg(missing), texts.summary, texts.duplicates,
                                    texts.settingsWarning.arg(settings)})
            QVERIFY2(save.err.contains(line), qPrintable(line + " missing in\n" + save.err));
    }
};

QTEST_GUILESS_MAIN(TestCliLanguage)
#include "tst_cli_language.moc"
