#include <QPlainTextEdit>

#include "settings/FeedbackMail.h"
#include "shell/Unitzurn.h"
#include "shell/WindowSurface.h"

// "提交" on the problem-feedback page: the memo's text as typed goes out as one mail.
// A failure propagates to the handler wrapper's error box; the memo keeps its text.
void Tfrmzurn::btn6Click()
{
    sendFeedbackMail(MailAccount::fromSettings(surface().settings()), mmowenti->toPlainText(),
                     [this] { surface().pumpMessages(); });
    surface().showMessage(QStringLiteral("问题反馈邮件，发送上传完毕！"));
}
