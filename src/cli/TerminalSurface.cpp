/*
 * Adapts MemorySurface to a terminal. The list, gauge and counter stay in memory, while these
 * overrides send progress to the ProgressLine, messages to stdout or stderr, and stop requests to
 * the signal flag. runBatch wraps a collect or save and prints the JSON outcome when asked, even
 * for a stopped run. showClosingMessage adds the failure lines and the summary after the base
 * class's message.
 */
#include "cli/TerminalSurface.h"

#include <QDir>
#include <QTextStream>

#include "cli/CommandLine.h"
#include "cli/RowOutput.h"
#include "cli/StopSignals.h"

TerminalSurface::TerminalSurface(Messages messages, const BuildSettings& settings)
    : m_messages(messages)
{
    buildSettings = settings;
    limits = settings.networkLimits();
}

TerminalSurface::TerminalSurface(const BatchOptions& options, const BuildSettings& settings)
    : TerminalSurface(options.json ? Messages::ToStderr : Messages::ToStdout, settings)
{
    root = options.saveRoot;
    // Applied on top of the settings' limits that the delegated constructor set, so the command
    // line wins.
    limits = options.network.appliedTo(limits);
    progress.quiet = options.quiet;
    m_json = options.json;
    m_verbose = options.verbose;
}

int TerminalSurface::runBatch(const std::function<void(RunOutcome&)>& run)
{
    RunOutcome outcome;
    const auto printOutcome = [&](bool stopped) {
        if (!m_json) return;
        QJsonObject json = outcomeJson(outcome);
        json.insert(QStringLiteral("stopped"), stopped);
        printJson(json);
    };
    try {
        run(outcome);
    } catch (const RunStopped&) {
        progress.end();
        printOutcome(true);
        throw;
    }
    printOutcome(false);
    return outcome.failures().isEmpty() ? ExitDone : ExitSomeFailed;
}

void TerminalSurface::pictureHandled(const QString& address, const QString& file, const QString& reason)
{
    if (!m_verbose) return;
    progress.note(file.isEmpty() ? Cli::tr("%1: not saved: %2").arg(address, reason)
                                 : Cli::tr("%1 -> %2").arg(address, QDir::toNativeSeparators(file)));
}

bool TerminalSurface::stopRequested() const { return stopSignalled(); }

void TerminalSurface::print(const QString& text)
{
    progress.end();
    if (m_messages == Messages::ToStdout) QTextStream(stdout) << text << '\n';
    else QTextStream(stderr) << text << '\n';
}

void TerminalSurface::showMessage(const QString& text) { print(text); }

bool TerminalSurface::askOkCancel(const QString& text)
{
    print(text);
    // The terminal never prompts: the text is printed and the answer is always OK, so a run never
    // waits for input.
    return true;
}

void TerminalSurface::reportFailures(const RunOutcome& outcome)
{
    progress.end();
    QTextStream err(stderr);
    for (const Failure& failure : outcome.failures())
        err << (failure.address.isEmpty() ? Cli::tr("failed: %1").arg(failure.reason)
                                          : Cli::tr("failed: %1: %2").arg(failure.address, failure.reason))
            << '\n';
}

void TerminalSurface::showClosingMessage(const QString& text, const RunOutcome& outcome)
{
    Surface::showClosingMessage(text, outcome);   // the message, with its failure line
    reportFailures(outcome);
    QTextStream err(stderr);
    // The summary is left out when nothing was produced or when quiet; the failure lines above are
    // printed either way.
    if (outcome.products().isEmpty() || progress.quiet) return;
    err << Cli::tr("%1 saved, %2 passed over, %3 failed")
               .arg(outcome.savedCount()).arg(outcome.passedOverCount()).arg(outcome.failures(FailureKind::Picture).size())
        << '\n';
    if (outcome.duplicateCount() > 0)
        err << Cli::tr("duplicate pictures (the same bytes as an earlier one): %1").arg(outcome.duplicateCount()) << '\n';
}
