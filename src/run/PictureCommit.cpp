/*
 * Builds one picture's manifest entry while counting it in the run's outcome. The constructor
 * stamps the index, stage, source and current UTC time. A turn method (pass over, keep, store or
 * fail) then sets the reason or the saved details. settle records the entry and tells the
 * observer.
 */
#include "run/PictureCommit.h"

#include <QDateTime>

#include "net/Transfer.h"
#include "run/Job.h"
#include "run/Outcome.h"
#include "run/PictureCache.h"

PictureCommit::PictureCommit(RunOutcome& outcome, int index, const QString& stage, const QString& source,
                             const QString& target)
    : m_outcome(outcome), m_target(target)
{
    m_entry.index = index;
    m_entry.stage = stage;
    m_entry.source = source;
    m_entry.time = QDateTime::currentDateTimeUtc();
}

void PictureCommit::passOver(const QString& reason)
{
    m_entry.reason = reason;
    m_outcome.passedOver();
}

void PictureCommit::passOverNoExtension() { passOver(QStringLiteral("地址中没有图片扩展名")); }

void PictureCommit::passOverAs(const ManifestEntry& earlier)
{
    // Takes the earlier entry whole, its time and reason included, in place of everything the
    // constructor set.
    m_entry = earlier;
    m_outcome.passedOver();
}

void PictureCommit::keep(const ManifestEntry& earlier)
{
    m_entry = earlier;
    m_outcome.saved();
}

Error PictureCommit::store(TransferResult* result, const PictureCache* cache)
{
    // The cache wins when both are given. With neither, the result is a CannotWrite error for the
    // target, and nothing is counted.
    const Error failed = cache    ? cache->copyTo(m_entry.source, m_target)
                       : result   ? commitDownload(*result)
                                  : Error{Error::Code::CannotWrite, 0, m_target};
    if (failed.isError()) return failed;
    // The result is handed on only when the bytes came from it, not for a copy out of the cache.
    m_entry = savedEntry(m_entry.index, m_entry.stage, m_entry.source, m_target, cache ? nullptr : result);
    m_outcome.saved();
    return Error();
}

void PictureCommit::fail(const Error& error) { fail(failureOf(FailureKind::Picture, m_entry.source, error)); }

void PictureCommit::fail(const Failure& failure)
{
    m_entry.reason = failure.reason;
    m_outcome.failed(failure);
}

void PictureCommit::settle(Manifest& manifest, RunObserver& observer)
{
    // Only an entry with a file is compared. The first picture with a given sha256 is remembered
    // at this target and gets an empty duplicateOf.
    if (!m_entry.file.isEmpty()) m_entry.duplicateOf = m_outcome.firstWithSameBytes(m_entry.sha256, m_target);
    manifest.set(m_entry);
    observer.pictureSettled(m_entry.source, m_entry.file.isEmpty() ? QString() : m_target, m_entry.reason);
}
