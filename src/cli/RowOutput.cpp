/*
 * Turns image rows, run outcomes and listings into JSON or tab-separated text, and settles the
 * exit status once standard output is flushed. outcomeJson and listingJson both build their
 * failures with failureJson, so every failure has the same keys. printJson writes each object
 * straight to stdout and flushes it, so a pipe reader gets each line as soon as it is written.
 * finishStdout is a command's last step and raises the status only when output was lost while a
 * reader was still there.
 */
#include "cli/RowOutput.h"

#include <QJsonDocument>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/CommandLine.h"
#include "files/PictureInfo.h"

QJsonArray rowsJson(const QList<ImageRow>& rows)
{
    QJsonArray array;
    for (const ImageRow& row : rows) {
        QJsonObject object{{"caption", row.caption}, {"address", row.address}, {"info", row.info}, {"site", row.site}};
        // Rows that were never measured get no "width" or "height" keys rather than zeros.
        if (row.pixels.isValid()) {
            object.insert(QStringLiteral("width"), row.pixels.width());
            object.insert(QStringLiteral("height"), row.pixels.height());
        }
        // The key is present only when the row has a value for it.
        if (row.original) object.insert(QStringLiteral("original"), *row.original);
        if (!row.source.isEmpty()) object.insert(QStringLiteral("source"), row.source);
        array.append(object);
    }
    return array;
}

void printRows(QTextStream& out, const QList<ImageRow>& rows)
{
    for (const ImageRow& row : rows) {
        out << row.caption << '\t' << row.address << '\t' << row.info << '\t' << row.site;
        if (row.pixels.isValid()) out << '\t' << sizeText(row.pixels);
        out << '\n';
    }
}

void printJson(const QJsonObject& object)
{
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    // toJson already yields UTF-8 bytes, which fwrite passes on unchanged; the flush after each
    // object pushes the line out at once and lets a write error show up in stdout's error flag,
    // which finishStdout checks.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

namespace {

// A failure for scripts: the Chinese reason beside its stable word, and the HTTP status
// where an answer came.
QJsonObject failureJson(const Failure& failure)
{
    QJsonObject object{{"address", failure.address}, {"reason", failure.reason}, {"error", failure.word}};
    // A status of 0 or less means no answer came, so the key is left out.
    if (failure.status > 0) object.insert(QStringLiteral("status"), failure.status);
    return object;
}

QJsonArray failuresJson(const ProductOutcome& product, std::initializer_list<FailureKind> kinds)
{
    QJsonArray array;
    for (const Failure& failure : product.failed) {
        // Failures of other kinds are skipped; outcomeJson calls this with different kind lists to
        // split one product's failures into separate arrays.
        if (std::find(kinds.begin(), kinds.end(), failure.kind) == kinds.end()) continue;
        QJsonObject object = failureJson(failure);
        // Pictures get no "page" key; DescriptionPage is labelled "description", and every other
        // kind passed here (ProductPage, BlankLine) is labelled "product".
        if (failure.kind != FailureKind::Picture)
            object.insert(QStringLiteral("page"), failure.kind == FailureKind::DescriptionPage ? QStringLiteral("description")
                                                                                               : QStringLiteral("product"));
        array.append(object);
    }
    return array;
}

} // namespace

QJsonObject outcomeJson(const RunOutcome& outcome)
{
    QJsonArray products;
    for (const ProductOutcome& product : outcome.products()) {
        QJsonObject object{{"address", product.address},
                           {"folder", product.folder},
                           {"saved", product.saved},
                           {"passedOver", product.passedOver},
                           {"failed", failuresJson(product, {FailureKind::Picture})},
                           {"pages", failuresJson(product, {FailureKind::ProductPage, FailureKind::DescriptionPage,
                                                            FailureKind::BlankLine})}};
        const QList<Failure> manifest = product.failures(FailureKind::Manifest);
        // Only the first manifest failure of a product is reported, as a single object rather than
        // an array.
        if (!manifest.isEmpty()) object.insert(QStringLiteral("manifest"), failureJson(manifest.first()));
        products.append(object);
    }
    const auto count = [&](FailureKind kind) { return int(outcome.failures(kind).size()); };
    return QJsonObject{{"saved", outcome.savedCount()},
                       {"passedOver", outcome.passedOverCount()},
                       {"failed", count(FailureKind::Picture)},
                       {"pagesFailed", count(FailureKind::ProductPage) + count(FailureKind::DescriptionPage)},
                       {"blankLines", count(FailureKind::BlankLine)},
                       {"manifestsFailed", count(FailureKind::Manifest)},
                       {"duplicates", outcome.duplicateCount()},
                       {"products", products}};
}

QJsonObject listingJson(const QString& title, const QList<ImageRow>& rows, const QList<Failure>& pages)
{
    QJsonArray failed;
    for (const Failure& page : pages) failed.append(failureJson(page));
    // "pagesFailed" is always the length of "pages".
    return {{"title", title}, {"rows", rowsJson(rows)}, {"pagesFailed", failed.size()}, {"pages", failed}};
}

namespace {

// Whether standard output is a pipe or socket whose reader has gone.
bool readerGone()
{
    struct stat info {};
    // A regular file, a terminal, or an fstat failure counts as a reader still present.
    if (::fstat(STDOUT_FILENO, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) return false;
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    // A zero timeout makes poll return at once; POLLERR or POLLHUP on the write end means the read
    // end was closed.
    return ::poll(&out, 1, 0) == 1 && (out.revents & (POLLERR | POLLHUP)) != 0;
}

} // namespace

int finishStdout(int status)
{
    // Cleared first so that any errno read below was set by this flush.
    errno = 0;
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    // The status passes unchanged when everything was written, when the write failed with EPIPE,
    // or when the pipe's reader has gone.
    if (!failed || errno == EPIPE || readerGone()) return status;
    // A write that failed before this flush has left no errno behind.
    const QString reason = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QString();
    QTextStream(stderr) << (reason.isEmpty() ? Cli::tr("korvane-cli: cannot write to standard output")
                                             : Cli::tr("korvane-cli: cannot write to standard output: %1").arg(reason))
                        << '\n';
    // A stopped run keeps its status; any other status becomes ExitError, so a command that
    // succeeded but lost its output does not report success.
    return status == ExitStopped ? status : ExitError;
}
