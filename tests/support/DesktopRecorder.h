#pragma once
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>

// What the program hands to the desktop (folders to the file manager, addresses to the
// browser) recorded instead of opened: the handler of those schemes while it lives.
class DesktopRecorder : public QObject {
    Q_OBJECT
public:
    DesktopRecorder();
    ~DesktopRecorder() override;

    QStringList folders;   // local paths, as handed over
    QStringList urls;      // web addresses
    // Runs after each is recorded (a test that closes the window from there).
    std::function<void(const QUrl&)> then;

public slots:
    void open(const QUrl& url);
};
