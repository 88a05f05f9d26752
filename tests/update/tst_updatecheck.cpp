// The start-up update check against a loopback TDS endpoint.
#include <QtTest>

#include "Ports.h"
#include "TdsResponder.h"
#include "update/UpdateCheck.h"
#include "update/UpdateQuery.h"

namespace {

const QString kNull = QStringLiteral("<NULL>");
const QString kDownload = QStringLiteral("http://127.0.0.1:9/download/");
const QString kPassword = QStringLiteral("Upd@te-Pw 7");

UpdateDatabase databaseAt(int port)
{
    UpdateDatabase db;
    db.server = QStringLiteral("127.0.0.1");
    db.port = port;
    db.database = QStringLiteral("softdb");
    db.user = QStringLiteral("checker");
    db.password = kPassword;
    return db;
}

// What the check did, in order: "box:<title>|<text>", "open:<url>", "error:<text>".
struct Recorder {
    QStringList events;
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

TdsResponder::Row row(const QStringList& values)
{
    TdsResponder::Row out;
    for (const QString& v : values)
        out << (v == kNull ? std::nullopt : std::optional<QString>(v));
    return out;
}

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT

private slots:
    void againstTheDatabase_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");   // softname, softbanben, softnum, softcont
        QTest::addColumn<bool>("versionIsInt");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QStringList>("events");

        const QString box = QStringLiteral("box:检测到新版本！|检测到Korvane新版本:");
        const QString open = QStringLiteral("open:") + kDownload;
        const QStringList korvane6006{"Korvane", "6006", "V6.0.0.6", "修复了若干问题"};

        QTest::newRow("same version") << QList<QStringList>{{"Korvane", "6005", "V6.0.0.5", "x"}} << false
                                      << true << QStringList();
        QTest::newRow("older version") << QList<QStringList>{{"Korvane", "5999", "V5.9.9.9", "x"}} << false
                                       << true << QStringList();
        QTest::newRow("newer version") << QList<QStringList>{korvane6006} << false << false
                                       << QStringList{box + "V6.0.0.6即将前往下载！修复了若干问题", open};
        QTest::newRow("newer, empty softcont") << QList<QStringList>{{"Korvane", "6006", "V6.0.0.6", ""}}
                                               << false << false
                                               << QStringList{box + "V6.0.0.6即将前往下载！", open};
        QTest::newRow("newer, NULL softcont") << QList<QStringList>{{"Korvane", "6006", "V6.0.0.6", kNull}}
                                              << false << false
                                              << QStringList{box + "V6.0.0.6即将前往下载！", open};
        QTest::newRow("stored as a number, newer") << QList<QStringList>{korvane6006} << true << false
                                                   << QStringList{box + "V6.0.0.6即将前往下载！修复了若干问题", open};
        QTest::newRow("stored as a number, same") << QList<QStringList>{{"Korvane", "6005", "V", "x"}} << true
                                                  << true << QStringList();
        QTest::newRow("two rows, first is current")
            << QList<QStringList>{{"Korvane", "6005", "V6.0.0.5", "a"}, korvane6006} << false << true
            << QStringList();
        QTest::newRow("two rows, first is newer")
            << QList<QStringList>{{"Korvane", "7001", "V7.0.0.1", "新"}, {"Korvane", "5000", "V5", "旧"}} << false
            << false << QStringList{box + "V7.0.0.1即将前往下载！新", open};
        QTest::newRow("not a whole number") << QList<QStringList>{{"Korvane", "6.0.0.6", "V6.0.0.6", "x"}}
                                            << false << true
                                            << QStringList{"error:“6.0.0.6”不是有效的整数"};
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
        options.columns[1].isInt = versionIsInt;
        for (const QStringList& values : rows)
            options.rows << row(values);
        TdsResponder server(options);
        Recorder recorder;

        QCOMPARE(runUpdateCheck(databaseAt(server.port()), kDownload, recorder.hooks()), goesOn);
        QCOMPARE(recorder.events, events);
        QCOMPARE(server.queries().filter(QStringLiteral("banben")),
                 QStringList{QStringLiteral("SELECT * FROM banben WHERE softname = 'Korvane'")});
        QCOMPARE(server.user(), QStringLiteral("checker"));
        QCOMPARE(server.password(), kPassword);
        QCOMPARE(server.database(), QStringLiteral("softdb"));
    }

    void missingColumnIsAnError()
    {
        TdsResponder::Options options;
        options.columns = {{QStringLiteral("softname")}, {QStringLiteral("softbanben")}};
        options.rows << row({"Korvane", "6006"});
        TdsResponder server(options);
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
        QTest::newRow("unreachable server") << false << "Unable to connect";
        QTest::newRow("credentials refused") << true << "Login failed for user";
    }

    void connectionFailuresShowTheClientsText()
    {
        QFETCH(bool, refuseLogin);
        QFETCH(QString, expected);
        TdsResponder::Options options;
        options.loginError = QStringLiteral("Login failed for user 'checker'.");
        TdsResponder server(options);
        Recorder recorder;

        const bool goesOn = runUpdateCheck(databaseAt(refuseLogin ? server.port() : closedPort()), kDownload,
                                           recorder.hooks());

        QVERIFY(goesOn);
        QCOMPARE(recorder.events.size(), 1);
        const QString event = recorder.events.first();
        QVERIFY2(event.startsWith(QLatin1String("error:")) && event.contains(expected), qPrintable(event));
        // The connection's values are never shown.
        for (const QString& secret : {kPassword, QStringLiteral("127.0.0.1"), QStringLiteral("checker")})
            QVERIFY2(!event.contains(secret), qPrintable(event));
    }

    void skippedWithoutADatabase()
    {
        TdsResponder server({});
        UpdateDatabase db = databaseAt(server.port());
        db.server.clear();
        Recorder recorder;
        QVERIFY(runUpdateCheck(db, kDownload, recorder.hooks()));
        QVERIFY(recorder.events.isEmpty());
        QVERIFY(server.queries().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
