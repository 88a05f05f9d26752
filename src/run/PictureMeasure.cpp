/*
 * Measures pictures by fetching them into a PictureCache through an OrderedTransfers queue. Each
 * address gets one step: a request only when the cache has not checked it in this run, and a
 * commit that keeps the answer and reports bytes, pixels or a failure under its index.
 * MeasuringRun wraps this as a Job with its own temporary cache. It counts failures in its outcome
 * and steps the gauge once per address while advance drives the queue.
 */
#include "run/PictureMeasure.h"

#include <QFileInfo>

#include "files/PictureInfo.h"
#include "net/PictureJob.h"
#include "run/PictureCache.h"

namespace {

bool saysPicture(const TransferResult& headers)
{
    // Trims and lowercases first, so " Image/PNG" counts as a picture.
    return headers.contentType.trimmed().toLower().startsWith("image/");
}

} // namespace

PictureMeasuring::PictureMeasuring(TransferSession& net, const PictureCache& cache, const QStringList& addresses,
                                   std::function<void(int, const MeasuredPicture&)> measured,
                                   std::function<void()> changed, const QSet<int>& typedOnly)
    : m_queue(net, OrderedTransfers::lookaheadFor(net.limits()), std::move(changed))
{
    for (int i = 0; i < addresses.size(); ++i) {
        const QString address = addresses.at(i);
        PictureJob job;
        job.address = address;
        job.target = cache.fileFor(address);
        job.cached = cache.checked(address);   // fetched moments ago in this run
        if (!job.cached) job.conditions = cache.conditions(address);   // fetched before: only if it changed
        if (typedOnly.contains(i)) job.accept = saysPicture;
        OrderedTransfers::Step step;
        // A cached address gets no request, so its commit runs with no result and measures the
        // file already kept.
        if (!job.cached) step.request = pictureRequest(job);
        // The cache is captured by reference, so it must outlive the queue's last commit.
        step.commit = [&cache, address, i, measured](TransferResult* result) {
            MeasuredPicture picture;
            const QString file = cache.fileFor(address);
            if (result) {
                // A body that came now was measured as it came: its file need not be read.
                const bool downloaded = result->ok() && result->file;
                if (const Error failed = cache.keep(address, *result); failed.isError()) {
                    picture.failure = failureOf(FailureKind::Picture, address, failed);
                } else if (downloaded) {
                    picture.file = file;
                    picture.bytes = result->bytes;
                    picture.pixels = result->pixels;
                    measured(i, picture);
                    return;
                }
            }
            // Reached when no fresh body was measured: a cached address, a 304, or a failure.
            // Whatever file is kept now is read; a failed keep has removed it, so bytes stays -1.
            const QFileInfo info(file);
            if (info.isFile()) {
                picture.file = file;
                picture.bytes = info.size();
                picture.pixels = pictureSize(file);
            }
            measured(i, picture);
        };
        m_queue.add(step);
    }
    m_queue.close();
}

MeasuringRun::MeasuringRun(const QStringList& addresses, std::function<void(int, const MeasuredPicture&)> measured,
                           const RunStart& start, RunObserver* observer, QObject* parent)
    : Job(start, observer, parent), m_addresses(addresses), m_measured(std::move(measured))
{
}

MeasuringRun::~MeasuringRun() = default;

void MeasuringRun::begin()
{
    m_cache = std::make_unique<PictureCache>(QString());   // a temporary folder for this run
    setGaugePosition(0);
    setGaugeMaximum(int(m_addresses.size()));
    m_measuring = std::make_unique<PictureMeasuring>(
        net(), *m_cache, m_addresses,
        [this](int i, const MeasuredPicture& picture) {
            if (picture.failure) m_outcome.failed(*picture.failure);
            m_measured(i, picture);
            stepGauge();
        },
        [this] { changed(); });
    changed();
}

void MeasuringRun::advance()
{
    m_measuring->advance();
    // The run finishes only after every step has committed, so by then the gauge has stepped once
    // per address.
    if (m_measuring->done()) finish();
}
