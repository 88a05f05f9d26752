#include "PreviewActions.h"

#include <QDir>

#include "Errors.h"
#include "FolderNames.h"
#include "PageHelpers.h"
#include "PreviewPages.h"
#include "TextFile.h"
#include "TextRules.h"

QString previewFilePath(const Surface& surface)
{
    return surface.currentPath() + QStringLiteral("/Preview.html");
}

namespace {

// One line a row of the image list, the gauge moving one on for each.
QStringList linesOfRows(Surface& surface, QString (*line)(const ImageRow&))
{
    surface.setGaugePosition(0);
    QStringList lines;
    const int n = surface.rowCount();
    for (int i = 0; i < n; ++i) {
        lines << line(surface.rowAt(i));
        surface.setGaugeMaximum(n);
        surface.stepGauge();
    }
    return lines;
}

// A folder name or caption that would lead out of the save root ends the save before
// anything is written.
void refuseNamesLeavingSaveRoot(const Surface& surface, const QString& folder)
{
    const QString refused = QStringLiteral("%1“%2”会指向保存目录之外，没有保存任何图片。");
    if (!staysInside(folder))
        throw FileError(refused.arg(QStringLiteral("文件夹名"), folder));
    for (int i = 0; i < surface.rowCount(); ++i) {
        const QString caption = surface.rowAt(i).caption;
        if (!staysInside(caption))
            throw FileError(refused.arg(QStringLiteral("图片编号"), caption));
    }
}

void showPreviewPage(Surface& surface, PreviewSurface& preview, const QByteArray& page)
{
    const QString path = previewFilePath(surface);
    writeFileReplacing(path, page);
    preview.showInPreviewBrowser(path);
    preview.bringPreviewPageToFront();
}

} // namespace

void gridPreview(Surface& surface, PreviewSurface& preview)
{
    const QStringList tiles = linesOfRows(surface, gridTileLine);
    // The height is read only now: a bad one ends here, with the gauge full and no file.
    showPreviewPage(surface, preview, tiledPreviewPage(tiles, preview.previewHeight()));
}

void naturalPreview(Surface& surface, PreviewSurface& preview)
{
    showPreviewPage(surface, preview, ansiText(linesOfRows(surface, naturalLine)));
}

void singlePicturePreview(Surface& surface, PreviewSurface& preview)
{
    const int selected = surface.selectedRow();
    if (selected < 0 || selected >= surface.rowCount()) return;
    const QString path = previewFilePath(surface);
    writeFileReplacing(path, singlePicturePage(surface.rowAt(selected).address));
    preview.showInPictureBrowser(path);
}

void saveImageList(Surface& surface, PreviewSurface& preview)
{
    const QString name = preview.askText(QStringLiteral("请输入要保存的文件夹名"),
                                         QStringLiteral("文件夹名"), QStringLiteral("网站采集"));
    refuseNamesLeavingSaveRoot(surface, name);
    const QString target = surface.saveRoot() + QStringLiteral("/") + name;
    // A folder that cannot be made is not reported: its downloads fail one by one.
    QDir().mkpath(target);
    surface.setGaugePosition(0);

    const int count = surface.rowCount();
    for (int i = 0; i < count; ++i) {
        // The pump below may run a handler that shrinks the list: read by index, safely.
        if (i < surface.rowCount()) {
            const ImageRow row = surface.rowAt(i);
            const QString extension = extensionFor(row.address);
            if (!extension.isEmpty())
                DownloadFile(row.address, target + QStringLiteral("/") + row.caption + extension);
        }
        surface.pumpMessages();
        surface.stepGauge();
        surface.setGaugeMaximum(surface.rowCount());
    }
    surface.showMessage(QStringLiteral("批量采集完毕！"));
    surface.openFolder(target);
}
