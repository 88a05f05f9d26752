#pragma once
#include <QWebEnginePage>

// The page of the collector's browser: it never opens a new window, and while silent it
// shows none of the page's own dialogs, script errors or certificate prompts.
class SilentWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit SilentWebPage(QObject* parent = nullptr);
    bool isSilent() const { return m_silent; }

public slots:
    void setSilent(bool on) { m_silent = on; }

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& origin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override;

private:
    bool m_silent = false;
};
