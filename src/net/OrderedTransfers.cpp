/*
 * Keeps the queue as a list of entries, each either a step with its transfer's state and result or
 * a gap awaiting fill(). advance() commits from the front for as long as the front entry is done
 * or has no transfer, then startTransfers() starts waiting transfers within the lookahead. A
 * finished transfer only marks its entry done and calls the owner's change callback; committing is
 * left to advance().
 */
#include "net/OrderedTransfers.h"

#include <algorithm>

OrderedTransfers::OrderedTransfers(TransferSession& net, int lookahead, std::function<void()> changed)
    : m_net(net), m_lookahead(std::max(1, lookahead)), m_changed(std::move(changed))
{
}

OrderedTransfers::~OrderedTransfers() { cancel(); }

int OrderedTransfers::lookaheadFor(const NetworkLimits& limits)
{
    // Twice the widest of the limits, never below 64: the defaults 16, 6 and 100 give 200.
    return 2 * std::max({limits.total, limits.perHost, limits.h2Streams, 32});
}

void OrderedTransfers::add(Step step)
{
    if (step.request) ++m_pendingTransfers;
    Entry entry;
    entry.step = std::move(step);
    m_steps.push_back(std::move(entry));
}

void OrderedTransfers::add(const QList<Step>& steps)
{
    for (const Step& step : steps) add(step);
}

int OrderedTransfers::addGap()
{
    // Keys start at 1, because 0 marks an entry that is a step.
    const int gap = m_nextGap++;
    Entry entry;
    entry.gap = gap;
    m_steps.push_back(std::move(entry));
    return gap;
}

void OrderedTransfers::fill(int gap, const QList<Step>& steps)
{
    const auto at = std::find_if(m_steps.begin(), m_steps.end(), [gap](const Entry& e) { return e.gap == gap; });
    if (at == m_steps.end()) return;
    for (const Step& step : steps) {
        if (step.request) ++m_pendingTransfers;
        Entry entry;
        entry.step = step;
        // Each step is inserted before the gap, so the steps keep their order. A gap already
        // filled or never made is left alone.
        m_steps.insert(at, std::move(entry));
    }
    m_steps.erase(at);
}

void OrderedTransfers::advance()
{
    while (!m_steps.empty()) {
        Entry& first = m_steps.front();
        if (first.gap > 0 || first.state == Entry::State::Running) break;
        if (first.state == Entry::State::Waiting && first.step.request) break;   // its transfer is still to start
        // Taken off the queue before its commit: a commit that throws has been committed.
        Entry entry = std::move(first);
        m_steps.pop_front();
        if (entry.step.request) --m_pendingTransfers;
        if (entry.step.commit) entry.step.commit(entry.step.request ? &entry.result : nullptr);
    }
    startTransfers();
}

// The transfers of the first `lookahead` steps that have one, whatever their state: a gap
// filled near the front gets its transfers started even while later ones run.
void OrderedTransfers::startTransfers()
{
    int seen = 0;
    for (auto it = m_steps.begin(); it != m_steps.end() && seen < m_lookahead; ++it) {
        Entry& entry = *it;
        if (entry.gap > 0 || !entry.step.request) continue;
        // Running and done steps count too, so at most lookahead transfers are ever started and
        // not yet committed.
        ++seen;
        if (entry.state != Entry::State::Waiting) continue;
        entry.state = Entry::State::Running;
        // The entry's address holds while the transfer runs, because std::list never moves its
        // elements.
        entry.transfer = m_net.start(*entry.step.request, [this, &entry](TransferResult result) {
            entry.result = std::move(result);
            entry.state = Entry::State::Done;
            if (m_changed) m_changed();
        });
    }
}

void OrderedTransfers::cancel()
{
    // Only running transfers are cancelled: waiting ones were never started, and done ones have
    // already reported.
    for (Entry& entry : m_steps)
        if (entry.state == Entry::State::Running) m_net.cancel(entry.transfer);
    m_steps.clear();
    m_pendingTransfers = 0;
}
