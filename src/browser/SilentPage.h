#pragma once
#include <QWebEnginePage>
#include <memory>

class ExtraCa;
class QWebEngineCertificateError;

// The page of the announcement browser wb1 (also the dynamic collector's browser). It
// never opens a new window (whatever the page asks for) and, when silent, shows none of
// the page's dialogs: script alerts, confirmations and prompts are answered "no",
// certificate errors are refused and script errors are not reported. A server whose
// certificate leads to a CA of [network] ca_file is trusted as the transfers trust it;
// no other certificate error is ever accepted.
class SilentPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit SilentPage(QObject* parent = nullptr);
    // Trusting the CAs of `caFile` (a PEM file; empty or unusable: none) besides the system's.
    SilentPage(const QString& caFile, QObject* parent);

    bool isSilent() const { return m_silent; }

public slots:
    void setSilent(bool silent) { m_silent = silent; }

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override;

private:
    void onCertificateError(QWebEngineCertificateError error);

    bool m_silent = false;
    std::shared_ptr<const ExtraCa> m_extraCa;
};
