/*
 * Runs the collect command. It parses the options, gathers the marketplace and product addresses
 * from the command line and from -i files, and then runs one ProductCollection to its end.
 * CollectReports connects the job's progress to the terminal line. collect joins the settings
 * file, the command-line network overrides and the boxes into the request and run start. It
 * returns the exit status and fills the JSON keys from the outcome.
 */
#include "cli/CollectCommand.h"

#include <QFile>

#include <cerrno>

#include "cli/CommandLine.h"
#include "cli/RowOutput.h"
#include "cli/StopSignals.h"
#include "cli/TerminalRun.h"
#include "marketplaces/ProductCollection.h"
#include "marketplaces/CollectorSettings.h"
#include "text/Errors.h"
#include "text/TextRules.h"

namespace {

// The product counter of the progress line follows the run.
class CollectReports : public TerminalReports<CollectionObserver> {
public:
    using TerminalReports::TerminalReports;
    // The job counts products from 0, while the line shows them from 1: index 0 of 12 is shown as
    // 1 of 12.
    void productStarted(int index, int count) override { m_progress.product(index + 1, count); }
};

// A collect run as plain values.
struct CollectRun {
    const MarketRules* rules = nullptr;
    QStringList lines;
    bool main = true;
    bool desc = false;
    BatchOptions batch;
    CollectorSettings settings;
};

int collect(const CollectRun& run, JsonAnswer& json)
{
    endIfStopped();
    // This runs before the job is built, so a save root that cannot be written ends the command,
    // through the thrown CommandError, before any transfer starts.
    requireWritableFolder(run.batch.saveRoot);
    CollectionRequest request;
    request.rules = run.rules;
    request.lines = run.lines;
    request.mainBox = run.main;
    request.descBox = run.desc;
    request.saveRoot = run.batch.saveRoot;
    request.marketplaces = run.settings.marketplaces;
    // A product page that cannot be fetched is that product's failure: a batch goes on.
    request.pageFailureEndsRun = false;
    RunStart start = run.settings.runStart();
    // The command's --parallel, --retries and other options are laid over the limits from the
    // settings file.
    start.limits = run.batch.network.appliedTo(start.limits);
    const TerminalOptions options = terminalOptions(run.batch, json);
    ProgressLine progress;
    progress.quiet = options.quiet;
    CollectReports reports(progress, options);
    ProductCollection job(request, start, &reports);
    runToEnd(job, progress);
    // The keys are taken from the finished outcome, which replaces the empty outcome set in
    // runCollect.
    json.keys = outcomeJson(job.outcome());
    return reportEnd(QStringLiteral("collect"), job.outcome(), progress, options);
}

// The addresses of an -i file ("-": standard input), blank lines left out; each must be
// a web address. Nothing, with `why` set, when the file cannot be read or a line is not one.
std::optional<QStringList> addressesOf(const QString& name, QString* why)
{
    QFile file;
    if (!openInput(file, name)) {
        *why = Cli::tr("cannot read %1: %2").arg(name, file.errorString());
        return std::nullopt;
    }
    QByteArray text;
    if (!readAllUnlessStopped(file.handle(), &text)) {
        *why = Cli::tr("cannot read %1: %2").arg(name, qt_error_string(errno));
        return std::nullopt;
    }
    // Line numbers in the error count blank lines too, so they match the file. An address is kept
    // as it is written; only the check trims it.
    const QStringList lines = splitLines(QString::fromUtf8(text));
    QStringList addresses;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().isEmpty()) continue;
        if (!isWebAddress(lines.at(i))) {
            *why = Cli::tr("%1, line %2: not an http or https address: %3").arg(name).arg(i + 1).arg(lines.at(i));
            return std::nullopt;
        }
        addresses << lines.at(i);
    }
    return addresses;
}

} // namespace

int runCollect(const QStringList& args, JsonAnswer& json)
{
    const QString command = QStringLiteral("collect");
    QCommandLineParser parser;
    if (const auto done = parseArguments(*commandForm(command), args, parser)) return *done;

    CollectRun run;
    // Of two opposite boxes given, the later one counts.
    for (const QString& name : parser.optionNames()) {
        // optionNames lists the options in the order they were typed, so "--main --no-main" leaves
        // main false.
        if (name == QLatin1String("main") || name == QLatin1String("no-main")) run.main = name == QLatin1String("main");
        if (name == QLatin1String("desc") || name == QLatin1String("no-desc")) run.desc = name == QLatin1String("desc");
    }
    const std::optional<BatchOptions> batch = batchOptions(command, parser);
    if (!batch) return ExitBadArguments;
    run.batch = *batch;
    json.wanted = batch->json;
    // This is filled in early so that a JSON answer has its keys even when a later step ends the
    // command.
    json.keys = outcomeJson(RunOutcome());

    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) return badArguments(command, Cli::tr("no marketplace given"));
    // The first positional argument is the marketplace; any that follow are product addresses, and
    // each is checked before any file is read.
    const QString market = positional.takeFirst();
    run.rules = marketRules(market);
    if (!run.rules) return badArguments(command, Cli::tr("unknown marketplace %1").arg(market));
    for (const QString& address : positional)
        if (const auto refused = refuseNonWebAddress(command, address)) return *refused;
    run.lines = positional;
    // Addresses from each -i file, taken in order, come after those from the command line.
    for (const QString& name : parser.values(QStringLiteral("input"))) {
        QString why;
        const std::optional<QStringList> addresses = addressesOf(name, &why);
        if (!addresses) return badArguments(command, why);
        run.lines << *addresses;
    }
    // This runs after the -i files are read, so an unreadable file is reported before a missing
    // address.
    if (positional.isEmpty() && !parser.isSet(QStringLiteral("input")))
        return badArguments(command, Cli::tr("no product address given"));
    // A cookie file that cannot be loaded throws CommandError here, before the settings are read.
    useCookies(parser);
    run.settings = commandSettings(parser);
    return collect(run, json);
}
