#include "cli/StaticCommand.h"

#include <QCommandLineParser>
#include <QTextStream>

#include "cli/CommandLine.h"
#include "cli/RowOutput.h"
#include "cli/StopSignals.h"
#include "cli/TerminalRun.h"
#include "marketplaces/CollectorSettings.h"
#include "run/PictureMeasure.h"
#include "webpages/StaticCollector.h"

namespace {

// "jpg,gif" → ".jpg,.gif,": the entries of the format boxes in the order they were checked.
bool formatEntries(const QString& list, QString* entries)
{
    static const QStringList known = {"jpg", "jpeg", "gif", "png"};
    QStringList seen;
    for (const QString& name : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!known.contains(name) || seen.contains(name)) return false;
        seen << name;
        *entries += QLatin1Char('.') + name + QLatin1Char(',');
    }
    return true;
}

// What the static page's run shows, kept for the command's output. Its gauge counts the
// rows as they are made, which fetches nothing: no progress of the command line's.
class StaticReports : public TerminalReports<StaticPageObserver> {
public:
    using TerminalReports::TerminalReports;
    void gaugeChanged(const GaugeState&) override {}
    void rowsCleared() override { rows.clear(); }
    void rowAdded(const ImageRow& row) override { rows << row; }
    void webNameShown(const QString& text) override { title = text; }
    void siteRootShown(const QString& text) override { root = text; }
    void piecesShown(const QStringList& lines) override { memo = lines; }

    QList<ImageRow> rows;
    QString title;
    QString root;
    QStringList memo;   // the pieces, one a line, as the correction memo holds them
};

// Downloads each row's picture once, in parallel, and gives the row its pixel size; a row
// whose size is known already (an original, measured when it was chosen) is not fetched again.
RunOutcome measureRows(QList<ImageRow>& rows, const RunStart& start, ProgressLine& progress, const TerminalOptions& options)
{
    QStringList addresses;
    QList<int> rowOf;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).pixels.isValid()) continue;
        addresses << rows.at(i).address;
        rowOf << i;
    }
    TerminalReports<RunObserver> reports(progress, options);
    MeasuringRun job(addresses, [&](int i, const MeasuredPicture& picture) { rows[rowOf.at(i)].pixels = picture.pixels; },
                     start, &reports);
    runToEnd(job, progress);
    reportFailures(job.outcome(), progress);
    return job.outcome();
}

// With --verbose: why each piece that made no row made none.
void explainPieces(const QStringList& memo, bool corrected, ProgressLine& progress)
{
    const QList<PieceFate> fates = pieceFates(memo, corrected);
    for (int i = 0; i < memo.size(); ++i) {
        const QString& piece = memo.at(i);
        switch (fates.at(i).kind) {
        case PieceFate::Kind::Row: break;
        case PieceFate::Kind::NotACandidate:
            progress.note(Cli::tr("piece %1: no row: 5 characters or fewer").arg(piece));
            break;
        case PieceFate::Kind::Repeat:
            progress.note(Cli::tr("piece %1: no row: the same as NO.%2").arg(piece).arg(fates.at(i).number));
            break;
        case PieceFate::Kind::TooShortForRow:
            progress.note(Cli::tr("piece %1: no row: 12 characters or fewer (NO.%2 left out)").arg(piece)
                              .arg(fates.at(i).number));
            break;
        }
    }
}

} // namespace

int runStatic(const QStringList& args, JsonAnswer& json)
{
    const QString command = QStringLiteral("static");
    QCommandLineParser parser;
    if (const auto done = parseArguments(*commandForm(command), args, parser)) return *done;
    if (parser.positionalArguments().size() != 1) return badArguments(command, Cli::tr("exactly one URL"));

    StaticPageRequest request;
    request.address = parser.positionalArguments().first();
    if (const auto refused = refuseNonWebAddress(command, request.address)) return *refused;
    if (!formatEntries(parser.value(QStringLiteral("formats")), &request.formats))
        return badArguments(command, Cli::tr("--formats takes jpg, jpeg, gif and png, each at most once"));
    request.originals = parser.isSet(QStringLiteral("originals"));
    // As the window's correction box: the rows are made again from the pieces, without originals.
    const bool corrected = parser.isSet(QStringLiteral("site-root"));
    const QString siteRoot = siteRootOf(parser.value(QStringLiteral("site-root")).trimmed());
    if (corrected && siteRoot.isEmpty())
        return badArguments(command, Cli::tr("--site-root takes a host and folder, such as shop.example.com/gallery"));
    if (corrected && request.originals) return badArguments(command, Cli::tr("--site-root and --originals do not go together"));

    const std::optional<NetworkOverrides> network = networkOverrides(command, parser);
    if (!network) return ExitBadArguments;

    // What the answer says until the page is listed: nothing.
    json.wanted = parser.isSet(QStringLiteral("json"));
    const auto listing = [](const StaticReports& reports, const QList<Failure>& pages) {
        QJsonObject keys = listingJson(reports.title, reports.rows, pages);
        keys.insert(QStringLiteral("siteRoot"), reports.root);
        keys.insert(QStringLiteral("pieces"), QJsonArray::fromStringList(reports.memo));
        return keys;
    };
    TerminalOptions options;
    options.quiet = parser.isSet(QStringLiteral("quiet"));
    options.verbose = parser.isSet(QStringLiteral("verbose"));
    options.json = &json;
    options.messagesToStderr = true;
    options.summary = false;
    options.closingMessage = false;
    ProgressLine progress;
    progress.quiet = options.quiet;
    StaticReports reports(progress, options);
    json.keys = listing(reports, {});

    useCookies(parser);
    RunStart start = commandSettings(parser).runStart();
    start.limits = network->appliedTo(start.limits);
    endIfStopped();
    StaticPageCollection job(request, start, &reports);
    runToEnd(job, progress);
    int status = reportEnd(command, job.outcome(), progress, options);
    if (status == ExitError || status == ExitStopped) return status;
    // The page that could not be fetched, as collect names a product page.
    const QList<Failure> pages = job.outcome().failures(FailureKind::WebPage);
    if (corrected) {
        reports.root = siteRoot;
        reports.rows = correctedRows(reports.memo, siteRoot);
    }
    if (options.verbose) explainPieces(reports.memo, corrected, progress);
    json.keys = listing(reports, pages);
    if (parser.isSet(QStringLiteral("measure"))) {
        const RunOutcome measured = measureRows(reports.rows, start, progress, options);
        if (measured.stopped) return reportEnd(command, measured, progress, options);
        if (!measured.failures().isEmpty()) status = ExitSomeFailed;
        json.keys = listing(reports, pages);
    }
    printMessage(reports.memo.isEmpty() ? Cli::tr("no pictures named in the page's text")
                                        : Cli::tr("%1 rows from the %2 pieces of the page").arg(reports.rows.size())
                                              .arg(reports.memo.size()),
                 progress, options);
    if (json.wanted) return status;

    QTextStream out(stdout);
    out << Cli::tr("title: %1").arg(reports.title) << '\n' << Cli::tr("site root: %1").arg(reports.root) << '\n'
        << Cli::tr("pieces:") << '\n';
    for (const QString& piece : reports.memo) out << "  " << piece << '\n';
    out << Cli::tr("rows:") << '\n';
    printRows(out, reports.rows);
    return status;
}
