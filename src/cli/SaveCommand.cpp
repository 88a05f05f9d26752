#include "cli/SaveCommand.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cerrno>

#include "cli/CommandLine.h"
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

int save(const SaveRun& run)
{
    try {
        requireWritableFolder(run.batch.saveRoot);
    } catch (const KorvaneError& error) {
        return reportUnstarted(QStringLiteral("save"), error, terminalOptions(run.batch));
    }
    SaveListRequest request;
    request.rows = run.rows;
    request.folderName = run.folder;
    // The folder is the root, "/" and its name: the root's own trailing "/" would double it.
    request.saveRoot = run.batch.saveRoot;
    while (request.saveRoot.endsWith(QLatin1Char('/'))) request.saveRoot.chop(1);
    RunStart start = run.settings.runStart();
    start.limits = run.batch.network.appliedTo(start.limits);
    const TerminalOptions options = terminalOptions(run.batch);
    ProgressLine progress;
    progress.quiet = options.quiet;
    TerminalReports<RunObserver> reports(progress, options);
    ImageListSave job(request, start, &reports);
    runToEnd(job, progress);
    return reportEnd(QStringLiteral("save"), job.outcome(), progress, options);
}

} // namespace

int runSave(const QStringList& args)
{
    const QString command = QStringLiteral("save");
    QCommandLineParser parser;
    if (const auto done = parseArguments(*commandForm(command), args, parser)) return *done;
    if (!parser.isSet(QStringLiteral("folder"))) return badArguments(command, Cli::tr("--folder NAME is required"));
    if (const auto refused = refuseSaveFolder(parser.value(QStringLiteral("folder")))) return badArguments(command, *refused);
    if (parser.positionalArguments().size() > 1) return badArguments(command, Cli::tr("at most one FILE"));
    const std::optional<BatchOptions> batch = batchOptions(command, parser);
    if (!batch) return ExitBadArguments;

    QFile input;
    const QString fileName = parser.positionalArguments().value(0);
    const QString shownName = fileName.isEmpty() ? QStringLiteral("-") : fileName;
    if (!openInput(input, fileName, true)) throw KorvaneError(Cli::tr("cannot read %1: %2").arg(shownName, input.errorString()));
    QByteArray text;
    if (!readAllUnlessStopped(input.handle(), &text))
        throw KorvaneError(Cli::tr("cannot read %1: %2").arg(shownName, qt_error_string(errno)));

    SaveRun run;
    QString why;
    const auto rows = readSaveRows(text, shownName, &why);
    if (!rows) return badArguments(command, why);
    run.rows = *rows;
    run.folder = parser.value(QStringLiteral("folder"));
    run.batch = *batch;
    run.settings = commandSettings(parser);
    return save(run);
}
