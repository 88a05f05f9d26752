// korvane-cli's arguments as a script sees them: help, version, exit status 2 with a
// hint for what it does not know, and a start that loads no browser.
#include <QTemporaryDir>
#include <QtTest>

#include "KorvaneVersion.h"
#include "ProgramRun.h"
#include "marketplaces/MarketRules.h"

namespace {

// The program path comes from KORVANE_BIN_DIR at compile time, not from PATH.
const QString kCli = QStringLiteral(KORVANE_BIN_DIR "/korvane-cli");

// Returns every market's key in allMarketRules() order. collect's help must contain them joined by
// single spaces.
QStringList marketKeys()
{
    QStringList keys;
    for (const MarketRules& rules : allMarketRules()) keys << rules.key;
    return keys;
}

} // namespace

class TestCliArguments : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the arguments and the strings that must each appear in the output. A row need
    // not list every option; the short -h row checks a single one.
    void helpNamesEveryOption_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("program") << QStringList{"--help"}
                                 << QStringList{"--help", "--version", "collect", "save", "static", "page"};
        // -h prints the same program help; finding --version is enough to tell it from an error.
        QTest::newRow("program, short") << QStringList{"-h"} << QStringList{"--version"};
        QTest::newRow("collect") << QStringList{"collect", "--help"}
                                 << QStringList{"--help", "--save-root DIR", "--main", "--no-main", "--desc",
                                                "--no-desc", "-i, --input FILE", "--parallel N", "--browser-cookies", "--quiet",
                                                "--retries N", "--timeout SECONDS", "--limit-rate RATE",
                                                "--user-agent TEXT", "--cookies FILE", "--verbose", "--config FILE",
                                                marketKeys().join(' ')};
        // -h is honoured even after a market key and before an address, and it prints collect's
        // help rather than the program's.
        QTest::newRow("collect, among other arguments")
            << QStringList{"collect", "taobao", "-h", "http://127.0.0.1:1/"} << QStringList{"--save-root DIR"};
        QTest::newRow("save") << QStringList{"save", "--help"}
                              << QStringList{"--help", "--folder NAME", "--save-root DIR", "--parallel N", "--quiet"};
        QTest::newRow("static") << QStringList{"static", "--help"}
                                << QStringList{"--help", "--formats LIST", "--measure", "--originals", "--browser-cookies",
                                               "--json", "--quiet"};
        QTest::newRow("page") << QStringList{"page", "--help"}
                              << QStringList{"--help", "--threshold KB", "--min-width W", "--min-height H",
                                             "--scroll PX", "--period MS", "--originals", "--more-sources", "--json",
                                             "--quiet"};
    }
    void helpNamesEveryOption()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, names);
        const ProgramRun r = runProgram(kCli, args);
        // Help goes to standard output with status 0 and leaves standard error empty.
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, QString());
        QVERIFY2(r.out.startsWith("Usage: korvane-cli "), qPrintable(r.out));
        // Each name must appear as written, its value placeholder included, for example
        // "--parallel N".
        for (const QString& name : names) QVERIFY2(r.out.contains(name), qPrintable(name + " missing in\n" + r.out));
        // One line per option: no option's text runs onto a line of its own.
        for (const QString& line : r.out.split('\n'))
            QVERIFY2(line.isEmpty() || !line.startsWith("    "), qPrintable(line));
    }

    // Both spellings must print exactly one line: the program name, KORVANE_VERSION and a newline.
    void version()
    {
        for (const QString& option : {QStringLiteral("--version"), QStringLiteral("-v")}) {
            const ProgramRun r = runProgram(kCli, {option});
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(r.out, QStringLiteral("korvane-cli " KORVANE_VERSION "\n"));
        }
    }

    // Each row pairs bad arguments with the hint that must end standard error. The hint is the
    // program's when no command was recognised, and the command's otherwise.
    void unknownArgumentsExitTwoWithAHint_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("hint");
        const QString program = "Try 'korvane-cli --help' for more information.\n";
        QTest::newRow("no command") << QStringList{} << program;
        QTest::newRow("unknown command") << QStringList{"fetch", "http://127.0.0.1:1/"} << program;
        // --json is accepted by some commands but not at program level, so here it gets the
        // program's hint.
        QTest::newRow("unknown program option") << QStringList{"--json"} << program;
        for (const char* command : {"collect", "save", "static", "page"})
            QTest::newRow(command) << QStringList{command, "--bogus", "http://127.0.0.1:1/"}
                                   << QStringLiteral("Try 'korvane-cli %1 --help' for more information.\n").arg(command);
        // A parallel count of 0 is refused with status 2, just like a non-number such as x.
        QTest::newRow("collect --parallel 0") << QStringList{"collect", "taobao", "--parallel", "0", "http://127.0.0.1:1/"}
                                              << "Try 'korvane-cli collect --help' for more information.\n";
        QTest::newRow("save --parallel x") << QStringList{"save", "--folder", "f", "--parallel", "x"}
                                           << "Try 'korvane-cli save --help' for more information.\n";
        // static does not take --parallel at all.
        QTest::newRow("--parallel on static") << QStringList{"static", "--parallel", "2", "http://127.0.0.1:1/"}
                                              << "Try 'korvane-cli static --help' for more information.\n";
        // Bad values of the network overrides and a settings file that is not there.
        const QList<std::pair<const char*, QStringList>> values{
            {"collect", {"--retries", "-1"}},
            {"collect", {"--timeout", "0"}},
            {"save", {"--limit-rate", "fast"}},
            {"static", {"--user-agent", "A\r\nX-Evil: 1"}},
            {"page", {"--config", "/nonexistent/korvane.ini"}},
        };
        for (const auto& [command, option] : values) {
            QStringList args{command};
            // collect gets a market key and save a folder, so that the added option is the only
            // wrong thing in the command line.
            if (args.first() == "collect") args << "taobao";
            if (args.first() == "save") args << "--folder" << "f";
            // Row names such as "collect --retries" come from the command and the option's first
            // word.
            QTest::addRow("%s %s", command, qPrintable(option.first()))
                << args + option + QStringList{"http://127.0.0.1:1/"}
                << QStringLiteral("Try 'korvane-cli %1 --help' for more information.\n").arg(command);
        }
        // An argument that is not a web address.
        for (const char* command : {"static", "page"})
            QTest::addRow("%s not-a-url", command) << QStringList{command, "not-a-url"}
                                                   << QStringLiteral("Try 'korvane-cli %1 --help' for more information.\n").arg(command);
    }
    void unknownArgumentsExitTwoWithAHint()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, hint);
        const ProgramRun r = runProgram(kCli, args);
        // A refusal exits with status 2 and writes nothing to standard output.
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, QString());
        // What is wrong, then the hint: two lines, no usage block.
        QCOMPARE(r.err.count('\n'), 2);
        // The hint has to be the last text on standard error.
        QVERIFY2(r.err.endsWith(hint), qPrintable(r.err));
    }

    // What is wrong is named as it was typed: the option with its dashes, the folder given
    // for a file, an empty value.
    void badArgumentsNamed_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("report");   // the first line; {dir} is a folder
        const QString url = "http://127.0.0.1:1/";
        QTest::newRow("long option") << QStringList{"static", "--bogus", url}
                                     << "korvane-cli static: unknown option '--bogus'";
        QTest::newRow("long option with a value") << QStringList{"collect", "taobao", "--bogus=1", url}
                                                  << "korvane-cli collect: unknown option '--bogus'";
        QTest::newRow("short option") << QStringList{"save", "--folder", "f", "-z"}
                                      << "korvane-cli save: unknown option '-z'";
        QTest::newRow("two options") << QStringList{"static", "--a1", "--b2", url}
                                     << "korvane-cli static: unknown options: --a1, --b2";
        // {dir} is later replaced by the test binary's own folder, which surely exists and is a
        // directory.
        QTest::newRow("settings folder") << QStringList{"static", "--config", "{dir}", url}
                                         << "korvane-cli static: {dir} is a folder, not a settings file";
        QTest::newRow("settings folder, page") << QStringList{"page", "--config", "{dir}", url}
                                               << "korvane-cli page: {dir} is a folder, not a settings file";
        // A value left empty after = is refused, and the report says what the option expects.
        QTest::newRow("empty save root") << QStringList{"collect", "taobao", "--save-root=", url}
                                         << "korvane-cli collect: --save-root takes a folder";
        QTest::newRow("empty site root") << QStringList{"static", "--site-root=", url}
                                         << "korvane-cli static: --site-root takes a host and folder, such as "
                                            "shop.example.com/gallery";
        // Each of these options is accepted alone, but the two are refused together.
        QTest::newRow("site root with originals") << QStringList{"static", "--site-root", "a.example", "--originals", url}
                                                  << "korvane-cli static: --site-root and --originals do not go together";
    }
    void badArgumentsNamed()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, report);
        // applicationDirPath() gives a real folder to pass where a settings file is expected.
        const QString dir = QCoreApplication::applicationDirPath();
        args.replaceInStrings("{dir}", dir);
        const ProgramRun r = runProgram(kCli, args);
        QCOMPARE(r.exitCode, 2);
        // Only the first line of standard error is compared; the hint line follows it.
        QCOMPARE(r.err.section('\n', 0, 0), report.replace("{dir}", dir));
    }

    // collect, save and static must start without the browser and the widgets (QtGui is
    // there for reading pictures' pixel sizes).
    void linksNoBrowser()
    {
        // ldd lists the shared libraries the binary loads. No library whose name contains
        // WebEngine or Widgets may be among them.
        const ProgramRun r = runProgram(QStringLiteral("ldd"), {kCli});
        // Where ldd is missing or fails, the check is skipped rather than failed.
        if (r.exitCode != 0) QSKIP("ldd cannot list the libraries here");
        for (const char* library : {"WebEngine", "Widgets"}) QVERIFY2(!r.out.contains(library), library);
    }

    void pageProgramMissing()
    {
        QTemporaryDir dir;
        // A copy of korvane-cli sits alone in an empty folder, so no korvane-page is beside it.
        const QString alone = dir.filePath("korvane-cli");
        QVERIFY(QFile::copy(kCli, alone));
        const ProgramRun r = runProgram(alone, {"page", "--help"});
        // Status 0 means a korvane-page was found somewhere else, and then this case cannot be
        // tested.
        if (r.exitCode == 0) QSKIP("an installed korvane-page was found");
        // Status 1, not 2: the arguments are valid but the helper program is missing. The message
        // names the path it looked for next to the copy.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith("korvane-cli page: korvane-page not found in " + dir.path() + "/korvane-page"),
                 qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestCliArguments)
#include "tst_cli_arguments.moc"
