// The Debian package: built once with CPack from the build tree, its files listed,
// checked by lintian, unpacked into a scratch root and run from there; and the bash
// completion it carries, against the built korvane-cli.
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "KorvaneVersion.h"
#include "MarketRules.h"
#include "ProgramRun.h"

namespace {

// The package tools and lintian take minutes.
ProgramOptions slow()
{
    ProgramOptions options;
    options.timeoutMs = 240000;
    return options;
}

// The marketplaces whose names begin with `start`, sorted.
QStringList marketsStarting(const QString& start)
{
    QStringList keys;
    for (const MarketRules& rules : allMarketRules())
        if (rules.key.startsWith(start)) keys << rules.key;
    keys.sort();
    return keys;
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_deb;
    QString m_root;

private slots:
    void initTestCase()
    {
#ifdef KORVANE_NO_PACKAGING
        QSKIP("the build has no packaging files: help2man or rsvg-convert is missing (make deps installs them)");
#else
        QVERIFY(m_dir.isValid());
        const ProgramRun cpack = runProgram(QStringLiteral(KORVANE_CPACK),
                                            {"-G", "DEB", "--config", KORVANE_BUILD_DIR "/CPackConfig.cmake", "-B", m_dir.path()},
                                            slow());
        QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.out + cpack.err));
        const QStringList debs = QDir(m_dir.path()).entryList({"*.deb"}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        QVERIFY2(debs.first().startsWith("korvane_" KORVANE_VERSION "_"), qPrintable(debs.first()));
        m_deb = m_dir.filePath(debs.first());
        m_root = m_dir.filePath("root");
        const ProgramRun unpack = runProgram("dpkg", {"-x", m_deb, m_root});
        QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.err));
#endif
    }

    void fileList()
    {
        const ProgramRun list = runProgram("dpkg-deb", {"--contents", m_deb});
        QCOMPARE(list.exitCode, 0);
        QStringList files;
        for (const QString& line : list.out.split('\n', Qt::SkipEmptyParts)) {
            const QString path = line.section(' ', -1);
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
        };
        for (const char* size : {"16", "22", "24", "32", "48", "64", "128", "256"})
            expected << QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/korvane.png").arg(size);
        files.sort();
        expected.sort();
        QCOMPARE(files, expected);
    }

    // The dependencies come from the libraries the programs link, the browser's helper
    // process included.
    void dependencies()
    {
        const ProgramRun depends = runProgram("dpkg-deb", {"--field", m_deb, "Depends"});
        QCOMPARE(depends.exitCode, 0);
        for (const char* package : {"libqt6core6", "libqt6webenginecore6 ", "libcurl4", "libsybdb5", "libc6",
                                    "libqt6webenginecore6-bin"})
            QVERIFY2(depends.out.contains(package), qPrintable(package + (" missing in " + depends.out)));
    }

    void manualPages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("korvane") << "korvane.1.gz" << QStringList{".TH KORVANE \"1\"", KORVANE_VERSION, "\\-\\-version"};
        // Every command with its options, taken from the programs' help, in English
        // whatever the locale of the build.
        QTest::newRow("korvane-cli") << "korvane-cli.1.gz"
                                     << QStringList{".TH KORVANE-CLI \"1\"", KORVANE_VERSION, ".SS collect",
                                                    "Usage: korvane\\-cli collect [OPTIONS]",
                                                    "\\-\\-save\\-root DIR", ".SS save", "\\-\\-folder NAME",
                                                    ".SS static", "\\-\\-formats LIST", ".SS page",
                                                    "\\-\\-threshold KB"};
    }
    void manualPages()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, texts);
        const ProgramRun text = runProgram("gzip", {"-dc", m_root + "/usr/share/man/man1/" + page});
        QCOMPARE(text.exitCode, 0);
        for (const QString& expected : texts) QVERIFY2(text.out.contains(expected), qPrintable(expected));
    }

    void lintianReportsNoError()
    {
        const QString lintian = QStandardPaths::findExecutable("lintian");
        if (lintian.isEmpty()) QSKIP("lintian is not installed here (make deps installs it): the package is not checked");
        const ProgramRun check = runProgram(lintian, {"--fail-on", "error", "--tag-display-limit", "0", m_deb}, slow());
        if (!check.out.isEmpty()) qInfo().noquote() << "lintian:\n" + check.out;
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
    }

    // Unpacked anywhere, the programs run and korvane-cli finds korvane-page in the
    // installation's libexec folder.
    void runsFromAScratchRoot()
    {
        const QString cli = m_root + "/usr/bin/korvane-cli";
        const ProgramRun version = runProgram(cli, {"--version"});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QStringLiteral("korvane-cli " KORVANE_VERSION "\n"));
        const ProgramRun pageHelp = runProgram(cli, {"page", "--help"});
        QVERIFY2(pageHelp.exitCode == 0, qPrintable(pageHelp.err));
        QVERIFY(pageHelp.out.startsWith("Usage: korvane-cli page "));
        const ProgramRun window = runProgram(m_root + "/usr/bin/korvane", {"--version"});
        QCOMPARE(window.out, QStringLiteral("korvane " KORVANE_VERSION "\n"));
    }

    void completion_data()
    {
        QTest::addColumn<QString>("line");   // the words typed, the last one being completed
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("command") << "korvane-cli s" << QStringList{"save", "static"};
        QTest::newRow("program option") << "korvane-cli --v" << QStringList{"--version"};
        QTest::newRow("market") << "korvane-cli collect t" << marketsStarting("t");
        QTest::newRow("market after options") << "korvane-cli collect --save-root /tmp -q z" << marketsStarting("z");
        QTest::newRow("no market for an address") << "korvane-cli collect jd t" << QStringList{};
        QTest::newRow("collect option") << "korvane-cli collect --no-" << QStringList{"--no-desc", "--no-main"};
        QTest::newRow("page option") << "korvane-cli page --p" << QStringList{"--period"};
        QTest::newRow("value of --parallel") << "korvane-cli save --parallel " << QStringList{};
    }
    void completion()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, expected);
#ifndef KORVANE_NO_PACKAGING
        const QString library = "/usr/share/bash-completion/bash_completion";
        if (!QFile::exists(library)) QSKIP("bash-completion is not installed here (make deps installs it)");
        QStringList words = line.split(' ');
        words.first() = QStringLiteral(KORVANE_BIN_DIR "/korvane-cli");
        const QString script = QStringLiteral(
            "source %1; source %2; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMP_LINE=\"$*\"; "
            "COMP_POINT=${#COMP_LINE}; _korvane_cli \"$1\" \"${COMP_WORDS[-1]}\" \"${COMP_WORDS[-2]}\"; "
            "printf '%s\\n' \"${COMPREPLY[@]}\"")
                                   .arg(library, KORVANE_COMPLETION);
        const ProgramRun r = runProgram("bash", QStringList{"-c", script, "completion"} + words);
        QCOMPARE(r.exitCode, 0);
        QStringList got = r.out.split('\n', Qt::SkipEmptyParts);
        got.sort();
        QCOMPARE(got, expected);
#endif
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
