/*
 * Wraps a web engine page so that it never opens a new window and, while m_silent is set, drops
 * script alerts and console messages and answers every confirm and prompt with false. Certificate
 * errors go through onCertificateError, which the constructor connects. An overridable
 * unknown-issuer error is accepted when the extra CA loaded from the CA file verifies the chain
 * for the URL's host. Any other error is rejected only while silent.
 */
#include "browser/SilentPage.h"

#include <QSslCertificate>
#include <QWebEngineCertificateError>

#include "net/ExtraCa.h"

SilentPage::SilentPage(QObject* parent) : SilentPage(QString(), parent) {}

SilentPage::SilentPage(const QString& caFile, QObject* parent) : QWebEnginePage(parent)
{
    // An empty path leaves m_extraCa null, so onCertificateError goes straight to the silent
    // check.
    if (!caFile.isEmpty()) m_extraCa = ExtraCa::load(caFile);
    connect(this, &QWebEnginePage::certificateError, this, &SilentPage::onCertificateError);
}

void SilentPage::onCertificateError(QWebEngineCertificateError error)
{
    // Only an unknown issuer is this CA's to vouch for; the chain is checked in full
    // (issuer, dates, purpose, the host's name) before the page may load.
    if (m_extraCa && error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid
        && error.isOverridable()) {
        QList<QByteArray> chain;
        // The chain is handed over as DER bytes, in the order the engine reports it.
        for (const QSslCertificate& certificate : error.certificateChain()) chain << certificate.toDer();
        if (m_extraCa->verifies(chain, error.url().host())) {
            error.acceptCertificate();
            return;
        }
    }
    if (m_silent) error.rejectCertificate();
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
    return m_silent ? false : QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
}

bool SilentPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                                  const QString& defaultValue, QString* result)
{
    // While silent the prompt counts as cancelled and `result` is left untouched.
    return m_silent ? false : QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
}

void SilentPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                          int lineNumber, const QString& sourceID)
{
    if (!m_silent) QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
}
