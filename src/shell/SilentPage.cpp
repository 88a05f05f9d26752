/*
 * Makes the web page refuse every popup window and, while m_silent is set, answer script dialogs
 * and certificate errors without showing anything; when not silent, alerts, confirms and prompts
 * go to QWebEnginePage's own handling.
 */
#include "SilentPage.h"

#include <QWebEngineCertificateError>

SilentPage::SilentPage(QObject* parent) : QWebEnginePage(parent)
{
    connect(this, &QWebEnginePage::certificateError, this, [this](QWebEngineCertificateError error) {
        // When not silent, the error is neither accepted nor rejected here and is left to the
        // engine.
        if (m_silent) error.rejectCertificate();
    });
}

QWebEnginePage* SilentPage::createWindow(WebWindowType)
{
    return nullptr;   // wb1NewWindow2: every new window is refused
}

void SilentPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg)
{
    if (!m_silent) QWebEnginePage::javaScriptAlert(securityOrigin, msg);
}

bool SilentPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg)
{
    // A silent confirm or prompt returns false, as a Cancel would; the prompt leaves result
    // untouched.
    return m_silent ? false : QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
}

bool SilentPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                                  const QString& defaultValue, QString* result)
{
    return m_silent ? false : QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}
