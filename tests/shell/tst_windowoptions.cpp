// The window's command line: --config FILE as korvane-cli takes it, Qt's options and the
// browser engine's left to them, anything else named and refused before a window opens.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "ProgramRun.h"
#include "shell/WindowOptions.h"

// Options are checked in-process through windowOptions, and twice more by starting the built
// korvane binary with a prepared environment.
class tst_windowoptions : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // initTestCase writes this file with a retries value that is not a number. configFileRead
    // expects a warning naming it.
    QString settingsFile() const { return m_dir.filePath("korvane.ini"); }

    // The window started as a user would, in the test's own folders.
    QProcessEnvironment environment() const
    {
        // The three XDG folders point inside the temp dir, and KORVANE_CONFIG names absent.ini,
        // which is never created. A started window therefore reads no settings but what --config
        // gives it.
        QProcessEnvironment env = englishEnvironment();
        for (const char* home : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            env.insert(home, m_dir.filePath(home));
        env.insert("KORVANE_CONFIG", m_dir.filePath("absent.ini"));
        // A platform the caller already set is kept; otherwise the window runs offscreen.
        if (env.value("QT_QPA_PLATFORM").isEmpty()) env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

private slots:
    void initTestCase()
    {
        QFile ini(settingsFile());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[network]\nretries=many\n");
    }

    // Each row holds the arguments after the program name, the expected config path, the
    // scratch-in-cache flag, and the expected error. An empty error means the arguments are
    // accepted.
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("inCache");
        QTest::addColumn<QString>("error");
        const QString file = settingsFile();
        QTest::newRow("none") << QStringList{} << QString() << false << "";
        QTest::newRow("--config FILE") << QStringList{"--config", file} << file << false << "";
        QTest::newRow("--config=FILE, scratch in cache") << QStringList{"--config=" + file, "--scratch-in-cache"}
                                                         << file << true << "";
        // Everything after --webEngineArgs is passed over rather than refused. No config is set,
        // and --scratch-in-cache before it still counts.
        QTest::newRow("the browser engine's after --webEngineArgs")
            << QStringList{"--scratch-in-cache", "--webEngineArgs", "--remote-debugging-port=0"} << QString() << true << "";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << QString() << false << "unknown option '--bogus'";
        QTest::newRow("an argument") << QStringList{"shop.html"} << QString() << false
                                     << "unexpected argument 'shop.html'";
        QTest::newRow("--config without its file") << QStringList{"--config"} << QString() << false
                                                   << "missing value after '--config'";
        QTest::newRow("--config, no such file") << QStringList{"--config", m_dir.filePath("none.ini")} << QString()
                                                << false << "no settings file " + m_dir.filePath("none.ini");
        QTest::newRow("--config, a folder") << QStringList{"--config", m_dir.path()} << QString() << false
                                            << m_dir.path() + " is a folder, not a settings file";
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, config);
        QFETCH(bool, inCache);
        QFETCH(QString, error);
        // "korvane" stands in the program-name slot, so windowOptions sees the same list shape as
        // a real command line.
        const WindowOptions options = windowOptions(QStringList{"korvane"} + args);
        QCOMPARE(options.error, error);
        // When an error is expected, config and scratchInCache are not compared.
        if (!error.isEmpty()) return;
        QCOMPARE(options.config, config);
        QCOMPARE(options.scratchInCache, inCache);
    }

    // The program refuses what it does not know, with status 2, and no window.
    void unknownOptionRefused()
    {
        ProgramOptions options;
        options.environment = environment();
        const ProgramRun run = runProgram(QStringLiteral(KORVANE_BIN_DIR "/korvane"), {"--bogus"}, options);
        QCOMPARE(run.exitCode, 2);
        // endsWith is used so that any earlier output on stderr does not fail the check. The
        // refusal and the help hint must be the last two lines.
        QVERIFY2(run.err.endsWith("korvane: unknown option '--bogus'\nTry 'korvane --help' for more information.\n"),
                 qPrintable(run.err));
    }

    // --config FILE is the settings the window reads: a value there that does not parse
    // is warned about, naming that file.
    void configFileRead()
    {
        QProcess window;
        window.setProcessEnvironment(environment());
        window.setWorkingDirectory(m_dir.path());
        // Qt's own -platform option goes alongside --config, and the window must accept both
        // together.
        window.start(QStringLiteral(KORVANE_BIN_DIR "/korvane"), {"-platform", "offscreen", "--config", settingsFile()});
        QVERIFY(window.waitForStarted());
        QByteArray err;
        // Each poll appends to err, because readAllStandardError drains what it returns. The
        // window gets up to 30 s to name the settings file.
        QTRY_VERIFY_WITH_TIMEOUT((err += window.readAllStandardError()).contains(settingsFile().toUtf8()), 30000);
        QVERIFY2(err.contains("retries"), err.constData());
        // The bad value only draws a warning: the window keeps running until it is killed.
        QCOMPARE(window.state(), QProcess::Running);
        window.kill();
        window.waitForFinished();
    }
};

// The test process itself needs no GUI application; only the started korvane processes open
// windows.
QTEST_GUILESS_MAIN(tst_windowoptions)
#include "tst_windowoptions.moc"
