#include "run/PictureMeasure.h"

#include <QFileInfo>

#include "files/PictureInfo.h"
#include "net/PictureJob.h"
#include "run/PictureCache.h"

PictureMeasuring::PictureMeasuring(TransferSession& net, const PictureCache& cache, const QStringList& addresses,
                                   RunOutcome* failures, std::function<void(int, const MeasuredPicture&)> measured,
                                   std::function<void()> changed)
    : m_queue(net, OrderedTransfers::lookaheadFor(net.limits()), std::move(changed))
{
    for (int i = 0; i < addresses.size(); ++i) {
        const QString address = addresses.at(i);
        PictureJob job;
        job.address = address;
        job.target = cache.fileFor(address);
        job.cached = cache.checked(address);   // fetched moments ago in this run
        if (!job.cached) job.conditions = cache.conditions(address);   // fetched before: only if it changed
        OrderedTransfers::Step step;
        if (!job.cached) step.request = pictureRequest(job);
        step.commit = [&cache, address, i, failures, measured](TransferResult* result) {
            if (result) {
                if (const Error failed = cache.keep(address, *result); failed.isError() && failures)
                    failures->failed(failureOf(FailureKind::Picture, address, failed));
            }
            MeasuredPicture picture;
            const QString file = cache.fileFor(address);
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
