#include "preview/PreviewActions.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "files/TextFile.h"
#include "net/PictureBatch.h"
#include "preview/PreviewPages.h"
#include "run/BuildSettings.h"
#include "run/Manifest.h"
#include "run/PictureCache.h"
#include "text/Errors.h"
#include "text/FolderNames.h"
#include "text/TextRules.h"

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
    showPreviewPage(surface, preview, tiledPreviewPage(tiles, preview.previewHeight(), surface.settings().codePage));
}

void naturalPreview(Surface& surface, PreviewSurface& preview)
{
    showPreviewPage(surface, preview, ansiText(linesOfRows(surface, naturalLine), surface.settings().codePage));
}

void singlePicturePreview(Surface& surface, PreviewSurface& preview)
{
    const int selected = surface.selectedRow();
    if (selected < 0 || selected >= surface.rowCount()) return;
    const QString path = previewFilePath(surface);
    writeFileReplacing(path, singlePicturePage(surface.rowAt(selected).address, surface.settings().codePage));
    preview.showInPictureBrowser(path);
}

RunOutcome saveImageList(Surface& surface, PreviewSurface& preview)
{
    RunOutcome outcome;
    saveImageList(surface, preview, outcome);
    return outcome;
}

void saveImageList(Surface& surface, PreviewSurface& preview, RunOutcome& outcome)
{
    const QString name = preview.askText(QStringLiteral("请输入要保存的文件夹名"),
                                         QStringLiteral("文件夹名"), QStringLiteral("网站采集"));
    refuseNamesLeavingSaveRoot(surface, name);
    const QString target = surface.saveRoot() + QStringLiteral("/") + name;
    // A folder that cannot be made is not reported: its downloads fail one by one.
    QDir().mkpath(target);
    surface.setGaugePosition(0);

    // Pictures ②解析 measured in this session come from its cache; the rest travel in
    // parallel and are committed in row order.
    TransferSession net = transfersFor(surface);
    const PictureCache cache(surface.pictureCacheFolder());
    QList<PictureJob> jobs;
    const int count = surface.rowCount();
    for (int i = 0; i < count; ++i) {
        const ImageRow row = surface.rowAt(i);
        const QString extension = extensionFor(row.address);
        PictureJob job;
        job.address = row.address;
        if (!extension.isEmpty()) job.target = target + QStringLiteral("/") + row.caption + extension;
        jobs << job;
    }
    for (PictureJob& job : jobs)
        if (!job.target.isEmpty() && cache.has(job.address)) job.cached = true;

    outcome.startProduct(QString(), target);
    Manifest manifest = Manifest::read(target);
    runPictureBatch(net, jobs, [&](int i, PictureResult& result) {
        const PictureJob& job = jobs.at(i);
        // A handler run by the pump may have shortened the list: its rows are gone.
        if (i < surface.rowCount()) {
            ManifestEntry entry;
            entry.index = i;
            entry.source = job.address;
            entry.time = QDateTime::currentDateTimeUtc();
            if (job.target.isEmpty()) {
                entry.reason = QStringLiteral("地址中没有图片扩展名");
                outcome.passedOver();
            } else if (job.cached ? cache.copyTo(job.address, job.target) : commitDownload(result.body)) {
                entry = savedEntry(i, QString(), job.address, job.target, job.cached ? nullptr : &result.body);
                entry.duplicateOf = outcome.firstWithSameBytes(entry.sha256, job.target);
                outcome.saved();
            } else {
                const Failure failure = job.cached ? pictureFileFailure(job.address, job.target)
                                                   : pictureFailure(job.address, result.body, job.target);
                entry.reason = failure.reason;
                outcome.failed(failure);
            }
            manifest.set(entry);
            surface.pictureHandled(job.address, entry.file.isEmpty() ? QString() : job.target, entry.reason);
        }
        surface.pumpMessages();
        surface.stepGauge();
        surface.setGaugeMaximum(surface.rowCount());
    });
    if (QFileInfo(target).isDir() && !manifest.write(target)) outcome.failed(manifestFailure(target));
    surface.showClosingMessage(QStringLiteral("批量采集完毕！"), outcome);
    surface.openFolder(target);
}
