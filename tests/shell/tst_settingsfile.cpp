/*
 * Checks how WindowSettings::load turns an INI file into settings: defaults for anything absent,
 * the values of each section, the mail and update TLS modes, the HTTP/2 stream ceiling, and one
 * warning for each unusable value or path. Most tests write their text through writeIni into a
 * single korvane.ini in the shared folder m_dir, so each run of writeIni replaces the previous
 * test's file. unusableSettingsWarn uses its own temporary folder instead, because it must put a
 * directory, a FIFO or a dangling link at the settings path. theSampleFileIsTheTables holds the
 * shipped sample INI to the text WindowSettings::sampleFile produces. environmentNamesTheFile
 * points SettingsFile::defaultPath at a file through KORVANE_CONFIG.
 */
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "H2TestServer.h"
#include "net/Transfer.h"
#include "marketplaces/MarketRules.h"
#include "shell/WindowSettings.h"
#include "text/CodePage.h"

// MailTls is a column type in mailTls_data, and QTest::addColumn and QFETCH only take types
// registered as metatypes.
Q_DECLARE_METATYPE(MailTls)

namespace {

// Turns warnings into their texts, so a QCOMPARE against an empty list prints any unexpected
// warning in full.
QStringList texts(const QList<SettingsWarning>& warnings)
{
    QStringList lines;
    for (const SettingsWarning& warning : warnings) lines << warning.text();
    return lines;
}

// Maps the gome rules' description link host through the marketplaces section, so the result is
// desc.gome.com.cn by default and the gome_desc_host value when the file sets one.
QString gomeDescHost(const WindowSettings& s) { return s.marketplaces.hostOf(marketRules("gome")->description.linkHost); }

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeIni(const QByteArray& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("korvane.ini"));
        QFile file(path);
        // Truncate matters because the same path is reused: a shorter text must not keep the tail
        // of a longer earlier one.
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        return path;
    }

private slots:
    void missingFileGivesDefaults()
    {
        // none.ini is never written, so load sees a missing file.
        const WindowSettings s = WindowSettings::load(m_dir.filePath(QStringLiteral("none.ini")));
        QVERIFY(s.addresses.announcement.isEmpty());
        QVERIFY(!s.addresses.home.isEmpty());
        QCOMPARE(s.system.codePage, 936);
        QVERIFY(s.marketplaces.hosts.isEmpty());   // each marketplace's own domain stands
        QCOMPARE(gomeDescHost(s), QString("desc.gome.com.cn"));
        QCOMPARE(s.mail.port, 25);
        QVERIFY(s.update.server.isEmpty());
        QCOMPARE(s.update.port, 2016);
        QCOMPARE(s.update.tls, UpdateTls::Required);
    }

    void readsEverySection()
    {
        const QString path = writeIni(
            "[addresses]\nannouncement=http://a.test/notice.html\nhome=http://h.test/\n"
            "[system]\ncode_page=1252\n"
            "[network]\nmin_rate=2048\nmax_transfer_s=90\nuser_agent=\"Mozilla/5.0 (X11; Linux x86_64) Firefox/128.0\"\n"
            "[marketplaces]\ntmall_domain=tmall.test\ngome_desc_host=d.gome.test\n"
            "[mail]\nhost=smtp.test\nport=587\nuser=me@test\npassword=\"a,b;c\"\ntls=none\nca_file=/etc/korvane/mail-ca.pem\n"
            "[update]\nserver=db.test\nport=1433\ndatabase=ver\nuser=u\npassword=p,q\ntls=try\n");
        const WindowSettings s = WindowSettings::load(path);
        QCOMPARE(s.addresses.announcement, QString("http://a.test/notice.html"));
        QCOMPARE(s.addresses.home, QString("http://h.test/"));
        // download is not in the file, so it keeps the default-constructed value: a section read
        // in part keeps the defaults of the keys it does not name.
        QCOMPARE(s.addresses.download, WindowSettings().addresses.download);
        QCOMPARE(s.system.codePage, 1252);
        // The quotes around the INI value are stripped; the value's spaces and parentheses stay.
        QCOMPARE(s.network.userAgent, QString("Mozilla/5.0 (X11; Linux x86_64) Firefox/128.0"));
        const NetworkLimits limits = s.network.limits();
        QCOMPARE(limits.minRate, 2048);
        QCOMPARE(limits.maxTransferSeconds, 90);
        // stall seconds are not in the file, so 30 comes from the defaults behind limits().
        QCOMPARE(limits.stallSeconds, 30);
        QCOMPARE(s.marketplaces.hosts.value("tmall_domain"), QString("tmall.test"));
        // Only keys present in the file land in hosts; taobao_domain is absent and stays absent.
        QVERIFY(!s.marketplaces.hosts.contains("taobao_domain"));
        QCOMPARE(gomeDescHost(s), QString("d.gome.test"));
        QCOMPARE(s.mail.host, QString("smtp.test"));
        QCOMPARE(s.mail.port, 587);
        // The quoted password keeps its comma and semicolon whole; the unquoted p,q of [update] is
        // also read whole.
        QCOMPARE(s.mail.password, QString("a,b;c"));
        QCOMPARE(s.mail.from, QString("me@test"));   // from and to default to the user
        QCOMPARE(s.mail.to, QString("me@test"));
        QCOMPARE(s.mail.tls, MailTls::None);
        QCOMPARE(s.mail.caFile, QString("/etc/korvane/mail-ca.pem"));
        QCOMPARE(s.update.server, QString("db.test"));
        QCOMPARE(s.update.port, 1433);
        QCOMPARE(s.update.database, QString("ver"));
        QCOMPARE(s.update.password, QString("p,q"));
        QCOMPARE(s.update.tls, UpdateTls::Try);
    }

    // The mail login goes over TLS unless the file says otherwise; the older flag maps
    // onto the mode, and the mode wins over it.
    void mailTls_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<MailTls>("tls");
        QTest::newRow("nothing said") << QByteArray("[mail]\nhost=smtp.test\n") << MailTls::Required;
        QTest::newRow("require_tls=true") << QByteArray("[mail]\nrequire_tls=true\n") << MailTls::Required;
        QTest::newRow("require_tls=false") << QByteArray("[mail]\nrequire_tls=false\n") << MailTls::Try;
        QTest::newRow("tls=try") << QByteArray("[mail]\ntls=try\n") << MailTls::Try;
        // "None" with a capital letter still gives MailTls::None, so the mode is matched without
        // regard to case.
        QTest::newRow("tls=None") << QByteArray("[mail]\ntls=None\n") << MailTls::None;
        // With require_tls=false written before tls=required, the tls mode decides.
        QTest::newRow("tls over require_tls") << QByteArray("[mail]\nrequire_tls=false\ntls=required\n")
                                              << MailTls::Required;
    }
    void mailTls()
    {
        QFETCH(QByteArray, text);
        QFETCH(MailTls, tls);
        const WindowSettings s = WindowSettings::load(writeIni(text));
        QCOMPARE(s.mail.tls, tls);
        // None of these spellings may produce a warning.
        QVERIFY(s.warnings.isEmpty());
    }

    // The sample file is what the sections' tables write: a key, a default or a comment
    // changed in a table shows here until the sample is written again.
    void theSampleFileIsTheTables()
    {
        // The sample is read from the source tree, while any generated copy goes beside the test
        // binary, so a failing run leaves the source file as it was.
        QFile sample(QStringLiteral(KORVANE_SOURCE_DIR "/korvane.sample.ini"));
        QVERIFY(sample.open(QIODevice::ReadOnly));
        const QString fromTables = WindowSettings::sampleFile();
        // Equal texts pass and nothing is written.
        if (QString::fromUtf8(sample.readAll()) == fromTables) return;
        QFile fresh(QCoreApplication::applicationDirPath() + QStringLiteral("/korvane.sample.ini"));
        QVERIFY(fresh.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fresh.write(fromTables.toUtf8());
        QFAIL(qPrintable(QStringLiteral("korvane.sample.ini is not what the settings tables write; theirs is %1")
                             .arg(fresh.fileName())));
    }

    void theSampleFileLoads()
    {
        // Loading the shipped sample must give the same values as the defaults for each field
        // checked here.
        const WindowSettings s = WindowSettings::load(QStringLiteral(KORVANE_SOURCE_DIR "/korvane.sample.ini"));
        const WindowSettings defaults;
        QCOMPARE(s.addresses.home, defaults.addresses.home);
        QCOMPARE(s.system.codePage, 936);
        QCOMPARE(gomeDescHost(s), gomeDescHost(defaults));
        QCOMPARE(s.mail.port, 25);
        QCOMPARE(s.update.port, 2016);
        QVERIFY(s.update.server.isEmpty());
    }

    // The HTTP/2 streams and an extra CA that is a PEM file of certificates, trusted by the
    // update check too.
    void readsTheNetworkTrust()
    {
        TestCa ca;
        // The test is skipped, not failed, when TestCa reports a reason it cannot make a CA.
        if (const QString why = TestCa::unavailableReason(); !why.isEmpty()) QSKIP(qPrintable(why));
        QVERIFY2(ca.create(), qPrintable(ca.error()));
        const WindowSettings s = WindowSettings::load(
            writeIni("[network]\nh2_streams=64\nca_file=" + ca.certificateFile().toUtf8() + "\n"));
        QCOMPARE(texts(s.warnings), QStringList());
        QCOMPARE(s.network.h2Streams, 64);
        QCOMPARE(s.network.caFile, ca.certificateFile());
        // Only [network] names ca_file, yet the update check's caFile gets the same path.
        QCOMPARE(s.update.caFile, ca.certificateFile());
        // Default settings name no extra CA file.
        QCOMPARE(WindowSettings().network.caFile, QString());
    }

    // HTTP/2 streams: 100 a connection unless the file asks fewer, never more.
    void streamsUpToTheCeiling()
    {
        QCOMPARE(WindowSettings().network.limits().h2Streams, 100);
        // A request of 500 is held to 100; the next line shows a request of 8 is kept.
        QCOMPARE(WindowSettings::load(writeIni("[network]\nh2_streams=500\n")).network.limits().h2Streams, 100);
        QCOMPARE(WindowSettings::load(writeIni("[network]\nh2_streams=8\n")).network.limits().h2Streams, 8);
    }

    void blankSenderIsTheUser()
    {
        // An empty from and a to of one space both count as blank, so both fall back to the user.
        const WindowSettings s = WindowSettings::load(writeIni("[mail]\nuser=me@test\nfrom=\nto= \n"));
        QCOMPARE(s.mail.from, QString("me@test"));
        QCOMPARE(s.mail.to, QString("me@test"));
    }

    void badNumbersKeepDefaults()
    {
        // port=abc is not an integer and port= is blank; both keep the defaults 25 and 2016.
        const WindowSettings s = WindowSettings::load(writeIni("[mail]\nport=abc\n[update]\nport=\n"));
        QCOMPARE(s.mail.port, 25);
        QCOMPARE(s.update.port, 2016);
    }

    // A path that is no regular readable file, or a value that does not parse: a warning
    // naming the file and the key, and the default; a FIFO is never opened.
    void unusableSettingsWarn_data()
    {
        QTest::addColumn<QString>("kind");          // "ini", "missing", "dir", "fifo", "dangling"
        QTest::addColumn<QByteArray>("text");       // the INI text for "ini"
        QTest::addColumn<QStringList>("warnings");  // a piece of each warning, in order
        QTest::newRow("no file: silent defaults") << "missing" << QByteArray() << QStringList{};
        const QStringList notAFile{QString::fromUtf8("不是可读的普通文件")};
        QTest::newRow("directory") << "dir" << QByteArray() << notAFile;
        QTest::newRow("fifo") << "fifo" << QByteArray() << notAFile;
        QTest::newRow("dangling link") << "dangling" << QByteArray() << notAFile;
        QTest::newRow("number") << "ini" << QByteArray("[mail]\nport=abc\n")
                                << QStringList{QString::fromUtf8("[mail] port 的值“abc”不是整数，已使用默认值 25")};
        // A blank number counts as unset: no warning, unlike the "abc" row above.
        QTest::newRow("blank number is unset") << "ini" << QByteArray("[update]\nport=\n") << QStringList{};
        QTest::newRow("flag") << "ini" << QByteArray("[mail]\nrequire_tls=maybe\n")
                              << QStringList{QString::fromUtf8("[mail] require_tls 的值“maybe”")};
        QTest::newRow("mail TLS mode") << "ini" << QByteArray("[mail]\ntls=sometimes\n")
                                       << QStringList{QString::fromUtf8("[mail] tls 的值“sometimes”不是 required、try 或 none，已使用默认值 required")};
        QTest::newRow("update TLS mode") << "ini" << QByteArray("[update]\ntls=off\n")
                                         << QStringList{QString::fromUtf8("[update] tls 的值“off”不是 required、try 或 none，已使用默认值 required")};
        QTest::newRow("code page the converter lacks") << "ini" << QByteArray("[system]\ncode_page=123456\n")
            << QStringList{QString::fromUtf8("[system] code_page 的值“123456”不是可用的代码页，已使用默认值 936")};
        // A line break would end the header and begin another.
        QTest::newRow("agent with a line break") << "ini" << QByteArray("[network]\nuser_agent=\"A\\r\\nX-Evil: 1\"\n")
                                                 << QStringList{QString::fromUtf8("[network] user_agent")};
        // Each bad value gets its own warning, in the order of the file.
        QTest::newRow("one warning a value") << "ini" << QByteArray("[mail]\nport=1x\n[update]\nport=2y\n")
                                             << QStringList{"[mail] port", "[update] port"};
        // An extra CA that cannot serve: the system's CAs alone ("{ini}" is this file, "{dir}" its folder).
        QTest::newRow("ca_file missing") << "ini" << QByteArray("[network]\nca_file=/nonexistent/korvane-ca.pem\n")
            << QStringList{QString::fromUtf8("[network] ca_file 的值“/nonexistent/korvane-ca.pem”不存在")};
        // {dir} is replaced by this test's temporary folder, both in the INI text and in the
        // expected warning.
        QTest::newRow("ca_file a folder") << "ini" << QByteArray("[network]\nca_file={dir}\n")
            << QStringList{QString::fromUtf8("ca_file 的值“{dir}”不是可读的普通文件")};
        // {ini} is the settings file itself: a readable regular file that holds no PEM
        // certificate.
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
        // The expected warnings get the same path substitutions as the INI text, so both sides
        // name identical paths.
        for (QString& warning : warnings) warning.replace("{ini}", path).replace("{dir}", dir.path());
        if (kind == "ini") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(text).replace("{ini}", path.toUtf8()).replace("{dir}", dir.path().toUtf8()));
        } else if (kind == "dir") {
            // mkpath makes a directory at the settings path itself.
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "fifo") {
            // Opening a FIFO for reading blocks until a writer appears, and none ever does, so the
            // test finishing shows load did not open it.
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "dangling") {
            // gone.ini is never created, so the link at the settings path points at nothing.
            QVERIFY(QFile::link(dir.filePath("gone.ini"), path));
        }

        const WindowSettings s = WindowSettings::load(path);
        // The counts are compared first so the index loop below stays in range; the "missing" row
        // expects zero warnings.
        QCOMPARE(s.warnings.size(), warnings.size());
        for (int i = 0; i < warnings.size(); ++i) {
            QVERIFY2(s.warnings[i].text().contains(warnings[i]), qPrintable(s.warnings[i].text()));
            // Every warning names the settings file in Chinese quotes as well as its own key.
            QVERIFY2(s.warnings[i].text().contains(QString::fromUtf8("设置文件“") + path + QString::fromUtf8("”")),
                     qPrintable(s.warnings[i].text()));
        }
        // Whatever was wrong, each value checked below must equal the default.
        const WindowSettings defaults;
        QCOMPARE(s.mail.port, defaults.mail.port);
        QCOMPARE(s.update.port, defaults.update.port);
        QCOMPARE(s.system.codePage, defaults.system.codePage);
        QCOMPARE(s.mail.tls, defaults.mail.tls);
        QCOMPARE(s.update.tls, defaults.update.tls);
        QCOMPARE(s.network.userAgent, defaults.network.userAgent);
        QCOMPARE(s.network.caFile, defaults.network.caFile);
    }

    void environmentNamesTheFile()
    {
        // writeIni returns the path it wrote, and KORVANE_CONFIG set to that path is what
        // defaultPath must return; user=x with to=y leaves from falling back to x while to stays
        // y.
        qputenv("KORVANE_CONFIG", writeIni("[system]\ncode_page=1252\n[mail]\nuser=x\nto=y\n").toLocal8Bit());
        QCOMPARE(SettingsFile::defaultPath(), m_dir.filePath(QStringLiteral("korvane.ini")));
        const WindowSettings s = WindowSettings::load(SettingsFile::defaultPath());
        QCOMPARE(s.system.codePage, 1252);
        QCOMPARE(s.mail.from, QString("x"));
        QCOMPARE(s.mail.to, QString("y"));
    }
};

// The settings code needs no GUI, so no widget application is built.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
