/*
 * Checks how BuildSettings::load turns an INI file into settings: the defaults when the file is
 * missing, every section read back, how the mail TLS mode is decided, and the warnings left for
 * unusable paths and values. Each test writes its own text through writeIni into one shared
 * temporary folder, then reads fields of the result. Where a value should be untouched, it is
 * compared with a default-constructed BuildSettings. The last test names the file through the
 * KORVANE_CONFIG environment variable and finds it with BuildSettings::filePath.
 */
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "H2TestServer.h"
#include "net/Transfer.h"
#include "run/BuildSettings.h"
#include "text/CodePage.h"

// Lets MailTls values sit in a data column.
Q_DECLARE_METATYPE(MailTls)

class TestBuildSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Each call overwrites the same korvane.ini in the shared folder, so a test sees only its own
    // text.
    QString writeIni(const QByteArray& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("korvane.ini"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        return path;
    }

private slots:
    void missingFileGivesDefaults()
    {
        // A file that does not exist gives the built-in defaults.
        const BuildSettings s = BuildSettings::load(m_dir.filePath(QStringLiteral("none.ini")));
        QVERIFY(s.announcementUrl.isEmpty());
        QVERIFY(!s.homeUrl.isEmpty());
        QCOMPARE(s.codePage, 936);
        QVERIFY(s.marketplaces.isEmpty());   // each marketplace's own domain stands
        QCOMPARE(s.gomeDescPrefix(), QString("http://desc.gome.com.cn/html"));
        QCOMPARE(s.smtpPort, 25);
        QVERIFY(s.dbServer.isEmpty());
        QCOMPARE(s.dbPort, 2016);
    }

    void readsEverySection()
    {
        // Quoted values lose their quotes and keep their commas and semicolons; the unquoted p,q
        // is also kept whole.
        const QString path = writeIni(
            "[addresses]\nannouncement=http://a.test/notice.html\nhome=http://h.test/\n"
            "[system]\ncode_page=1252\n"
            "[network]\nmin_rate=2048\nmax_transfer_s=90\nuser_agent=\"Mozilla/5.0 (X11; Linux x86_64) Firefox/128.0\"\n"
            "[marketplaces]\ntmall_domain=tmall.test\ngome_desc_host=d.gome.test\n"
            "[mail]\nhost=smtp.test\nport=587\nuser=me@test\npassword=\"a,b;c\"\ntls=none\nca_file=/etc/korvane/mail-ca.pem\n"
            "[update]\nserver=db.test\nport=1433\ndatabase=ver\nuser=u\npassword=p,q\n");
        const BuildSettings s = BuildSettings::load(path);
        QCOMPARE(s.announcementUrl, QString("http://a.test/notice.html"));
        QCOMPARE(s.homeUrl, QString("http://h.test/"));
        // Keys the file does not set, like the download address, keep their defaults.
        QCOMPARE(s.downloadUrl, BuildSettings().downloadUrl);
        QCOMPARE(s.codePage, 1252);
        QCOMPARE(s.networkUserAgent, QString("Mozilla/5.0 (X11; Linux x86_64) Firefox/128.0"));
        const NetworkLimits limits = s.networkLimits();
        QCOMPARE(limits.minRate, 2048);
        QCOMPARE(limits.maxTransferSeconds, 90);
        // No stall key is written, so this is the default of 30.
        QCOMPARE(limits.stallSeconds, 30);
        QCOMPARE(s.marketplaces.value("tmall_domain"), QString("tmall.test"));
        // Only keys the file names enter the marketplace map.
        QVERIFY(!s.marketplaces.contains("taobao_domain"));
        QCOMPARE(s.gomeDescPrefix(), QString("http://d.gome.test/html"));
        QCOMPARE(s.smtpHost, QString("smtp.test"));
        QCOMPARE(s.smtpPort, 587);
        QCOMPARE(s.smtpPassword, QString("a,b;c"));
        QCOMPARE(s.mailFrom, QString("me@test"));   // from and to default to the user
        QCOMPARE(s.mailTo, QString("me@test"));
        // tls=none turns TLS off entirely.
        QCOMPARE(s.smtpTls, MailTls::None);
        QCOMPARE(s.smtpCaFile, QString("/etc/korvane/mail-ca.pem"));
        QCOMPARE(s.dbServer, QString("db.test"));
        QCOMPARE(s.dbPort, 1433);
        QCOMPARE(s.dbName, QString("ver"));
        QCOMPARE(s.dbPassword, QString("p,q"));
    }

    // The mail login goes over TLS unless the file says otherwise; the older flag maps
    // onto the mode, and the mode wins over it.
    void mailTls_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<MailTls>("tls");
        // With no TLS key at all, the mode is Required.
        QTest::newRow("nothing said") << QByteArray("[mail]\nhost=smtp.test\n") << MailTls::Required;
        QTest::newRow("require_tls=true") << QByteArray("[mail]\nrequire_tls=true\n") << MailTls::Required;
        // The older flag set to false maps to Try, not None.
        QTest::newRow("require_tls=false") << QByteArray("[mail]\nrequire_tls=false\n") << MailTls::Try;
        QTest::newRow("tls=try") << QByteArray("[mail]\ntls=try\n") << MailTls::Try;
        // Mode names are matched without regard to case.
        QTest::newRow("tls=None") << QByteArray("[mail]\ntls=None\n") << MailTls::None;
        QTest::newRow("tls over require_tls") << QByteArray("[mail]\nrequire_tls=false\ntls=required\n")
                                              << MailTls::Required;
    }
    void mailTls()
    {
        QFETCH(QByteArray, text);
        QFETCH(MailTls, tls);
        const BuildSettings s = BuildSettings::load(writeIni(text));
        QCOMPARE(s.smtpTls, tls);
        // None of these accepted spellings leaves a warning.
        QVERIFY(s.warnings.isEmpty());
    }

    void theSampleFileLoads()
    {
        // The sample file in the source folder must load to the default values.
        const BuildSettings s = BuildSettings::load(QStringLiteral(KORVANE_SOURCE_DIR "/korvane.sample.ini"));
        const BuildSettings defaults;
        QCOMPARE(s.homeUrl, defaults.homeUrl);
        QCOMPARE(s.codePage, 936);
        QCOMPARE(s.gomeDescHost, defaults.gomeDescHost);
        QCOMPARE(s.smtpPort, 25);
        QCOMPARE(s.dbPort, 2016);
        QVERIFY(s.dbServer.isEmpty());
    }

    // The HTTP/2 streams and an extra CA that is a PEM file of certificates.
    void readsTheNetworkTrust()
    {
        TestCa ca;
        // Skips when no test CA can be made on this machine.
        if (const QString why = TestCa::unavailableReason(); !why.isEmpty()) QSKIP(qPrintable(why));
        QVERIFY2(ca.create(), qPrintable(ca.error()));
        const BuildSettings s = BuildSettings::load(
            writeIni("[network]\nh2_streams=64\nca_file=" + ca.certificateFile().toUtf8() + "\n"));
        QCOMPARE(s.warnings, QStringList());
        QCOMPARE(s.networkH2Streams, 64);
        QCOMPARE(s.networkCaFile, ca.certificateFile());
        // By default no extra CA file is set.
        QCOMPARE(BuildSettings().networkCaFile, QString());
    }

    void blankSenderIsTheUser()
    {
        // An empty from and a blank-only to both fall back to the user.
        const BuildSettings s = BuildSettings::load(writeIni("[mail]\nuser=me@test\nfrom=\nto= \n"));
        QCOMPARE(s.mailFrom, QString("me@test"));
        QCOMPARE(s.mailTo, QString("me@test"));
    }

    void badNumbersKeepDefaults()
    {
        // An unparsable port and an empty one both keep the defaults 25 and 2016.
        const BuildSettings s = BuildSettings::load(writeIni("[mail]\nport=abc\n[update]\nport=\n"));
        QCOMPARE(s.smtpPort, 25);
        QCOMPARE(s.dbPort, 2016);
    }

    // A path that is no regular readable file, or a value that does not parse: a warning
    // naming the file and the key, and the default; a FIFO is never opened.
    void unusableSettingsWarn_data()
    {
        QTest::addColumn<QString>("kind");          // "ini", "missing", "dir", "fifo", "dangling"
        QTest::addColumn<QByteArray>("text");       // the INI text for "ini"
        QTest::addColumn<QStringList>("warnings");  // a piece of each warning, in order
        // A missing file, unlike the other unusable paths, gives no warning.
        QTest::newRow("no file: silent defaults") << "missing" << QByteArray() << QStringList{};
        const QStringList notAFile{QString::fromUtf8("不是可读的普通文件")};
        QTest::newRow("directory") << "dir" << QByteArray() << notAFile;
        QTest::newRow("fifo") << "fifo" << QByteArray() << notAFile;
        QTest::newRow("dangling link") << "dangling" << QByteArray() << notAFile;
        QTest::newRow("number") << "ini" << QByteArray("[mail]\nport=abc\n")
                                << QStringList{QString::fromUtf8("[mail] port 的值“abc”不是整数，已使用默认值 25")};
        // An empty number counts as unset, with no warning.
        QTest::newRow("blank number is unset") << "ini" << QByteArray("[update]\nport=\n") << QStringList{};
        QTest::newRow("flag") << "ini" << QByteArray("[mail]\nrequire_tls=maybe\n")
                              << QStringList{QString::fromUtf8("[mail] require_tls 的值“maybe”")};
        QTest::newRow("mail TLS mode") << "ini" << QByteArray("[mail]\ntls=sometimes\n")
                                       << QStringList{QString::fromUtf8("[mail] tls 的值“sometimes”不是 required、try 或 none，已使用默认值 required")};
        // 123456 is a code page number the converter has no table for.
        QTest::newRow("code page the converter lacks") << "ini" << QByteArray("[system]\ncode_page=123456\n")
            << QStringList{QString::fromUtf8("[system] code_page 的值“123456”不是可用的代码页，已使用默认值 936")};
        // A line break would end the header and begin another.
        QTest::newRow("agent with a line break") << "ini" << QByteArray("[network]\nuser_agent=\"A\\r\\nX-Evil: 1\"\n")
                                                 << QStringList{QString::fromUtf8("[network] user_agent")};
        // Each bad value gives its own warning, in file order.
        QTest::newRow("one warning a value") << "ini" << QByteArray("[mail]\nport=1x\n[update]\nport=2y\n")
                                             << QStringList{"[mail] port", "[update] port"};
        // An extra CA that cannot serve: the system's CAs alone ("{ini}" is this file, "{dir}" its folder).
        QTest::newRow("ca_file missing") << "ini" << QByteArray("[network]\nca_file=/nonexistent/korvane-ca.pem\n")
            << QStringList{QString::fromUtf8("[network] ca_file 的值“/nonexistent/korvane-ca.pem”不存在")};
        QTest::newRow("ca_file a folder") << "ini" << QByteArray("[network]\nca_file={dir}\n")
            << QStringList{QString::fromUtf8("ca_file 的值“{dir}”不是可读的普通文件")};
        QTest::newRow("ca_file not PEM") << "ini" << QByteArray("[network]\nca_file={ini}\n")
            << QStringList{QString::fromUtf8("ca_file 的值“{ini}”不是 PEM 格式的证书文件")};
    }
    void unusableSettingsWarn()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, warnings);
        QTemporaryDir dir;
        const QString path = dir.filePath("korvane.ini");
        // Placeholders are replaced with this run's paths, both in the expected pieces and in the
        // INI text.
        for (QString& warning : warnings) warning.replace("{ini}", path).replace("{dir}", dir.path());
        if (kind == "ini") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(text).replace("{ini}", path.toUtf8()).replace("{dir}", dir.path().toUtf8()));
        } else if (kind == "dir") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "fifo") {
            // A named pipe with no writer; if load opened it, the test would hang.
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "dangling") {
            // A link to a file that was never made.
            QVERIFY(QFile::link(dir.filePath("gone.ini"), path));
        }

        const BuildSettings s = BuildSettings::load(path);
        // There must be exactly as many warnings as expected, each containing its piece and naming
        // the file between the Chinese quotes.
        QCOMPARE(s.warnings.size(), warnings.size());
        for (int i = 0; i < warnings.size(); ++i) {
            QVERIFY2(s.warnings[i].contains(warnings[i]), qPrintable(s.warnings[i]));
            QVERIFY2(s.warnings[i].contains(QString::fromUtf8("设置文件“") + path + QString::fromUtf8("”")),
                     qPrintable(s.warnings[i]));
        }
        // Whatever was refused, the affected settings keep their defaults.
        const BuildSettings defaults;
        QCOMPARE(s.smtpPort, defaults.smtpPort);
        QCOMPARE(s.dbPort, defaults.dbPort);
        QCOMPARE(s.codePage, defaults.codePage);
        QCOMPARE(s.smtpTls, defaults.smtpTls);
        QCOMPARE(s.networkUserAgent, defaults.networkUserAgent);
        QCOMPARE(s.networkCaFile, defaults.networkCaFile);
    }

    void environmentNamesTheFile()
    {
        // The variable names a freshly written file, and filePath must return that path.
        qputenv("KORVANE_CONFIG", writeIni("[system]\ncode_page=1252\n[mail]\nuser=x\nto=y\n").toLocal8Bit());
        QCOMPARE(BuildSettings::filePath(), m_dir.filePath(QStringLiteral("korvane.ini")));
        const BuildSettings s = BuildSettings::load(BuildSettings::filePath());
        QCOMPARE(s.codePage, 1252);
        QCOMPARE(s.mailFrom, QString("x"));
        // to is set, so it stands; from is left out and falls back to the user x.
        QCOMPARE(s.mailTo, QString("y"));
    }
};

QTEST_GUILESS_MAIN(TestBuildSettings)
#include "tst_buildsettings.moc"
