// The Debian package: built once with CPack from the build tree, its files listed,
// checked by lintian, unpacked into a scratch root and run from there; its manual pages,
// desktop files and the bash completion it carries, as they are installed.
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "KorvaneVersion.h"
#include "ProgramRun.h"
#include "marketplaces/MarketRules.h"

namespace {

// The package tools and lintian take minutes.
ProgramOptions slow()
{
    ProgramOptions options;
    // 240000 ms is four minutes, enough for cpack, localedef and lintian; runs made without these
    // options keep whatever timeout ProgramOptions holds by default.
    options.timeoutMs = 240000;
    return options;
}

// The marketplaces whose names begin with `start`, sorted.
QStringList marketsStarting(const QString& start)
{
    QStringList keys;
    // An empty start matches every key, and a start no key has gives an empty list, which the
    // completion rows then expect as no candidates.
    for (const MarketRules& rules : allMarketRules())
        if (rules.key.startsWith(start)) keys << rules.key;
    keys.sort();
    return keys;
}

} // namespace

// initTestCase builds and unpacks the package once, and every other test reads m_deb or files
// under m_root, so each depends on that step having succeeded.
class TestPackage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the single .deb that cpack left in m_dir; it stays empty when the build has no
    // packaging.
    QString m_deb;
    // Folder that dpkg -x filled; it stands in for / in paths such as m_root +
    // "/usr/bin/korvane-cli".
    QString m_root;
    QString m_locales;   // where bash finds a Chinese locale: "system", a folder, or why none

    // A Chinese locale for bash itself: the system's, or one compiled for the test.
    void initCompletionLocales()
    {
        // The result is cached, the "unavailable" text included, so localedef runs at most once
        // however many Chinese rows ask.
        if (!m_locales.isEmpty()) return;
        const ProgramRun installed = runProgram("locale", {"-a"});
        // locale -a lists glibc's normalised names, so zh_CN.UTF-8 shows as zh_CN.utf8 and must
        // match a whole line.
        if (installed.out.split('\n').contains("zh_CN.utf8")) {
            m_locales = "system";
            return;
        }
        // Otherwise the locale is compiled under m_dir and reaches bash and the program later
        // through LOCPATH.
        m_locales = m_dir.filePath("locales");
        QDir().mkpath(m_locales);
        const ProgramRun made = runProgram("localedef", {"-i", "zh_CN", "-f", "UTF-8", m_locales + "/zh_CN.UTF-8"}, slow());
        // The failure is kept as text beginning "unavailable", which completion() checks to skip
        // its Chinese rows with the reason.
        if (made.exitCode != 0) m_locales = "unavailable: " + made.err;
    }

private slots:
    void initTestCase()
    {
#ifdef KORVANE_NO_PACKAGING
        // Skipping here skips every test of the class, since none has a package to read.
        QSKIP("the build has no packaging files: help2man or rsvg-convert is missing (make deps installs them)");
#else
        QVERIFY(m_dir.isValid());
        // -B makes cpack write the package into the temporary folder instead of the build tree.
        const ProgramRun cpack = runProgram(QStringLiteral(KORVANE_CPACK),
                                            {"-G", "DEB", "--config", KORVANE_BUILD_DIR "/CPackConfig.cmake", "-B", m_dir.path()},
                                            slow());
        QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.out + cpack.err));
        const QStringList debs = QDir(m_dir.path()).entryList({"*.deb"}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        // The name must be korvane_<version>_ followed by the architecture, e.g.
        // korvane_1.2.3_amd64.deb.
        QVERIFY2(debs.first().startsWith("korvane_" KORVANE_VERSION "_"), qPrintable(debs.first()));
        m_deb = m_dir.filePath(debs.first());
        m_root = m_dir.filePath("root");
        // dpkg -x only extracts the files, without installing or running any maintainer script, so
        // the test needs no root.
        const ProgramRun unpack = runProgram("dpkg", {"-x", m_deb, m_root});
        QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.err));
#endif
    }

    void fileList()
    {
        // dpkg-deb --contents prints tar-style lines whose last space-separated field is the path.
        const ProgramRun list = runProgram("dpkg-deb", {"--contents", m_deb});
        QCOMPARE(list.exitCode, 0);
        QStringList files;
        for (const QString& line : list.out.split('\n', Qt::SkipEmptyParts)) {
            const QString path = line.section(' ', -1);
            // Directory entries end in '/' and are dropped, so only files are compared.
            if (!path.endsWith('/')) files << path.mid(1);   // "./usr/…" → "/usr/…"
        }
        QStringList expected{
            "/usr/bin/korvane",
            "/usr/bin/korvane-cli",
            "/usr/libexec/korvane/korvane-page",
            "/usr/share/applications/korvane.desktop",
            "/usr/share/metainfo/org.korvane.Korvane.metainfo.xml",
            "/usr/share/icons/hicolor/scalable/apps/korvane.svg",
            "/usr/share/man/man1/korvane.1.gz",
            "/usr/share/man/man1/korvane-cli.1.gz",
            "/usr/share/bash-completion/completions/korvane-cli",
            "/usr/share/doc/korvane/korvane.sample.ini",
            "/usr/share/doc/korvane/copyright",
            "/usr/share/doc/korvane/changelog.gz",
            "/usr/share/lintian/overrides/korvane",
        };
        // Eight raster sizes, 16x16 up to 256x256, beside the scalable SVG.
        for (const char* size : {"16", "22", "24", "32", "48", "64", "128", "256"})
            expected << QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/korvane.png").arg(size);
        files.sort();
        expected.sort();
        // Both lists are sorted, so listing order does not matter, but any extra or missing file
        // fails.
        QCOMPARE(files, expected);
    }

    // The dependencies come from the libraries the programs link, the browser's helper
    // process included.
    void dependencies()
    {
        const ProgramRun depends = runProgram("dpkg-deb", {"--field", m_deb, "Depends"});
        QCOMPARE(depends.exitCode, 0);
        // The trailing space in "libqt6webenginecore6 " keeps it from matching only inside
        // "libqt6webenginecore6-bin", which begins with the same text.
        for (const char* package : {"libqt6core6", "libqt6webenginecore6 ", "libcurl4", "libsybdb5", "libc6",
                                    "libqt6webenginecore6-bin"})
            QVERIFY2(depends.out.contains(package), qPrintable(package + (" missing in " + depends.out)));
    }

    void manualPages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("texts");
        // Texts are troff source as stored in the page, so "\\-\\-version" here is \-\-version in
        // the file, the escaped hyphens man pages use.
        QTest::newRow("korvane") << "korvane.1.gz"
                                 << QStringList{".TH KORVANE \"1\"", KORVANE_VERSION, "\\-\\-version",
                                                "\\-\\-scratch\\-in\\-cache", ".SH \"EXIT STATUS\"",
                                                ".SH ENVIRONMENT", "KORVANE_CONFIG", ".SH FILES", "window.ini",
                                                "cookies.txt", ".korvane.json", "Preview.html", ".SH EXAMPLES",
                                                ".SH \"SEE ALSO\"", "korvane\\-cli"};
        // Every command with its options, taken from the programs' help, in English
        // whatever the locale of the build.
        QTest::newRow("korvane-cli") << "korvane-cli.1.gz"
                                     << QStringList{".TH KORVANE-CLI \"1\"", KORVANE_VERSION, ".SS collect",
                                                    "Usage: korvane\\-cli collect [OPTIONS]",
                                                    "\\-\\-save\\-root DIR", ".SS save", "\\-\\-folder NAME",
                                                    ".SS static", "\\-\\-formats LIST", ".SS page",
                                                    "\\-\\-threshold KB", "\\-\\-limit\\-rate RATE",
                                                    ".SH \"EXIT STATUS\"", "130", ".SH \"JSON OUTPUT\"",
                                                    "\"stopped\"", ".SH ENVIRONMENT", "KORVANE_CONFIG", "http_proxy",
                                                    "LC_MESSAGES", ".SH FILES", "korvane.ini", "window.ini",
                                                    "cookies.txt", ".korvane.json", ".SH EXAMPLES",
                                                    ".SH \"SEE ALSO\""};
    }
    void manualPages()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, texts);
        // gzip -dc writes the decompressed source to stdout, where the texts are looked for.
        const ProgramRun text = runProgram("gzip", {"-dc", m_root + "/usr/share/man/man1/" + page});
        QCOMPARE(text.exitCode, 0);
        for (const QString& expected : texts) QVERIFY2(text.out.contains(expected), qPrintable(expected));
        // The page renders without a complaint from the formatter.
        ProgramOptions options;
        // A fixed width keeps the rendering, and any line-length warning, independent of the
        // terminal running the test.
        options.environment.insert("MANWIDTH", "80");
        // --warnings has the formatter report problems on stderr, and -l reads the given file
        // instead of searching the manual path.
        const ProgramRun rendered = runProgram("man", {"--warnings", "-E", "UTF-8", "-l", m_root + "/usr/share/man/man1/" + page},
                                               options);
        QCOMPARE(rendered.exitCode, 0);
        // Any stderr output at all, not only a failing status, fails the page.
        QVERIFY2(rendered.err.isEmpty(), qPrintable(rendered.err));
    }

    // No error or warning; what lintian merely notes is shown. The programs carry no
    // compiler notes (.comment), as Debian's strip leaves them.
    void lintianReportsNoErrorOrWarning()
    {
        const QString lintian = QStandardPaths::findExecutable("lintian");
        if (lintian.isEmpty()) QSKIP("lintian is not installed here (make deps installs it): the package is not checked");
        // --fail-on error,warning turns those into a failing status, while --display-info and
        // --tag-display-limit 0 show every informational note in full.
        const ProgramRun check = runProgram(lintian, {"--fail-on", "error,warning", "--display-info",
                                                      "--tag-display-limit", "0", m_deb}, slow());
        // Notes are printed through qInfo so they reach the log without failing the test.
        if (!check.out.isEmpty()) qInfo().noquote() << "lintian:\n" + check.out;
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
        // This tag is checked by name as well, whatever severity lintian reports it with.
        QVERIFY2(!check.out.contains("binary-has-unneeded-section"), qPrintable(check.out));
    }

    // The window's Chinese standard buttons come from Qt's translations: recommended.
    void recommends()
    {
        const ProgramRun recommends = runProgram("dpkg-deb", {"--field", m_deb, "Recommends"});
        QCOMPARE(recommends.exitCode, 0);
        QVERIFY2(recommends.out.contains("qt6-translations-l10n"), qPrintable(recommends.out));
    }

    // The metainfo names this release; the desktop entry has one main category and starts
    // the window with its scratch files in the user's cache folder.
    void desktopFiles()
    {
        QFile metainfo(m_root + "/usr/share/metainfo/org.korvane.Korvane.metainfo.xml");
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        // Only the version is matched; the date attribute must follow, but its value is not
        // checked.
        QVERIFY(metainfo.readAll().contains("<release version=\"" KORVANE_VERSION "\" date=\""));
        QFile desktop(m_root + "/usr/share/applications/korvane.desktop");
        QVERIFY(desktop.open(QIODevice::ReadOnly));
        const QString entry = QString::fromUtf8(desktop.readAll());
        // The freedesktop main categories; other categories may appear in the entry beside them.
        static const QStringList mainCategories{"AudioVideo", "Audio", "Video", "Development", "Education", "Game",
                                                "Graphics", "Network", "Office", "Science", "Settings", "System",
                                                "Utility"};
        // The leading newline anchors the key at a line start, so a key that merely ends in
        // Categories is not taken; the capture runs to the line's end.
        const QRegularExpressionMatch categories = QRegularExpression("\nCategories=([^\n]*)").match(entry);
        QVERIFY(categories.hasMatch());
        QStringList main;
        // SkipEmptyParts drops the empty item after the customary trailing semicolon, e.g.
        // "Graphics;Viewer;" gives Graphics and Viewer.
        for (const QString& category : categories.captured(1).split(';', Qt::SkipEmptyParts))
            if (mainCategories.contains(category)) main << category;
        QCOMPARE(main, QStringList{"Graphics"});
        // The newlines on both sides require this to be the whole Exec line, with no further
        // arguments.
        QVERIFY2(entry.contains("\nExec=korvane --scratch-in-cache\n"), qPrintable(entry));
    }

    // Started as the desktop entry starts it, the window works in the user's cache folder;
    // its scratch files go there, not into the folder it was started in.
    void windowScratchFolderFromTheDesktopEntry()
    {
        QTemporaryDir home;
        QProcess window;
        QProcessEnvironment env = englishEnvironment();
        // All three XDG folders point into the temporary home, so the user's real cache and
        // settings are untouched.
        env.insert("XDG_CACHE_HOME", home.filePath("cache"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        // A platform the caller already set is kept; otherwise offscreen lets the window start
        // without a display.
        if (env.value("QT_QPA_PLATFORM").isEmpty()) env.insert("QT_QPA_PLATFORM", "offscreen");
        window.setProcessEnvironment(env);
        // Starting in the home folder makes the check meaningful: a window that stayed put would
        // show home, not home/cache/Korvane.
        window.setWorkingDirectory(home.path());
        window.start(m_root + "/usr/bin/korvane", {"--scratch-in-cache"});
        QVERIFY(window.waitForStarted());
        // On Linux /proc/<pid>/cwd is a symbolic link to the process's current folder.
        const QString cwd = QStringLiteral("/proc/%1/cwd").arg(window.processId());
        // The comparison is retried for up to 30 seconds, giving the window time to change folder
        // after it starts.
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(cwd).symLinkTarget(), home.filePath("cache/Korvane"), 30000);
        // The window has no way to quit on its own here, so it is killed once the folder is seen.
        window.kill();
        window.waitForFinished();
    }

    // Unpacked anywhere, the programs run and korvane-cli finds korvane-page in the
    // installation's libexec folder.
    void runsFromAScratchRoot()
    {
        const QString cli = m_root + "/usr/bin/korvane-cli";
        const ProgramRun version = runProgram(cli, {"--version"});
        QCOMPARE(version.exitCode, 0);
        // The exact text, newline included, rules out any extra output on stdout.
        QCOMPARE(version.out, QStringLiteral("korvane-cli " KORVANE_VERSION "\n"));
        const ProgramRun pageHelp = runProgram(cli, {"page", "--help"});
        QVERIFY2(pageHelp.exitCode == 0, qPrintable(pageHelp.err));
        QVERIFY(pageHelp.out.startsWith("Usage: korvane-cli page "));
        // Only the window's output is compared, not its status.
        const ProgramRun window = runProgram(m_root + "/usr/bin/korvane", {"--version"});
        QCOMPARE(window.out, QStringLiteral("korvane " KORVANE_VERSION "\n"));
    }

    // The completion as the package installs it, loaded by bash-completion on demand, in
    // an English and a Chinese locale: it never reads the program's translated help.
    void completion_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("line");   // the words typed, the last one being completed
        QTest::addColumn<QStringList>("expected");
        // Each case is a name, the typed line and the expected candidates; %1 becomes a temporary
        // folder holding sub/ and urls.txt.
        const QList<std::tuple<const char*, QString, QStringList>> cases{
            {"command", "korvane-cli s", {"save", "static"}},
            {"command, all", "korvane-cli ", {"--help", "--version", "-h", "-v", "collect", "page", "save", "static"}},
            {"program option", "korvane-cli --v", {"--version"}},
            {"market", "korvane-cli collect t", marketsStarting("t")},
            {"market after options", "korvane-cli collect --save-root /tmp -q z", marketsStarting("z")},
            {"market after a valued option", "korvane-cli collect --retries 3 j", marketsStarting("j")},
            {"no market for an address", "korvane-cli collect jd t", {}},
            {"collect option", "korvane-cli collect --no-", {"--no-desc", "--no-main"}},
            {"new collect options", "korvane-cli collect --li", {"--limit-rate"}},
            {"option every command has", "korvane-cli static --con", {"--config"}},
            {"page option", "korvane-cli page --p", {"--period"}},
            {"value of --parallel", "korvane-cli save --parallel ", {}},
            {"folder value", "korvane-cli collect --save-root=%1/s", {"%1/sub"}},
            {"file value", "korvane-cli collect -i %1/u", {"%1/urls.txt"}},
            {"save's file argument", "korvane-cli save --folder f %1/u", {"%1/urls.txt"}},
        };
        // Every case runs in both locales, giving 2 × 15 = 30 rows.
        for (const char* locale : {"C", "zh_CN.UTF-8"})
            for (const auto& [name, line, expected] : cases)
                QTest::addRow("%s, %s", locale, name) << locale << line << expected;
    }
    void completion()
    {
        QFETCH(QString, locale);
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
#ifndef KORVANE_NO_PACKAGING
        const QString library = "/usr/share/bash-completion/bash_completion";
        if (!QFile::exists(library)) QSKIP("bash-completion is not installed here (make deps installs it)");
        ProgramOptions options;
        // LC_ALL overrides every other locale variable for bash and the program alike.
        options.environment.insert("LC_ALL", locale);
        if (locale != "C") {
            initCompletionLocales();
            if (m_locales.startsWith("unavailable")) QSKIP(qPrintable("no Chinese locale: " + m_locales));
            if (m_locales != "system") options.environment.insert("LOCPATH", m_locales);
            // The locale holds: bash and the program speak Chinese in it.
            const ProgramRun help = runProgram(m_root + "/usr/bin/korvane-cli", {"--help"}, options);
            // The program's help being Chinese proves its translated help exists, so matching
            // completions show they do not come from it.
            QVERIFY2(help.out.startsWith(QString::fromUtf8("用法")), qPrintable(help.out));
            const ProgramRun bash = runProgram("bash", {"-c", "cd /nonexistent"}, options);
            // bash's own error for a missing folder, in Chinese, proves bash itself runs in the
            // locale.
            QVERIFY2(bash.err.contains(QString::fromUtf8("没有那个文件或目录")), qPrintable(bash.err));
        }
        // The installed file, found where bash-completion looks for it; the program on
        // the path is the unpacked one.
        options.environment.insert("XDG_DATA_DIRS", m_root + "/usr/share");
        // The unpacked programs come first on PATH, ahead of any installed copy.
        options.environment.insert("PATH", m_root + "/usr/bin:" + options.environment.value("PATH"));
        QTemporaryDir files;
        QDir().mkpath(files.filePath("sub"));
        QFile(files.filePath("urls.txt")).open(QIODevice::WriteOnly);
        // Splitting on single spaces keeps a trailing empty word, so "korvane-cli " completes an
        // empty last word.
        const QStringList words = QString(line).replace("%1", files.path()).split(' ');
        // The script loads the completion on demand, takes the function name from the -F part of
        // complete -p (exit 3 if none is bound), sets COMP_* as bash would with the cursor at the
        // line's end, calls the function with the command, current and previous word, and prints
        // COMPREPLY one per line.
        const QString script = QStringLiteral(
            "source %1; _completion_loader korvane-cli; "
            "binding=$(complete -p korvane-cli) || exit 3; function=${binding##*-F }; function=${function%% *}; "
            "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMP_LINE=\"$*\"; COMP_POINT=${#COMP_LINE}; "
            "$function korvane-cli \"${COMP_WORDS[-1]}\" \"${COMP_WORDS[-2]}\"; "
            "printf '%s\\n' \"${COMPREPLY[@]}\"")
                                   .arg(library);
        // "completion" becomes $0, so the typed words are $1 onwards, which "$@" and $# read.
        const ProgramRun r = runProgram("bash", QStringList{"-c", script, "completion"} + words, options);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // bash reports an out-of-range array index on stderr without failing the script, so stderr
        // is checked apart from the status.
        QVERIFY2(!r.err.contains("bad array subscript"), qPrintable(r.err));
        QStringList got = r.out.split('\n', Qt::SkipEmptyParts);
        got.sort();
        // Expected paths get the same temporary folder substituted before both sorted lists are
        // compared.
        expected.replaceInStrings("%1", files.path());
        expected.sort();
        QCOMPARE(got, expected);
#endif
    }
};

// No GUI application object is created; the window test runs the window as its own process.
QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
