#include "cli/SaveCommand.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cerrno>

#include "cli/CommandLine.h"
#include "cli/TerminalRun.h"
#include "cli/StopSignals.h"
#include "preview/PreviewActions.h"
#include "run/BuildSettings.h"
#include "text/Errors.h"

namespace {

// Rows "caption TAB address", one a line; blank lines are ignored.
bool readRows(QFile& input, QList<ImageRow>* rows, QString* error)
{
    QByteArray text;
    if (!readAllUnlessStopped(input.handle(), &text)) {
        const QString name = input.fileName().isEmpty() ? QStringLiteral("-") : input.fileName();
        *error = Cli::tr("cannot read %1: %2").arg(name, qt_error_string(errno));
        return false;
    }
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        const int tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0) {
            *error = Cli::tr("line %1: expected caption<TAB>address").arg(i + 1);
            return false;
        }
        rows->append(ImageRow{line.left(tab), line.mid(tab + 1), {}, {}});
    }
    return true;
}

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
    SaveListRequest request;
    request.rows = run.rows;
    request.folderName = run.folder;
    request.saveRoot = run.batch.saveRoot;
    RunStart start;
    start.limits = run.batch.network.appliedTo(run.settings.networkLimits());
    start.codePage = run.settings.codePage;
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
    if (parser.positionalArguments().size() > 1) return badArguments(command, Cli::tr("at most one FILE"));
    const std::optional<BatchOptions> batch = batchOptions(command, parser);
    if (!batch) return ExitBadArguments;

    QFile input;
    const QString fileName = parser.positionalArguments().value(0);
    if (!openInput(input, fileName, true)) throw KorvaneError(Cli::tr("cannot read %1: %2").arg(fileName, input.errorString()));

    SaveRun run;
    QString error;
    if (!readRows(input, &run.rows, &error)) throw KorvaneError(error);
    run.folder = parser.value(QStringLiteral("folder"));
    run.batch = *batch;
    run.settings = commandSettings(parser);
    return save(run);
}
