// The start-up update check against a loopback TDS endpoint, the login inside TLS.
#include <QtTest>

#include <openssl/ssl.h>

#include "H2TestServer.h"
#include "Ports.h"
#include "TdsResponder.h"
#include "update/UpdateCheck.h"
#include "update/UpdateQuery.h"

namespace {

// Marks a cell that row() turns into std::nullopt, so the responder sends that column as NULL
// instead of text; the NULL softbanben and NULL softcont rows use it.
const QString kNull = QStringLiteral("<NULL>");
// Passed to runUpdateCheck as the download address; the expected "open:" events carry it
// unchanged, so a newer version must open exactly this URL.
const QString kDownload = QStringLiteral("http://127.0.0.1:9/download/");
// Checked twice: againstTheDatabase compares it with what the server received, and
// connectionFailuresShowTheClientsText makes sure no error text contains it.
const QString kPassword = QStringLiteral("Upd@te-Pw 7");

// The certificates a server may present.
enum class Certificate { None, Trusted, OtherName, Untrusted };


// What the check did, in order: "box:<title>|<text>", "open:<url>", "error:<text>".
struct Recorder {
    // The hooks append here in call order, so comparing the whole list checks both which hooks ran
    // and in what sequence.
    QStringList events;
    // Each hook captures this, so the Recorder must outlive the runUpdateCheck call given these
    // hooks; every test keeps it as a local that lives through that call.
    UpdateCheckHooks hooks()
    {
        UpdateCheckHooks h;
        h.showNewVersion = [this](const QString& title, const QString& text) {
            events << QStringLiteral("box:") + title + QLatin1Char('|') + text;
        };
        h.openUrl = [this](const QString& url) { events << QStringLiteral("open:") + url; };
        h.showError = [this](const QString& text) { events << QStringLiteral("error:") + text; };
        return h;
    }
};

// Converts one row of test strings into responder cells: kNull becomes std::nullopt, and anything
// else, including an empty string, stays text. For example {"A", kNull} gives {"A", nullopt}.
TdsResponder::Row row(const QStringList& values)
{
    TdsResponder::Row out;
    for (const QString& v : values)
        out << (v == kNull ? std::nullopt : std::optional<QString>(v));
    return out;
}

} // namespace

// Registered so QTest::addColumn and QFETCH can carry UpdateTls and Certificate values in the data
// tables.
Q_DECLARE_METATYPE(UpdateTls)
Q_DECLARE_METATYPE(Certificate)

class TestUpdateCheck : public QObject {
    Q_OBJECT

    TestCa m_ca;         // trusted: [network] ca_file names it
    // Issues the Untrusted certificate, which carries the same names as the Trusted one, so that
    // case differs only in who signed it.
    TestCa m_stranger;   // trusted by nobody
    // Holds one subfolder per issued certificate, named by folderOf, each with cert.pem and
    // key.pem; QTemporaryDir removes it with the test object.
    QTemporaryDir m_certificates;

    // Maps a certificate to its folder by the enum's integer value, e.g. Certificate::Trusted (1)
    // gives "<tmp>/1"; Certificate::None (0) never gets a folder created.
    QString folderOf(Certificate certificate) const
    {
        return m_certificates.filePath(QString::number(int(certificate)));
    }

    // A server presenting `certificate`, TLS of that version.
    TdsResponder::Options serving(Certificate certificate, int tlsVersion = TLS1_2_VERSION,
                                  TdsResponder::Options options = {})
    {
        // With Certificate::None the responder gets no certificate or key, which
        // loginOnlyInsideCheckedTls treats as a server offering no encryption; tlsVersion is set
        // only when there is a certificate.
        if (certificate != Certificate::None) {
            options.certificateFile = folderOf(certificate) + QStringLiteral("/cert.pem");
            options.keyFile = folderOf(certificate) + QStringLiteral("/key.pem");
            options.tlsVersion = tlsVersion;
        }
        return options;
    }

    // Points the check at the loopback responder; caFile names the test CA so the Trusted
    // certificate verifies by default, and loginOnlyInsideCheckedTls clears it to leave only the
    // system's CAs.
    UpdateDatabase databaseAt(int port) const
    {
        UpdateDatabase db;
        db.server = QStringLiteral("127.0.0.1");
        db.port = port;
        db.database = QStringLiteral("softdb");
        db.user = QStringLiteral("checker");
        db.password = kPassword;
        db.caFile = m_ca.certificateFile();
        return db;
    }

private slots:
    void initTestCase()
    {
        // Skips the whole class with the helper's reason when certificates cannot be made here,
        // before any CA is created.
        if (const QString why = TestCa::unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY2(m_ca.create() && m_stranger.create(), qPrintable(m_ca.error() + m_stranger.error()));
        // Trusted and Untrusted both name the loopback address and localhost and differ only in
        // issuer; OtherName is signed by the trusted CA but names another host, so only the name
        // check can reject it.
        const struct {
            Certificate certificate;
            TestCa* issuer;
            QString names;
        } issued[] = {{Certificate::Trusted, &m_ca, QStringLiteral("IP:127.0.0.1,DNS:localhost")},
                      {Certificate::OtherName, &m_ca, QStringLiteral("DNS:updates.example.com")},
                      {Certificate::Untrusted, &m_stranger, QStringLiteral("IP:127.0.0.1,DNS:localhost")}};
        for (const auto& each : issued) {
            // The folder is created before the issuer writes into it; a failure stops initTestCase
            // with the issuer's error text.
            QVERIFY(QDir().mkpath(folderOf(each.certificate)));
            QVERIFY2(each.issuer->issueServerCertificate(folderOf(each.certificate), each.names),
                     qPrintable(each.issuer->error()));
        }
    }

    void againstTheDatabase_data()
    {
        // Each inner list holds the four column values in this order; kNull in any place becomes a
        // NULL cell through row().
        QTest::addColumn<QList<QStringList>>("rows");   // softname, softbanben, softnum, softcont
        QTest::addColumn<bool>("versionIsInt");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QStringList>("events");

        const QString box = QStringLiteral("box:检测到新版本！|检测到Korvane新版本:");
        const QString open = QStringLiteral("open:") + kDownload;
        const QStringList korvane6006{"Korvane", "6006", "V6.0.0.6", "修复了若干问题"};

        // Together these rows place the running version at 6005: 6005 and 5999 return true with no
        // events, while 6006 shows the box, opens the download and returns false.
        QTest::newRow("same version") << QList<QStringList>{{"Korvane", "6005", "V6.0.0.5", "x"}} << false
                                      << true << QStringList();
        QTest::newRow("older version") << QList<QStringList>{{"Korvane", "5999", "V5.9.9.9", "x"}} << false
                                       << true << QStringList();
        QTest::newRow("newer version") << QList<QStringList>{korvane6006} << false << false
                                       << QStringList{box + "V6.0.0.6即将前往下载！修复了若干问题", open};
        // An empty and a NULL softcont give the same text, ending right after the closing words.
        QTest::newRow("newer, empty softcont") << QList<QStringList>{{"Korvane", "6006", "V6.0.0.6", ""}}
                                               << false << false
                                               << QStringList{box + "V6.0.0.6即将前往下载！", open};
        QTest::newRow("newer, NULL softcont") << QList<QStringList>{{"Korvane", "6006", "V6.0.0.6", kNull}}
                                              << false << false
                                              << QStringList{box + "V6.0.0.6即将前往下载！", open};
        // versionIsInt sends softbanben as an integer column, with the same outcome as text. In
        // the "same" row softnum is just "V", as it appears in no event when the version is not
        // newer.
        QTest::newRow("stored as a number, newer") << QList<QStringList>{korvane6006} << true << false
                                                   << QStringList{box + "V6.0.0.6即将前往下载！修复了若干问题", open};
        QTest::newRow("stored as a number, same") << QList<QStringList>{{"Korvane", "6005", "V", "x"}} << true
                                                  << true << QStringList();
        // Only the first row is compared: a newer second row is ignored, and an older second row
        // does not hide a newer first one.
        QTest::newRow("two rows, first is current")
            << QList<QStringList>{{"Korvane", "6005", "V6.0.0.5", "a"}, korvane6006} << false << true
            << QStringList();
        QTest::newRow("two rows, first is newer")
            << QList<QStringList>{{"Korvane", "7001", "V7.0.0.1", "新"}, {"Korvane", "5000", "V5", "旧"}} << false
            << false << QStringList{box + "V7.0.0.1即将前往下载！新", open};
        // A softbanben that is not a whole number is reported as an error quoting the value, and
        // the check still returns true.
        QTest::newRow("not a whole number") << QList<QStringList>{{"Korvane", "6.0.0.6", "V6.0.0.6", "x"}}
                                            << false << true
                                            << QStringList{"error:“6.0.0.6”不是有效的整数"};
        // A NULL version and a missing row both end in the error for an empty value, so an absent
        // cell is read as empty text.
        QTest::newRow("NULL version") << QList<QStringList>{{"Korvane", kNull, "V", "x"}} << false << true
                                      << QStringList{"error:“”不是有效的整数"};
        QTest::newRow("no row for the product") << QList<QStringList>{} << false << true
                                                << QStringList{"error:“”不是有效的整数"};
    }

    void againstTheDatabase()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(bool, versionIsInt);
        QFETCH(bool, goesOn);
        QFETCH(QStringList, events);

        TdsResponder::Options options;
        // Index 1 is softbanben in the responder's default columns, matching the order given in
        // againstTheDatabase_data.
        options.columns[1].isInt = versionIsInt;
        for (const QStringList& values : rows)
            options.rows << row(values);
        TdsResponder server(serving(Certificate::Trusted, TLS1_2_VERSION, options));
        Recorder recorder;

        QCOMPARE(runUpdateCheck(databaseAt(server.port()), kDownload, recorder.hooks()), goesOn);
        QCOMPARE(recorder.events, events);
        // filter keeps only statements naming banben, so whatever else the client sends is
        // ignored; exactly one such query must run, with the product name quoted as a literal.
        QCOMPARE(server.queries().filter(QStringLiteral("banben")),
                 QStringList{QStringLiteral("SELECT * FROM banben WHERE softname = 'Korvane'")});
        QCOMPARE(server.user(), QStringLiteral("checker"));
        QCOMPARE(server.password(), kPassword);
        QCOMPARE(server.database(), QStringLiteral("softdb"));
    }

    // The responder offers only two columns, so the row lacks softnum and softcont; the check
    // reports one error that names softnum and still returns true.
    void missingColumnIsAnError()
    {
        TdsResponder::Options options;
        options.columns = {{QStringLiteral("softname")}, {QStringLiteral("softbanben")}};
        options.rows << row({"Korvane", "6006"});
        TdsResponder server(serving(Certificate::Trusted, TLS1_2_VERSION, options));
        Recorder recorder;
        QVERIFY(runUpdateCheck(databaseAt(server.port()), kDownload, recorder.hooks()));
        QCOMPARE(recorder.events.size(), 1);
        QVERIFY2(recorder.events.first().startsWith(QLatin1String("error:")), qPrintable(recorder.events.first()));
        QVERIFY2(recorder.events.first().contains(QLatin1String("softnum")), qPrintable(recorder.events.first()));
    }

    void connectionFailuresShowTheClientsText_data()
    {
        QTest::addColumn<bool>("refuseLogin");
        QTest::addColumn<QString>("expected");
        // For the unreachable row the responder still runs, but the check is sent to closedPort();
        // only the refused row reaches its loginError.
        QTest::newRow("unreachable server") << false << "Unable to connect";
        QTest::newRow("credentials refused") << true << "Login failed for user";
    }

    void connectionFailuresShowTheClientsText()
    {
        QFETCH(bool, refuseLogin);
        QFETCH(QString, expected);
        TdsResponder::Options options;
        options.loginError = QStringLiteral("Login failed for user 'checker'.");
        TdsResponder server(serving(Certificate::Trusted, TLS1_2_VERSION, options));
        Recorder recorder;

        const bool goesOn = runUpdateCheck(databaseAt(refuseLogin ? server.port() : closedPort()), kDownload,
                                           recorder.hooks());

        QVERIFY(goesOn);
        // Exactly one error event, carrying the client's own words rather than the connection's
        // values.
        QCOMPARE(recorder.events.size(), 1);
        const QString event = recorder.events.first();
        QVERIFY2(event.startsWith(QLatin1String("error:")) && event.contains(expected), qPrintable(event));
        // The connection's values are never shown.
        for (const QString& secret : {kPassword, QStringLiteral("127.0.0.1"), QStringLiteral("checker")})
            QVERIFY2(!event.contains(secret), qPrintable(event));
    }

    // The login goes only inside TLS whose certificate leads to a trusted CA and names the
    // server, unless the settings relax it; a server that fails that gets no login at all.
    void loginOnlyInsideCheckedTls_data()
    {
        QTest::addColumn<Certificate>("certificate");
        QTest::addColumn<int>("tlsVersion");
        QTest::addColumn<UpdateTls>("tls");
        QTest::addColumn<bool>("extraCa");       // [network] ca_file names the test's CA
        QTest::addColumn<QString>("outcome");    // the TLS version of the login, "clear" or the error's words
        using C = Certificate;
        using T = UpdateTls;
        // Rows that expect no login give words the single error event must contain; these four
        // fail on missing encryption, an unknown issuer, no extra CA or a wrong name.
        QTest::newRow("no encryption offered") << C::None << TLS1_2_VERSION << T::Required << true << "加密连接";
        QTest::newRow("untrusted certificate") << C::Untrusted << TLS1_2_VERSION << T::Required << true << "加密连接";
        QTest::newRow("the system's CAs alone") << C::Trusted << TLS1_2_VERSION << T::Required << false << "加密连接";
        QTest::newRow("trusted, for another name") << C::OtherName << TLS1_2_VERSION << T::Required << true << "加密连接";
        QTest::newRow("trusted, TLS 1.2") << C::Trusted << TLS1_2_VERSION << T::Required << true << "TLSv1.2";
        // Debian 12's client pushes its last handshake message but never sends it before the
        // login, so a server that speaks TLS 1.3 inside the pre-login waits for it in vain.
        QTest::newRow("TLS 1.3 cannot finish") << C::Trusted << TLS1_3_VERSION << T::Required << true << "timed out";
        // With Try a server offering no encryption gets the login in the clear, yet an untrusted
        // certificate is still refused; with None an untrusted certificate is accepted and the
        // login goes inside TLS.
        QTest::newRow("try: no encryption offered") << C::None << TLS1_2_VERSION << T::Try << true << "clear";
        QTest::newRow("try: untrusted certificate") << C::Untrusted << TLS1_2_VERSION << T::Try << true << "加密连接";
        QTest::newRow("none: untrusted certificate") << C::Untrusted << TLS1_2_VERSION << T::None << true << "TLS";
    }
    void loginOnlyInsideCheckedTls()
    {
        QFETCH(Certificate, certificate);
        QFETCH(int, tlsVersion);
        QFETCH(UpdateTls, tls);
        QFETCH(bool, extraCa);
        QFETCH(QString, outcome);
        TdsResponder::Options options;
        options.rows << row({"Korvane", "6005", "V6.0.0.5", ""});
        TdsResponder server(serving(certificate, tlsVersion, options));
        UpdateDatabase db = databaseAt(server.port());
        db.tls = tls;
        // Two seconds bounds the TLS 1.3 row, whose error must then contain "timed out".
        db.loginTimeoutSeconds = 2;   // for the server that waits in vain
        if (!extraCa)
            db.caFile.clear();
        Recorder recorder;

        QVERIFY(runUpdateCheck(db, kDownload, recorder.hooks()));

        // A login is expected for "clear" and for any outcome starting with "TLS", such as
        // "TLSv1.2" or the bare "TLS" of the None row; every other outcome means the server must
        // see no login.
        const bool loggedIn = outcome == QLatin1String("clear") || outcome.startsWith(QLatin1String("TLS"));
        QCOMPARE(server.logins(), loggedIn ? 1 : 0);
        if (loggedIn) {
            QCOMPARE(recorder.events, QStringList());
            // For "clear" the prefix is an empty QString, which every version string starts with,
            // including an empty one, so only the TLS rows constrain the version.
            QVERIFY2(server.tlsVersion().startsWith(outcome == QLatin1String("clear") ? QString() : outcome),
                     qPrintable(server.tlsVersion()));
        } else {
            QCOMPARE(recorder.events.size(), 1);
            QVERIFY2(recorder.events.first().contains(outcome), qPrintable(recorder.events.first()));
            // The error text must not reveal the server's address.
            QVERIFY2(!recorder.events.first().contains(QLatin1String("127.0.0.1")), qPrintable(recorder.events.first()));
        }
    }

    void skippedWithoutADatabase()
    {
        // A responder with default options only supplies a valid port; clearing db.server then
        // means no database is configured.
        TdsResponder server({});
        UpdateDatabase db = databaseAt(server.port());
        db.server.clear();
        Recorder recorder;
        // With no server the check returns true at once: no hook fires and the responder receives
        // no query.
        QVERIFY(runUpdateCheck(db, kDownload, recorder.hooks()));
        QVERIFY(recorder.events.isEmpty());
        QVERIFY(server.queries().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
