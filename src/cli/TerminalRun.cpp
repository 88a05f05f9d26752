/*
 * Connects a running Job to the terminal. TerminalReports forwards the run's gauge, byte count,
 * per-picture results and notes to a shared ProgressLine. runToEnd drives the job on a local event
 * loop while it redraws that line. reportEnd turns the finished RunOutcome into stderr lines, the
 * JSON answer and an exit status. Printing ends the progress line first so text does not mix with
 * the redraw.
 */
#include "cli/TerminalRun.h"

#include <QDir>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

#include "cli/CliTranslation.h"
#include "cli/CommandLine.h"
#include "cli/StopSignals.h"
#include "marketplaces/ProductCollection.h"
#include "webpages/DynamicCollector.h"
#include "webpages/StaticCollector.h"

template <typename Observer>
void TerminalReports<Observer>::pictureSettled(const QString& address, const QString& file, const QString& reason)
{
    // A line per picture only with --verbose; an empty file takes the "not saved" form, with the
    // reason.
    if (!m_options.verbose) return;
    m_progress.note(file.isEmpty() ? Cli::tr("%1: not saved: %2").arg(address, reason)
                                   : Cli::tr("%1 -> %2").arg(address, QDir::toNativeSeparators(file)));
}

template <typename Observer> void TerminalReports<Observer>::note(const QString& text)
{
    printMessage(text, m_progress, m_options);
}

TerminalOptions terminalOptions(const BatchOptions& batch, JsonAnswer& json)
{
    TerminalOptions options;
    options.quiet = batch.quiet;
    options.verbose = batch.verbose;
    options.json = &json;
    // With --json, standard output carries the answer, so messages move to stderr.
    options.messagesToStderr = batch.json;
    return options;
}

// Explicit instantiations: the out-of-line members are defined only here, so each observer kind
// used with TerminalReports must be listed.
template class TerminalReports<RunObserver>;
template class TerminalReports<CollectionObserver>;
template class TerminalReports<StaticPageObserver>;
template class TerminalReports<DynamicPageObserver>;

void runToEnd(Job& job, ProgressLine& progress)
{
    QEventLoop loop;
    QObject::connect(&job, &Job::finished, &loop, &QEventLoop::quit);
    // The watch lives as long as the loop, so a signal during the run calls job.stop and the loop
    // quits once the job reports finished.
    const StopSignalWatch stop([&job] { job.stop(); });
    QTimer redraw;
    QObject::connect(&redraw, &QTimer::timeout, [&progress] { progress.refresh(); });
    // Redraws every 100 ms while the loop runs; the refresh after exec shows the final counts.
    redraw.start(100);
    job.start();
    loop.exec();   // `finished` always comes from the event loop
    progress.refresh();
}

void printMessage(const QString& text, ProgressLine& progress, const TerminalOptions& options)
{
    // Quiet drops messages only when they go to stderr; those bound for stdout still print.
    if (options.messagesToStderr && options.quiet) return;
    progress.end();
    if (options.messagesToStderr) QTextStream(stderr) << text << '\n';
    else QTextStream(stdout) << text << '\n';
}

void reportFailures(const RunOutcome& outcome, ProgressLine& progress)
{
    progress.end();
    QTextStream err(stderr);
    for (const Failure& failure : outcome.failures())
        err << (failure.address.isEmpty() ? Cli::tr("failed: %1").arg(failure.reason)
                                          : Cli::tr("failed: %1: %2").arg(failure.address, failure.reason))
            << '\n';
}

int reportEnd(const QString& command, const RunOutcome& outcome, ProgressLine& progress, const TerminalOptions& options)
{
    progress.end();
    for (const QString& warning : outcome.warnings()) QTextStream(stderr) << warning << '\n';
    // Recorded before any early return, so a stopped or failed run reaches the JSON answer too.
    if (options.json) options.json->endedAs(outcome);
    if (outcome.stopped) {
        QTextStream(stderr) << QStringLiteral("已停止采集") << '\n';
        return ExitStopped;
    }
    if (outcome.error) {
        QTextStream(stderr) << "korvane-cli " << command << ": " << outcome.error->text << '\n';
        return ExitError;
    }
    if (options.closingMessage && !outcome.closingMessage.isEmpty())
        printMessage(outcome.closingText(outcome.closingMessage), progress, options);
    reportFailures(outcome, progress);
    // Skipped for a run with no products, or when quiet. With 5 saved, 2 passed over and 1 picture
    // failure it prints "5 saved, 2 passed over, 1 failed".
    if (options.summary && !outcome.products().isEmpty() && !options.quiet) {
        QTextStream err(stderr);
        err << Cli::tr("%1 saved, %2 passed over, %3 failed")
                   .arg(outcome.savedCount()).arg(outcome.passedOverCount()).arg(outcome.failures(FailureKind::Picture).size())
            << '\n';
        if (outcome.duplicateCount() > 0)
            err << Cli::tr("duplicate pictures (the same bytes as an earlier one): %1").arg(outcome.duplicateCount()) << '\n';
    }
    // Failures of any kind, not only pictures, give ExitSomeFailed.
    return outcome.failures().isEmpty() ? ExitDone : ExitSomeFailed;
}
