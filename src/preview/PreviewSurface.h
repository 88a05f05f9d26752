#pragma once
#include <QString>

// What the previews and saving need from the window beyond the general Surface:
// the height box, the two preview browsers, the preview page and the input box.
class PreviewSurface {
public:
    virtual ~PreviewSurface() = default;

    // Text of the height box edt3 on "图片预览".
    virtual QString previewHeight() const = 0;
    // Shows a local file in the preview browser wb2 / the single-picture browser wb3.
    virtual void showInPreviewBrowser(const QString& filePath) = 0;
    virtual void showInPictureBrowser(const QString& filePath) = 0;
    // Brings "图片预览" (ts2) to the front of the lower page control.
    virtual void bringPreviewPageToFront() = 0;
    // One-line input box; a cancelled box gives `defaultText`.
    virtual QString askText(const QString& title, const QString& prompt, const QString& defaultText) = 0;
};
