// "提交" on the problem-feedback page, clicked in the real window, against a loopback
// SMTP server.
#include <QPlainTextEdit>
#include <QPushButton>

#include "Ports.h"
#include "SmtpTestServer.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "shell/WindowSettings.h"

namespace {

// The text of the box shown after each successful send, as recorded in m_boxes by the fixture's
// answerBox.
const QString kConfirmation = QStringLiteral("问题反馈邮件，发送上传完毕！");

} // namespace

class TestMailSlots : public QObject, WindowFixture {
    Q_OBJECT

    // A new window whose settings name the loopback server's account.
    void useAccount(int port, const SmtpTestServer::Options& options)
    {
        // The window is only created, not shown; the port and the credentials come from the
        // running server, so the login matches.
        WindowSettings settings;
        settings.mail.host = QStringLiteral("127.0.0.1");
        settings.mail.port = port;
        settings.mail.user = options.user;
        settings.mail.password = options.password;
        settings.mail.from = QStringLiteral("sender@example.test");
        settings.mail.to = QStringLiteral("maker@example.test");
        settings.mail.tls = MailTls::Try;   // the loopback server offers no TLS
        createWindow(settings);
    }

private slots:
    void initTestCase()
    {
        // Without a usable loopback server, every test in the class is skipped, and the reason is
        // reported.
        if (const QString why = SmtpTestServer::unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    // closeWindow() also clears the error hook, so no hook from one test outlives it.
    void cleanup() { closeWindow(); }

    void sendsTheMemoAsTypedThenConfirms()
    {
        SmtpTestServer server;
        // The same default Options start the server and fill the account.
        const SmtpTestServer::Options options;
        QVERIFY2(server.start(options), qPrintable(server.error()));
        useAccount(server.port(), options);
        QPlainTextEdit* memo = m_window->findChild<QPlainTextEdit*>(QStringLiteral("mmowenti"));
        QPushButton* submit = m_window->findChild<QPushButton*>(QStringLiteral("btn6"));
        // findChild is used here, so a missing control fails this test instead of ending the whole
        // run.
        QVERIFY(memo && submit);

        // The first send carries the memo's untouched starting text, which the first mail is
        // compared with.
        clickAndWait(submit);   // the untouched memo
        memo->setPlainText(QStringLiteral("页面 http://shop.example/1\n采集不到主图"));
        clickAndWait(submit);

        // Waits for both mails. The bodies are trimmed, so whitespace around them does not matter.
        const QList<QJsonObject> mails = server.waitForMails(2);
        QCOMPARE(mails.size(), 2);
        QCOMPARE(mails[0]["text"].toString().trimmed(), QStringLiteral("将您的问题反馈在这里……"));
        QCOMPARE(mails[1]["text"].toString().trimmed(), QStringLiteral("页面 http://shop.example/1\n采集不到主图"));
        QCOMPARE(m_boxes, (QStringList{kConfirmation, kConfirmation}));
        QVERIFY(m_errors.isEmpty());
        QCOMPARE(memo->toPlainText(), QStringLiteral("页面 http://shop.example/1\n采集不到主图"));   // not cleared
    }

    void unreachableServerShowsTheErrorAndNoConfirmation()
    {
        // closedPort() has no listener, so the send fails at connecting; an empty Options supplies
        // the account.
        useAccount(closedPort(), {});
        QPlainTextEdit* memo = m_window->findChild<QPlainTextEdit*>(QStringLiteral("mmowenti"));
        memo->setPlainText(QStringLiteral("保留的反馈"));

        clickAndWait(m_window->findChild<QPushButton*>(QStringLiteral("btn6")));

        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().contains(QLatin1String("connect")), qPrintable(m_errors.first()));
        QVERIFY(!m_boxes.contains(kConfirmation));
        // A failed send leaves the memo as it was typed.
        QCOMPARE(memo->toPlainText(), QStringLiteral("保留的反馈"));
    }
};

KORVANE_WINDOW_TEST_MAIN(TestMailSlots)
#include "tst_mailslots.moc"
