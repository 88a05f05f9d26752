#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

#include "settings/MailSettings.h"
#include "run/Job.h"


// The mail account the problem feedback goes through, with the body's code page and the
// bounds of the send, taken from the settings at the moment of sending. The
// password is never logged, shown or put into an error text.
struct MailAccount {
    QString host;
    int port = 25;
    QString user;
    QString password;
    QString from;
    QString to;
    MailTls tls = MailTls::Required;   // the login only over TLS, unless the settings say otherwise
    QString caFile;            // extra CA certificates to trust; empty: the system store
    int codePage = 936;        // the body's ANSI code page
    NetworkLimits limits;

    static MailAccount fromSettings(const MailSettings& mail, int codePage, const NetworkLimits& limits);
};

// The feedback message as handed to the server: headers and a GB2312 (ANSI code page)
// body, every line ending in CR LF. `body` is the memo's text as typed.
QByteArray feedbackMessage(const MailAccount& account, const QString& body,
                           const QDateTime& date = QDateTime::currentDateTime());

// Sends one feedback mail over a fresh connection, then AUTH LOGIN: on port 465 inside
// TLS from the start; elsewhere after STARTTLS, which `tls` requires (a server without it
// gets no login, and the send fails with a message saying why), tries, or leaves out.
// Ends with "问题反馈邮件，发送上传完毕！", or with the client's text as its error.
class FeedbackMailSend : public Job {
    Q_OBJECT
public:
    FeedbackMailSend(const MailAccount& account, const QString& body, QObject* parent = nullptr);
    ~FeedbackMailSend() override;

protected:
    void begin() override;
    void advance() override;

private:
    struct State;
    std::unique_ptr<State> d;
};

