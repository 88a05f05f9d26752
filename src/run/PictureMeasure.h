#pragma once
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "net/OrderedTransfers.h"
#include "run/Job.h"
#include "run/Outcome.h"

class PictureCache;
class TransferSession;

// A picture measured from its downloaded bytes.
struct MeasuredPicture {
    QString file;        // the cached copy; empty when there is none
    qint64 bytes = -1;   // -1: the download failed
    QSize pixels;        // invalid when the bytes are no picture Qt can read
    std::optional<Failure> failure;   // why the download could not be kept
};

// Downloads each address into `cache` on the session's parallel transfers and hands each
// measurement to `measured` in index order. An address fetched before in the session is
// asked for again, conditionally where the server gave validators, so a picture that
// changed is measured as it is now; one `cache` fetched in this run already is not. A
// failed download comes with its measurement: the owner decides whether it counts. The
// addresses at the indexes of `typedOnly` are pictures only where their answer says so (an
// image/* Content-Type): any other answer ends at its headers, unkept. Driven by its owner:
// it calls `changed` when something arrived, and the owner calls advance().
class PictureMeasuring {
public:
    PictureMeasuring(TransferSession& net, const PictureCache& cache, const QStringList& addresses,
                     std::function<void(int index, const MeasuredPicture&)> measured, std::function<void()> changed,
                     const QSet<int>& typedOnly = {});

    void advance() { m_queue.advance(); }
    bool done() const { return m_queue.drained(); }

private:
    OrderedTransfers m_queue;
};

// Measuring as a run of its own: the addresses fetched into a cache of the run (a
// temporary folder), each measurement handed to `measured` in order, each failed download
// counted in the outcome; the gauge moves one on for each.
class MeasuringRun : public Job {
    Q_OBJECT
public:
    MeasuringRun(const QStringList& addresses, std::function<void(int index, const MeasuredPicture&)> measured,
                 const RunStart& start, RunObserver* observer, QObject* parent = nullptr);
    ~MeasuringRun() override;

protected:
    void begin() override;
    void advance() override;

private:
    QStringList m_addresses;
    std::function<void(int, const MeasuredPicture&)> m_measured;
    std::unique_ptr<PictureCache> m_cache;
    std::unique_ptr<PictureMeasuring> m_measuring;
};
