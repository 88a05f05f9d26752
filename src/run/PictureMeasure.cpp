#include "run/PictureMeasure.h"

#include <QFileInfo>

#include "files/PictureInfo.h"
#include "net/PictureBatch.h"
#include "run/PictureCache.h"

void measurePictures(TransferSession& net, const PictureCache& cache, const QStringList& addresses,
                     RunOutcome& outcome, const std::function<void(int, const MeasuredPicture&)>& measured)
{
    QList<PictureJob> jobs;
    for (const QString& address : addresses) {
        PictureJob job;
        job.address = address;
        job.target = cache.fileFor(address);
        job.cached = cache.checked(address);           // fetched moments ago in this run
        if (!job.cached) job.conditions = cache.conditions(address);   // fetched before: only if it changed
        jobs << job;
    }
    runPictureBatch(net, jobs, [&](int i, PictureResult& result) {
        const QString& address = jobs.at(i).address;
        const QString file = cache.fileFor(address);
        if (!jobs.at(i).cached && !cache.keep(address, result.body))
            outcome.failed(pictureFailure(address, result.body, file));
        MeasuredPicture picture;
        const QFileInfo info(file);
        if (info.isFile()) {
            picture.file = file;
            picture.bytes = info.size();
            picture.pixels = pictureSize(file);
        }
        measured(i, picture);
    });
}
