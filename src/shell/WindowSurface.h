#pragma once
#include <QString>
#include <functional>

#include "run/Surface.h"

class Tfrmzurn;

// The engine's view of the collector window: every value is asked of the window, and
// every change handed to it, at the moment of use; the window reads and writes its
// controls then.
class WindowSurface : public Surface {
public:
    explicit WindowSurface(Tfrmzurn* window) : m_window(window) {}

    void pumpMessages() override;
    void keepResponsive() override;
    const BuildSettings& settings() const override;
    bool stopRequested() const override;
    QString pictureCacheFolder() const override;
    void showClosingMessage(const QString& text, const RunOutcome& outcome) override;
    void showMessage(const QString& text) override;
    bool askOkCancel(const QString& text) override;
    void openFolder(const QString& path) override;

    GaugeState& gauge() override;
    void gaugeChanged() override;
    QString counter() const override;
    void setCounter(const QString& text) override;

    void clearRows() override;
    void addRow(const ImageRow& row) override;
    int rowCount() const override;
    ImageRow rowAt(int index) const override;
    int selectedRow() const override;

    QString saveRoot() const override;
    QString sizeThreshold() const override;
    QString currentPath() const override;

    // The shell's default action on a web address (the user's browser opens it); the
    // shell's answer is ignored.
    void openUrl(const QString& url);

    // Test hooks. When set, they act instead of the real box, file manager or browser.
    // answerBox gets the text and whether the box has a Cancel button; it returns true
    // for OK.
    std::function<bool(const QString& text, bool withCancel)> answerBox;
    std::function<void(const QString& details)> boxDetails;   // the details of the last box
    std::function<void(const QString& path)> folderOpener;
    std::function<void(const QString& url)> urlOpener;

private:
    bool box(const QString& text, bool withCancel, const QString& details = QString());
    Tfrmzurn* m_window;
};
