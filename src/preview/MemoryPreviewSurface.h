#pragma once
#include <QStringList>
#include <optional>

#include "preview/PreviewSurface.h"

// An in-memory PreviewSurface for tests and korvane-cli: records what was shown and
// answers the input box with `answer` (none: the user cancels).
class MemoryPreviewSurface : public PreviewSurface {
public:
    QString previewHeight() const override { return height; }
    void showInPreviewBrowser(const QString& filePath) override { previewBrowser << filePath; }
    void showInPictureBrowser(const QString& filePath) override { pictureBrowser << filePath; }
    void bringPreviewPageToFront() override { ++previewPageShown; }
    QString askText(const QString& title, const QString& prompt, const QString& defaultText) override
    {
        asked << title << prompt << defaultText;
        return answer ? *answer : defaultText;
    }

    QString height = QStringLiteral("200");
    std::optional<QString> answer;
    QStringList previewBrowser;
    QStringList pictureBrowser;
    QStringList asked;   // title, prompt, default of each question
    int previewPageShown = 0;
};
