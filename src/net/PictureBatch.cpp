#include "net/PictureBatch.h"

#include "net/Http.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Jobs started ahead of the commit: enough to keep every connection busy, few enough
// that a stage ended early wastes little.
constexpr int kLookahead = 64;

struct Slot {
    enum class Step { NotStarted, Running, Done } step = Step::NotStarted;
    int transfer = 0;
    PictureResult result;
};

class Batch {
public:
    Batch(TransferSession& net, const QList<PictureJob>& jobs) : m_net(net), m_jobs(jobs), m_slots(jobs.size()) {}

    ~Batch()
    {
        for (Slot& slot : m_slots)
            if (slot.step == Slot::Step::Running) m_net.drop(slot.transfer);
    }

    void run(const std::function<void(int, PictureResult&)>& commit)
    {
        for (int next = 0; next < m_jobs.size();) {
            const int end = std::min<int>(int(m_jobs.size()), next + kLookahead);
            for (int i = next; i < end; ++i) advance(i);
            if (m_slots[next].step != Slot::Step::Done) {
                m_net.step();
                continue;
            }
            while (next < m_jobs.size() && (advance(next), m_slots[next].step == Slot::Step::Done)) {
                m_net.checkStop();   // a stop asked for during the last commit ends it here
                commit(next, m_slots[next].result);
                m_slots[next].result = PictureResult();   // a file left uncommitted goes now
                ++next;
            }
        }
    }

private:
    // Moves job `i` on as far as its transfer allows without waiting.
    void advance(int i)
    {
        Slot& slot = m_slots[i];
        const PictureJob& job = m_jobs.at(i);
        switch (slot.step) {
        case Slot::Step::NotStarted:
            if (job.cached || (job.target.isEmpty() && !job.accept)) {
                slot.step = Slot::Step::Done;
                break;
            }
            slot.transfer = m_net.add(pictureRequest(job));
            slot.step = Slot::Step::Running;
            break;
        case Slot::Step::Running:
            if (!m_net.isDone(slot.transfer)) break;
            slot.result.body = m_net.take(slot.transfer);
            slot.result.fetched = true;
            slot.step = Slot::Step::Done;
            break;
        case Slot::Step::Done:
            break;
        }
    }

    TransferSession& m_net;
    const QList<PictureJob>& m_jobs;
    std::vector<Slot> m_slots;
};

} // namespace

TransferRequest pictureRequest(const PictureJob& job)
{
    TransferRequest request = pictureDownload(job.address, job.target);
    request.headers = job.conditions;
    request.accept = job.accept;
    // A body with nowhere to go (no target, or its folder missing) is still asked for
    // when its answer decides something, and never kept.
    if (job.accept && (job.target.isEmpty() || !QFileInfo(job.target).absoluteDir().exists())) {
        request.file.clear();
        request.accept = [](const TransferResult&) { return false; };
    }
    return request;
}

void runPictureBatch(TransferSession& net, const QList<PictureJob>& jobs,
                     const std::function<void(int, PictureResult&)>& commit)
{
    Batch(net, jobs).run(commit);
}
