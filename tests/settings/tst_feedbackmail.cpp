// The feedback mail against a real SMTP server on 127.0.0.1.
#include <QtTest>

#include "Ports.h"
#include "RunHarness.h"
#include "SmtpTestServer.h"
#include "settings/FeedbackMail.h"
#include "text/CodePage.h"
#include "text/Errors.h"

// Registering MailTls lets tlsModes_data use it as a column.
Q_DECLARE_METATYPE(MailTls)

namespace {

// The memo's default text, sent unchanged as the body by most tests and expected back unchanged in
// mailFields.
const QString kMemo = QStringLiteral("将您的问题反馈在这里……");

// User and password come from the same options the server was started with, so its login check
// matches; a STARTTLS server gets Required and any other gets Try, so a plain server still takes
// the login in clear.
MailAccount accountFor(const SmtpTestServer& server, const SmtpTestServer::Options& options)
{
    MailAccount account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = server.port();
    account.user = options.user;
    account.password = options.password;
    account.from = QStringLiteral("sender@example.test");
    account.to = QStringLiteral("maker@example.test");
    account.tls = options.starttls ? MailTls::Required : MailTls::Try;
    return account;
}

// One mail sent as the window sends it; its error's text, or none.
QString sendError(const MailAccount& account, const QString& body)
{
    // A null outcome.error means the send succeeded and gives an empty string, which is what the
    // callers test for.
    FeedbackMailSend send(account, body);
    const RunOutcome& outcome = runToEnd(send);
    return outcome.error ? outcome.error->text : QString();
}

void sendFeedbackMail(const MailAccount& account, const QString& body)
{
    const QString error = sendError(account, body);
    // QVERIFY2 inside a helper returns only from the helper; the failure is recorded, but the
    // calling test goes on and may report more failures after it.
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

} // namespace

class TestFeedbackMail : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // This skips every test when no server can run; the STARTTLS tests ask again, with true,
        // for TLS support.
        const QString why = SmtpTestServer::unavailableReason();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void mailFields_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("untouched memo") << kMemo << kMemo;
        // The line starting with a dot must arrive as written, since SMTP treats a leading dot
        // specially on the wire.
        QTest::newRow("several lines in order")
            << QStringLiteral("第一行 http://shop.example/item?id=1\n第二行\n\n.第四行以点开头\n末行")
            << QStringLiteral("第一行 http://shop.example/item?id=1\n第二行\n\n.第四行以点开头\n末行");
        // The parser gives every line break back as LF, so CR LF and a lone CR both become LF in
        // the expected text.
        QTest::newRow("CR LF and lone CR become lines")
            << QStringLiteral("甲\r\n乙\r丙") << QStringLiteral("甲\n乙\n丙");
        QTest::newRow("empty memo") << QString() << QString();
        // 1500 characters on one line, longer than the 998-character line limit of mail headers
        // and bodies, must still come back unbroken.
        QTest::newRow("a long line") << QString(1500, QChar(0x4E2D)) << QString(1500, QChar(0x4E2D));
    }

    void mailFields()
    {
        QFETCH(QString, memo);
        QFETCH(QString, expectedText);
        SmtpTestServer server;
        const SmtpTestServer::Options options;
        QVERIFY2(server.start(options), qPrintable(server.error()));
        const MailAccount account = accountFor(server, options);

        // sent and arrived bracket the send, so the Date header can be checked against real time.
        const QDateTime sent = QDateTime::currentDateTimeUtc();
        sendFeedbackMail(account, memo);
        const QDateTime arrived = QDateTime::currentDateTimeUtc();

        const QList<QJsonObject> mails = server.waitForMails(1);
        QCOMPARE(mails.size(), 1);
        const QJsonObject mail = mails.first();
        QCOMPARE(mail["mailFrom"].toString(), account.from);
        QCOMPARE(mail["rcptTo"].toArray(), QJsonArray{account.to});
        QCOMPARE(mail["from"].toString(), account.from);
        QCOMPARE(mail["to"].toString(), account.to);
        QVERIFY(mail["cc"].isNull());
        QCOMPARE(mail["subject"].toString(), QStringLiteral("Korvane问题反馈"));
        // The decoded subject is compared above; the raw one must be an encoded word, since the
        // header itself cannot carry the Chinese text as it is.
        QVERIFY(mail["rawSubject"].toString().startsWith(QLatin1String("=?")));   // encoded for the header
        QCOMPARE(mail["contentType"].toString(), QStringLiteral("text/plain"));
        // Charset names are case-insensitive, so the comparison is made in upper case.
        QCOMPARE(mail["charset"].toString().toUpper(), QStringLiteral("GB2312"));
        QCOMPARE(mail["xPriority"].toString(), QStringLiteral("2"));
        QCOMPARE(mail["importance"].toString(), QStringLiteral("high"));
        QCOMPARE(mail["priority"].toString(), QStringLiteral("urgent"));
        QCOMPARE(mail["mimeVersion"].toString(), QStringLiteral("1.0"));
        // The time of sending, to the second the header carries.
        const QDateTime date = QDateTime::fromString(mail["date"].toString(), Qt::ISODateWithMs);
        // The header carries whole seconds, so the lower bound is sent cut down to its second: for
        // example, 12:00:00.700 becomes 12:00:00.000.
        QVERIFY2(date >= sent.addMSecs(-sent.time().msec()) && date <= arrived, qPrintable(mail["date"].toString()));
        QVERIFY(!mail["messageId"].toString().isEmpty());
        QCOMPARE(mail["attachments"].toInt(), 0);
        QString text = mail["text"].toString();
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);   // the parser ends the last line
        QCOMPARE(text, expectedText);
        QCOMPARE(mail["authMethod"].toString(), QStringLiteral("LOGIN"));
        QCOMPARE(mail["authUser"].toString(), options.user);
        // secure is false because the default options offer no STARTTLS and the account only tries
        // it.
        QCOMPARE(mail["secure"].toBool(), false);
    }

    void bodyBytesAreInTheCodePage()
    {
        // No server is needed here: the message is only built, and the body after the first blank
        // line must be base64 of the memo in code page 936.
        const QByteArray message = feedbackMessage(MailAccount{}, kMemo);
        const qsizetype bodyStart = message.indexOf("\r\n\r\n");
        QVERIFY(bodyStart > 0);
        QCOMPARE(QByteArray::fromBase64(message.mid(bodyStart + 4)), encodeAnsi(kMemo, 936));
        // The headers contain no bare blank line, and every LF in the message belongs to a CR LF.
        QVERIFY(!message.left(bodyStart).contains("\n\n"));
        QCOMPARE(message.count("\n"), message.count("\r\n"));
    }

    // The Date header of the date handed in, in English names whatever the user's
    // language, with the date's own offset from UTC.
    void dateHeader_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QByteArray>("header");
        const QDate day(2024, 3, 5);
        const QTime time(14, 3, 9);
        QTest::newRow("China") << QDateTime(day, time, QTimeZone(8 * 3600))
                               << QByteArray("Date: Tue, 05 Mar 2024 14:03:09 +0800");
        QTest::newRow("UTC") << QDateTime(day, time, QTimeZone::utc()) << QByteArray("Date: Tue, 05 Mar 2024 14:03:09 +0000");
        QTest::newRow("behind UTC, half hours") << QDateTime(day, time, QTimeZone(-(3 * 3600 + 1800)))
                                                << QByteArray("Date: Tue, 05 Mar 2024 14:03:09 -0330");
        QTest::newRow("quarter hours, single-digit day")
            << QDateTime(QDate(2025, 12, 1), QTime(0, 0, 0), QTimeZone(5 * 3600 + 2700))
            << QByteArray("Date: Mon, 01 Dec 2025 00:00:00 +0545");
    }
    void dateHeader()
    {
        QFETCH(QDateTime, date);
        QFETCH(QByteArray, header);
        // The default locale is saved and set to Chinese, so the English day and month names
        // expected by the rows show that the header ignores the user's language; it is restored
        // right after, for the later tests.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        const QByteArray message = feedbackMessage(MailAccount{}, kMemo, date);
        QLocale::setDefault(before);
        // The Date header is expected as the message's very first line, and exactly once.
        QCOMPARE(message.left(message.indexOf("\r\n")), header);
        QCOMPARE(message.count("Date: "), 1);
    }

    void twoSendsGiveTwoMails()
    {
        SmtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        const MailAccount account = accountFor(server, {});
        // The timer can only tick while the event loop turns during the sends, so ticks > 0 shows
        // the sends do not block the program.
        int ticks = 0;   // the program goes on with other work while a mail is on its way
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(5);
        sendFeedbackMail(account, QStringLiteral("第一封"));
        sendFeedbackMail(account, QStringLiteral("第二封"));
        const QList<QJsonObject> mails = server.waitForMails(2);
        QCOMPARE(mails.size(), 2);
        // trimmed drops the line ending that the parser adds to each body.
        QCOMPARE(mails[0]["text"].toString().trimmed(), QStringLiteral("第一封"));
        QCOMPARE(mails[1]["text"].toString().trimmed(), QStringLiteral("第二封"));
        QVERIFY(ticks > 0);
    }

    void starttlsUsedWhenOffered()
    {
        if (const QString why = SmtpTestServer::unavailableReason(true); !why.isEmpty())
            QSKIP(qPrintable(why));
        SmtpTestServer server;
        QVERIFY2(server.start({.starttls = true}), qPrintable(server.error()));
        MailAccount account = accountFor(server, {});
        // The server's own certificate file serves as the CA, so its self-signed certificate
        // verifies.
        account.caFile = server.certificateFile();
        sendFeedbackMail(account, kMemo);
        const QList<QJsonObject> mails = server.waitForMails(1);
        QCOMPARE(mails.size(), 1);
        QCOMPARE(mails.first()["secure"].toBool(), true);
        QCOMPARE(mails.first()["authMethod"].toString(), QStringLiteral("LOGIN"));
    }

    void untrustedCertificateIsRefused()
    {
        if (const QString why = SmtpTestServer::unavailableReason(true); !why.isEmpty())
            QSKIP(qPrintable(why));
        SmtpTestServer server;
        QVERIFY2(server.start({.starttls = true}), qPrintable(server.error()));
        // The account has no caFile here, so verification must fail before the login is sent.
        const QString text = sendError(accountFor(server, {}), kMemo);   // no CA for the self-signed certificate
        QVERIFY2(!text.isEmpty(), "an unverified server must not get the login");
        QVERIFY(server.mails().isEmpty());
    }

    void failuresGiveTheClientsText_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("wrong password") << "password";
        QTest::newRow("unreachable server") << "unreachable";
    }

    void failuresGiveTheClientsText()
    {
        QFETCH(QString, failure);
        SmtpTestServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        MailAccount account = accountFor(server, {});
        if (failure == QLatin1String("password"))
            account.password = QStringLiteral("wrong-secret-9");
        else
            account.port = closedPort();

        const QString text = sendError(account, kMemo);
        QVERIFY2(!text.isEmpty(), "the send must fail");
        for (const QString& value : {account.password, account.host, account.user})
            QVERIFY2(!text.contains(value), qPrintable(text));   // settings are never shown
        if (failure == QLatin1String("password"))
            QVERIFY2(text.contains(QLatin1String("535")), qPrintable(text));   // the server's reply
        QVERIFY(server.mails().isEmpty());
    }

    // The login crosses the network in clear only when the settings allow it: by default
    // a server without STARTTLS gets no AUTH, and the send fails saying why.
    void tlsModes_data()
    {
        QTest::addColumn<bool>("starttls");    // the server offers STARTTLS
        QTest::addColumn<MailTls>("tls");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("secure");      // the login and the mail went over TLS
        // Only Required refuses a server without STARTTLS; Try falls back to clear text, and None
        // stays in clear even when STARTTLS is offered.
        QTest::newRow("required, not offered: refused") << false << MailTls::Required << false << false;
        QTest::newRow("required, offered") << true << MailTls::Required << true << true;
        QTest::newRow("try, not offered: in clear") << false << MailTls::Try << true << false;
        QTest::newRow("none, offered: in clear") << true << MailTls::None << true << false;
    }
    void tlsModes()
    {
        QFETCH(bool, starttls);
        QFETCH(MailTls, tls);
        QFETCH(bool, sent);
        QFETCH(bool, secure);
        if (const QString why = SmtpTestServer::unavailableReason(starttls); !why.isEmpty())
            QSKIP(qPrintable(why));
        SmtpTestServer server;
        QVERIFY2(server.start({.starttls = starttls}), qPrintable(server.error()));
        MailAccount account = accountFor(server, {});
        account.caFile = server.certificateFile();
        account.tls = tls;

        const QString text = sendError(account, kMemo);
        if (!sent) {
            // The refusal text is fixed, and it names the setting that allows clear text; no login
            // and no mail may have reached the server.
            QCOMPARE(text, QStringLiteral("邮件服务器不支持加密连接（STARTTLS），为保护登录密码，反馈邮件没有发送。"
                                          "服务器确实不支持加密时，可在设置文件的 [mail] 中写 tls = try。"));
            QVERIFY(server.logins().isEmpty());
            QVERIFY(server.mails().isEmpty());
            return;
        }
        QVERIFY2(text.isEmpty(), qPrintable(text));
        const QList<QJsonObject> mails = server.waitForMails(1);
        QCOMPARE(mails.size(), 1);
        QCOMPARE(mails.first()["secure"].toBool(), secure);
        const QList<QJsonObject> logins = server.logins();
        // Exactly one login, over TLS exactly when the mail was.
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins.first()["secure"].toBool(), secure);
    }

    void noServerConfigured()
    {
        MailAccount account;
        // A default MailAccount has no host to send to, and the send must fail with a text of its
        // own.
        QVERIFY(!sendError(account, kMemo).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFeedbackMail)
#include "tst_feedbackmail.moc"
