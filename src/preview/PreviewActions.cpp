#include "preview/PreviewActions.h"

#include <QDateTime>
#include <QFileInfo>

#include "files/TextFile.h"
#include "net/OrderedTransfers.h"
#include "net/PictureJob.h"
#include "preview/PreviewPages.h"
#include "run/Manifest.h"
#include "run/PictureCache.h"
#include "run/PictureCommit.h"
#include "run/RunFiles.h"
#include "text/Errors.h"
#include "text/FolderNames.h"
#include "text/TextRules.h"

namespace {

// One line a row, the gauge moving one on for each.
QStringList linesOfRows(const QList<ImageRow>& rows, QString (*line)(const ImageRow&), GaugeState& gauge)
{
    gauge.setPosition(0);
    QStringList lines;
    for (const ImageRow& row : rows) {
        lines << line(row);
        gauge.setMaximum(int(rows.size()));
        gauge.setPosition(gauge.position() + 1);
    }
    return lines;
}

QString writePreview(const QString& currentPath, const QByteArray& page)
{
    const QString path = previewFilePath(currentPath);
    writeRunFile(path, page);
    return path;
}

// A folder name or caption that would lead out of the save root ends the save before
// anything is written.
void refuseNamesLeavingSaveRoot(const QList<ImageRow>& rows, const QString& folder)
{
    const QString refused = QStringLiteral("%1“%2”会指向保存目录之外，没有保存任何图片。");
    if (!staysInside(folder)) throw FileError(refused.arg(QStringLiteral("文件夹名"), folder));
    for (const ImageRow& row : rows)
        if (!staysInside(row.caption)) throw FileError(refused.arg(QStringLiteral("图片编号"), row.caption));
}

} // namespace

QString gridPreview(const QList<ImageRow>& rows, const QString& heightText, const QString& currentPath, int codePage,
                    GaugeState& gauge)
{
    const QStringList tiles = linesOfRows(rows, gridTileLine, gauge);
    // The height is read only now: a bad one ends here, with the gauge full and no file.
    return writePreview(currentPath, tiledPreviewPage(tiles, heightText, codePage));
}

QString naturalPreview(const QList<ImageRow>& rows, const QString& currentPath, int codePage, GaugeState& gauge)
{
    return writePreview(currentPath, ansiText(linesOfRows(rows, naturalLine, gauge), codePage));
}

QString singlePicturePreview(const QString& address, const QString& currentPath, int codePage)
{
    return writePreview(currentPath, singlePicturePage(address, codePage));
}

// ------------------------------------------------------------------ saving the list

QString offeredListFolder() { return QStringLiteral("网站采集"); }

QString listFolderName(const QString& typed)
{
    const QString name = typed.trimmed();
    return name.isEmpty() ? offeredListFolder() : name;
}

struct ImageListSave::State {
    SaveListRequest request;
    QString target;
    std::unique_ptr<PictureCache> cache;
    std::unique_ptr<OrderedTransfers> queue;
    Manifest manifest;
};

ImageListSave::ImageListSave(const SaveListRequest& request, const RunStart& start, RunObserver* observer, QObject* parent)
    : Job(start, observer, parent), d(std::make_unique<State>())
{
    d->request = request;
}

ImageListSave::~ImageListSave() = default;

void ImageListSave::begin()
{
    const QList<ImageRow>& rows = d->request.rows;
    refuseNamesLeavingSaveRoot(rows, d->request.folderName);
    d->target = d->request.saveRoot + QStringLiteral("/") + d->request.folderName;
    // A folder nothing can be saved in ends the save before any picture is asked for.
    requireSaveFolder(d->target);
    setGaugePosition(0);

    if (!d->request.pictureCacheFolder.isEmpty()) d->cache = std::make_unique<PictureCache>(d->request.pictureCacheFolder);
    d->queue = std::make_unique<OrderedTransfers>(net(), OrderedTransfers::lookaheadFor(net().limits()), [this] { changed(); });
    m_outcome.startProduct(QString(), d->target);
    QString passedOver;
    d->manifest = Manifest::read(d->target, &passedOver);
    m_outcome.warn(passedOver);
    for (int i = 0; i < rows.size(); ++i) {
        PictureJob job;
        job.address = rows.at(i).address;
        const QString extension = extensionFor(job.address);
        if (!extension.isEmpty()) job.target = d->target + QStringLiteral("/") + rows.at(i).caption + extension;
        // Pictures ②解析 measured in this session come from its cache.
        job.cached = !job.target.isEmpty() && d->cache && d->cache->has(job.address);
        OrderedTransfers::Step step;
        if (job.fetches()) step.request = pictureRequest(job);
        step.commit = [this, job, i](TransferResult* result) {
            PictureCommit commit(m_outcome, i, QString(), job.address, job.target);
            if (job.target.isEmpty())
                commit.passOverNoExtension();
            else if (const Error failed = commit.store(result, job.cached ? d->cache.get() : nullptr); failed.isError())
                commit.fail(failed);
            commit.settle(d->manifest, observer());
            stepGauge();
            setGaugeMaximum(int(d->request.rows.size()));
            setCounter(QString::number(i + 1));   // the rows done, as the gauge counts them
        };
        d->queue->add(step);
    }
    d->queue->close();
    changed();
}

void ImageListSave::advance()
{
    d->queue->advance();
    if (!d->queue->drained()) return;
    wrapUp();
    m_outcome.closingMessage = QStringLiteral("批量采集完毕！");
    m_outcome.folderToOpen = d->target;
    finish();
}

// The folder's record of what it holds: at the end, and after a stop.
void ImageListSave::wrapUp()
{
    if (!d->queue) return;   // ended before its first picture: nothing to record
    d->queue->cancel();
    if (!QFileInfo(d->target).isDir()) return;
    if (const Error failed = d->manifest.write(d->target); failed.isError())
        m_outcome.failed(manifestFailure(d->target, failed));
}
