/*
 * A page that never opens a new window and rejects every certificate error, silent or not; while
 * m_silent is set it drops alerts and console messages and answers confirms and prompts with
 * false.
 */
#include "SilentWebPage.h"

#include <QWebEngineCertificateError>

SilentWebPage::SilentWebPage(QObject* parent) : QWebEnginePage(parent)
{
    // A bad certificate is refused without asking, silent or not.
    connect(this, &QWebEnginePage::certificateError, this,
            [](QWebEngineCertificateError error) { error.rejectCertificate(); });
}

QWebEnginePage* SilentWebPage::createWindow(WebWindowType)
{
    // A null page tells the engine no window was made, so the request goes nowhere.
    return nullptr;
}

void SilentWebPage::javaScriptAlert(const QUrl& origin, const QString& msg)
{
    if (!m_silent) QWebEnginePage::javaScriptAlert(origin, msg);
}

bool SilentWebPage::javaScriptConfirm(const QUrl& origin, const QString& msg)
{
    // While silent, every confirm is answered as if cancelled.
    return m_silent ? false : QWebEnginePage::javaScriptConfirm(origin, msg);
}

bool SilentWebPage::javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& defaultValue,
                                     QString* result)
{
    return m_silent ? false : QWebEnginePage::javaScriptPrompt(origin, msg, defaultValue, result);
}

void SilentWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                             int lineNumber, const QString& sourceID)
{
    if (!m_silent) QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
}
