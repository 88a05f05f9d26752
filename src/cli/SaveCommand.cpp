#include "cli/SaveCommand.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include "cli/CommandLine.h"
#include "cli/SaveRows.h"
#include "cli/TerminalSurface.h"
#include "preview/MemoryPreviewSurface.h"
#include "preview/PreviewActions.h"
#include "run/BuildSettings.h"
#include "text/Errors.h"

namespace {

// A save run as plain values.
struct SaveRun {
    QList<ImageRow> rows;
    QString folder;
    BatchOptions batch;
    BuildSettings settings;
};

int save(const SaveRun& run)
{
    requireWritableFolder(run.batch.saveRoot);
    TerminalSurface surface(run.batch, run.settings);
    // The folder is the root, "/" and its name: the root's own trailing "/" would double it.
    while (surface.root.endsWith(QLatin1Char('/'))) surface.root.chop(1);
    surface.rows = run.rows;
    MemoryPreviewSurface preview;
    preview.answer = run.folder;
    return surface.runBatch([&](RunOutcome& outcome) { saveImageList(surface, preview, outcome); });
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
    if (!openInput(input, fileName, true)) throw KorvaneError(Cli::tr("cannot read %1: %2").arg(fileName, input.errorString()));

    SaveRun run;
    QString why;
    const auto rows = readSaveRows(input, fileName.isEmpty() ? QStringLiteral("-") : fileName, &why);
    if (!rows) return badArguments(command, why);
    run.rows = *rows;
    run.folder = parser.value(QStringLiteral("folder"));
    run.batch = *batch;
    run.settings = commandSettings(parser);
    return save(run);
}
