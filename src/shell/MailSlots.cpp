#include <QPlainTextEdit>

#include "settings/FeedbackMail.h"
#include "shell/Unitzurn.h"
#include "shell/WindowPrompts.h"

// "提交" on the problem-feedback page: the memo's text as typed goes out as one mail. A
// failure shows in the error box; the memo keeps its text. One mail at a time.
void Tfrmzurn::sendFeedback()
{
    if (m_mail) {
        m_prompts->showMessage(QStringLiteral("上一封反馈邮件还在发送，请稍候再试。"));
        return;
    }
    m_mail = std::make_unique<FeedbackMailSend>(MailAccount::fromSettings(m_settings.mail, m_settings.system.codePage, m_settings.network.limits()), mmowenti->toPlainText());
    connect(m_mail.get(), &Job::finished, this, [this] {
        Job* sent = m_mail.release();
        sent->deleteLater();
        if (m_closing) return;
        if (sent->outcome().error) m_prompts->showError(sent->outcome().error->text);
        else if (!sent->outcome().stopped) m_prompts->showMessage(sent->outcome().closingMessage);
    });
    m_mail->start();
}
