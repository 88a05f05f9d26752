// "提交" on the problem-feedback page, clicked in the real window, against a loopback
// SMTP server.
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "BuildSettings.h"
#include "Guard.h"
#include "Ports.h"
#include "SmtpTestServer.h"
#include "Unitsave.h"
#include "Unitzurn.h"
#include "WindowSurface.h"
#include "WindowTestMain.h"

namespace {

const QString kConfirmation = QStringLiteral("问题反馈邮件，发送上传完毕！");

} // namespace

class TestMailSlots : public QObject {
    Q_OBJECT

    std::unique_ptr<Tfrmsave> m_frmsave;
    std::unique_ptr<Tfrmzurn> m_window;
    QStringList m_messages;
    QStringList m_errors;

    void useAccount(int port, const SmtpTestServer::Options& options)
    {
        BuildSettings settings = BuildSettings::current();
        settings.smtpHost = QStringLiteral("127.0.0.1");
        settings.smtpPort = port;
        settings.smtpUser = options.user;
        settings.smtpPassword = options.password;
        settings.mailFrom = QStringLiteral("sender@example.test");
        settings.mailTo = QStringLiteral("maker@example.test");
        BuildSettings::setCurrent(settings);
    }

private slots:
    void initTestCase()
    {
        if (const QString why = SmtpTestServer::unavailableReason(); !why.isEmpty())
            QSKIP(qPrintable(why));
    }

    void init()
    {
        m_frmsave = std::make_unique<Tfrmsave>();
        m_window = std::make_unique<Tfrmzurn>(m_frmsave.get());
        m_messages.clear();
        m_errors.clear();
        m_window->surface().answerBox = [this](const QString& text, bool) {
            m_messages << text;
            return true;
        };
        Guard::setErrorHook([this](const QString& text) { m_errors << text; });
    }

    void cleanup()
    {
        Guard::setErrorHook({});
        m_window.reset();
        m_frmsave.reset();
    }

    void sendsTheMemoAsTypedThenConfirms()
    {
        SmtpTestServer server;
        const SmtpTestServer::Options options;
        QVERIFY2(server.start(options), qPrintable(server.error()));
        useAccount(server.port(), options);
        QPlainTextEdit* memo = m_window->findChild<QPlainTextEdit*>(QStringLiteral("mmowenti"));
        QPushButton* submit = m_window->findChild<QPushButton*>(QStringLiteral("btn6"));
        QVERIFY(memo && submit);

        submit->click();   // the untouched memo
        memo->setPlainText(QStringLiteral("页面 http://shop.example/1\n采集不到主图"));
        submit->click();

        const QList<QJsonObject> mails = server.waitForMails(2);
        QCOMPARE(mails.size(), 2);
        QCOMPARE(mails[0]["text"].toString().trimmed(), QStringLiteral("将您的问题反馈在这里……"));
        QCOMPARE(mails[1]["text"].toString().trimmed(), QStringLiteral("页面 http://shop.example/1\n采集不到主图"));
        QCOMPARE(m_messages, (QStringList{kConfirmation, kConfirmation}));
        QVERIFY(m_errors.isEmpty());
        QCOMPARE(memo->toPlainText(), QStringLiteral("页面 http://shop.example/1\n采集不到主图"));   // not cleared
    }

    void unreachableServerShowsTheErrorAndNoConfirmation()
    {
        useAccount(closedPort(), {});
        QPlainTextEdit* memo = m_window->findChild<QPlainTextEdit*>(QStringLiteral("mmowenti"));
        memo->setPlainText(QStringLiteral("保留的反馈"));

        m_window->findChild<QPushButton*>(QStringLiteral("btn6"))->click();

        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().contains(QLatin1String("connect")), qPrintable(m_errors.first()));
        QVERIFY(!m_messages.contains(kConfirmation));
        QCOMPARE(memo->toPlainText(), QStringLiteral("保留的反馈"));
    }
};

KORVANE_WINDOW_TEST_MAIN(TestMailSlots)
#include "tst_mailslots.moc"
