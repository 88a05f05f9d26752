/*
 * Runs the save command: runSave checks the arguments and reads caption/address rows from a file
 * or standard input, then save() runs an ImageListSave job to its end with a progress line and
 * terminal reports. A bad argument or bad row returns a bad-arguments status before anything is
 * fetched, while a read failure throws CommandError with the word "cannot_read". json.keys holds
 * an empty outcome from the moment the options are known, so a --json answer has the outcome's
 * keys even when the job never runs.
 */
#include "cli/SaveCommand.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cerrno>

#include "cli/CommandLine.h"
#include "cli/RowOutput.h"
#include "cli/SaveRows.h"
#include "cli/StopSignals.h"
#include "cli/TerminalRun.h"
#include "preview/PreviewActions.h"
#include "marketplaces/CollectorSettings.h"
#include "text/Errors.h"

namespace {

// A save run as plain values.
struct SaveRun {
    QList<ImageRow> rows;
    QString folder;
    BatchOptions batch;
    CollectorSettings settings;
};

int save(const SaveRun& run, JsonAnswer& json)
{
    endIfStopped();
    requireWritableFolder(run.batch.saveRoot);
    SaveListRequest request;
    request.rows = run.rows;
    request.folderName = run.folder;
    // The folder is the root, "/" and its name: the root's own trailing "/" would double it.
    request.saveRoot = run.batch.saveRoot;
    while (request.saveRoot.endsWith(QLatin1Char('/'))) request.saveRoot.chop(1);
    // The settings' run start is taken first, then the batch's network overrides are laid over its
    // limits.
    RunStart start = run.settings.runStart();
    start.limits = run.batch.network.appliedTo(start.limits);
    const TerminalOptions options = terminalOptions(run.batch, json);
    ProgressLine progress;
    progress.quiet = options.quiet;
    // The job reports through `reports`, which draws on `progress`; both are declared before the
    // job, so they are destroyed after it.
    TerminalReports<RunObserver> reports(progress, options);
    ImageListSave job(request, start, &reports);
    runToEnd(job, progress);
    // Filled in before reportEnd, so the answer holds the real outcome whatever status reportEnd
    // returns.
    json.keys = outcomeJson(job.outcome());
    return reportEnd(QStringLiteral("save"), job.outcome(), progress, options);
}

} // namespace

int runSave(const QStringList& args, JsonAnswer& json)
{
    const QString command = QStringLiteral("save");
    QCommandLineParser parser;
    // When parsing already yields a status, the command ends with it.
    if (const auto done = parseArguments(*commandForm(command), args, parser)) return *done;
    if (!parser.isSet(QStringLiteral("folder"))) return badArguments(command, Cli::tr("--folder NAME is required"));
    if (const auto refused = refuseSaveFolder(parser.value(QStringLiteral("folder")))) return badArguments(command, *refused);
    if (parser.positionalArguments().size() > 1) return badArguments(command, Cli::tr("at most one FILE"));
    const std::optional<BatchOptions> batch = batchOptions(command, parser);
    if (!batch) return ExitBadArguments;
    json.wanted = batch->json;
    json.keys = outcomeJson(RunOutcome());

    QFile input;
    const QString fileName = parser.positionalArguments().value(0);
    // With no FILE the input is named "-" in messages.
    const QString shownName = fileName.isEmpty() ? QStringLiteral("-") : fileName;
    const QString cannotRead = QStringLiteral("cannot_read");
    if (!openInput(input, fileName, true))
        throw CommandError(Cli::trBoth("cannot read %1: %2").arg(shownName, input.errorString()), cannotRead);
    QByteArray text;
    // errno is read right after the failed read, before anything else can change it.
    if (!readAllUnlessStopped(input.handle(), &text))
        throw CommandError(Cli::trBoth("cannot read %1: %2").arg(shownName, qt_error_string(errno)), cannotRead);

    SaveRun run;
    QString why;
    const auto rows = readSaveRows(text, shownName, &why);
    if (!rows) return badArguments(command, why);
    run.rows = *rows;
    run.folder = parser.value(QStringLiteral("folder"));
    run.batch = *batch;
    run.settings = commandSettings(parser);
    return save(run, json);
}
