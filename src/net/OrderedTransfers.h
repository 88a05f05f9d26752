#pragma once
#include <QList>
#include <functional>
#include <list>
#include <optional>

#include "net/Transfer.h"

// Work that is committed in order while its transfers run in parallel: the files, numbers,
// progress and messages come out as if one step ran after another. Each step may carry a
// transfer; the transfers of the steps ahead of the commit start on the session (within
// `lookahead` steps whose transfers are started and not yet committed), and each step is
// committed as soon as its transfer, if any, and every step before it are done. A step whose
// content is not known yet (the pictures of a page still on its way) holds its place with a
// gap: the steps before it commit, those after it start their transfers, and it is filled
// later.
//
// Nothing is committed from the session's callbacks: the queue tells its owner that
// something changed, and the owner calls advance() where its errors are handled.
class OrderedTransfers {
public:
    // `result` is the step's transfer result, or null for a step without a transfer.
    using Commit = std::function<void(TransferResult* result)>;
    struct Step {
        std::optional<TransferRequest> request;
        Commit commit;
    };

    OrderedTransfers(TransferSession& net, int lookahead, std::function<void()> changed);
    // Transfers started ahead of the commit: enough to keep every connection and stream the
    // limits allow busy, few enough that a run ended early wastes little.
    static int lookaheadFor(const NetworkLimits& limits);
    ~OrderedTransfers();
    OrderedTransfers(const OrderedTransfers&) = delete;
    OrderedTransfers& operator=(const OrderedTransfers&) = delete;

    void add(Step step);
    void add(const QList<Step>& steps);
    // A place for steps to come; returns its key for fill().
    int addGap();
    // Puts `steps` (none: nothing) in the gap's place.
    void fill(int gap, const QList<Step>& steps);
    // No more steps are coming: once every step is committed, the queue is drained.
    void close() { m_closed = true; }
    bool drained() const { return m_closed && m_steps.empty(); }
    // Steps with a transfer that are not committed yet, started or not.
    int pendingTransfers() const { return m_pendingTransfers; }

    // Commits what can be committed, in order, and starts the transfers that fit. A commit
    // that throws leaves its step committed and the exception to the caller.
    void advance();
    // Cancels every transfer; the steps not committed are forgotten.
    void cancel();

private:
    struct Entry {
        enum class State { Waiting, Running, Done } state = State::Waiting;
        Step step;
        int gap = 0;              // > 0: a gap, not a step
        int transfer = 0;
        TransferResult result;
    };

    void startTransfers();

    TransferSession& m_net;
    const int m_lookahead;
    std::function<void()> m_changed;
    std::list<Entry> m_steps;
    int m_pendingTransfers = 0;
    int m_nextGap = 1;
    bool m_closed = false;
};
