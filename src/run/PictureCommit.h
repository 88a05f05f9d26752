#pragma once
#include <QString>

#include "files/Error.h"
#include "run/Manifest.h"

class PictureCache;
class RunObserver;
class RunOutcome;
struct Failure;
struct TransferResult;

// One picture of a run in its turn, as a collection and a save settle it alike: its
// manifest entry, what the outcome counts of it and what the observer hears. What decides
// the turn (a size test, a missing folder) stays with the run; this is the bookkeeping.
class PictureCommit {
public:
    // The picture of `source`, index `index` of `stage`, to be saved at `target` (empty:
    // the address names no extension to save it with).
    PictureCommit(RunOutcome& outcome, int index, const QString& stage, const QString& source,
                  const QString& target);

    // The entry as it will be recorded; a rule may add to it (a passed-over size).
    ManifestEntry& entry() { return m_entry; }
    const ManifestEntry& entry() const { return m_entry; }
    const QString& target() const { return m_target; }

    // Not saved, by a rule, for `reason`.
    void passOver(const QString& reason);
    // Not saved: the address names no extension.
    void passOverNoExtension();
    // Passed over as `earlier` recorded it (its answer still fresh).
    void passOverAs(const ManifestEntry& earlier);
    // The file stands as `earlier` recorded it.
    void keep(const ManifestEntry& earlier);
    // Writes the picture at the target: copied from `cache` when given, else from the
    // finished download `result` (none: nothing to write). Counted as saved when it was
    // written; the error is the caller's to count.
    Error store(TransferResult* result, const PictureCache* cache = nullptr);
    // Failed for `error`.
    void fail(const Error& error);
    // Failed as `failure` says, a failure the run names itself.
    void fail(const Failure& failure);

    // Records the entry in `manifest` (a saved picture with the bytes of an earlier one as
    // its duplicate) and tells `observer`.
    void settle(Manifest& manifest, RunObserver& observer);

private:
    RunOutcome& m_outcome;
    ManifestEntry m_entry;
    QString m_target;
};
