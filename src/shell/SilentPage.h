#pragma once
#include <QWebEnginePage>

// The page of the announcement browser wb1. It never opens a new window (whatever the
// page asks for) and, when silent, shows none of the page's dialogs: script alerts,
// confirmations and prompts are answered "no" and certificate errors are refused.
class SilentPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit SilentPage(QObject* parent = nullptr);

    void setSilent(bool silent) { m_silent = silent; }
    bool isSilent() const { return m_silent; }

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;

private:
    bool m_silent = false;
};
