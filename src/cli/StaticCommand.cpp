#include "cli/StaticCommand.h"

#include <QCommandLineParser>
#include <QTextStream>

#include "cli/CommandLine.h"
#include "cli/RowOutput.h"
#include "cli/TerminalSurface.h"
#include "run/BuildSettings.h"
#include "run/PictureCache.h"
#include "run/PictureMeasure.h"
#include "webpages/MemoryWebpageSurfaces.h"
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

// Downloads each row's picture once, in parallel, and gives the row its pixel size; a row
// whose size is known already (an original, measured when it was chosen) is not fetched again.
RunOutcome measureRows(TerminalSurface& surface)
{
    QStringList addresses;
    QList<int> rowOf;
    for (int i = 0; i < surface.rows.size(); ++i) {
        if (surface.rows.at(i).pixels.isValid()) continue;
        addresses << surface.rows.at(i).address;
        rowOf << i;
    }
    TransferSession net = transfersFor(surface);
    const PictureCache cache{QString()};   // a temporary folder for this run
    RunOutcome outcome;
    surface.setGaugePosition(0);
    surface.setGaugeMaximum(int(addresses.size()));
    measurePictures(net, cache, addresses, outcome, [&](int i, const MeasuredPicture& picture) {
        surface.rows[rowOf.at(i)].pixels = picture.pixels;
        surface.stepGauge();
    });
    surface.reportFailures(outcome);
    return outcome;
}

} // namespace

int runStatic(const QStringList& args)
{
    const QString command = QStringLiteral("static");
    QCommandLineParser parser;
    if (const auto done = parseArguments(*commandForm(command), args, parser)) return *done;
    if (parser.positionalArguments().size() != 1) return badArguments(command, Cli::tr("exactly one URL"));

    MemoryStaticPage tab;
    tab.address = parser.positionalArguments().first();
    if (const auto refused = refuseNonWebAddress(command, tab.address)) return *refused;
    tab.geshi.clear();
    if (!formatEntries(parser.value(QStringLiteral("formats")), &tab.geshi))
        return badArguments(command, Cli::tr("--formats takes jpg, jpeg, gif and png, each at most once"));
    tab.yuantu = parser.isSet(QStringLiteral("originals"));
    // As the window's correction box: the rows are made again from the pieces, without originals.
    const bool corrected = parser.isSet(QStringLiteral("site-root"));
    const QString siteRoot = siteRootOf(parser.value(QStringLiteral("site-root")).trimmed());
    if (corrected && siteRoot.isEmpty())
        return badArguments(command, Cli::tr("--site-root takes a host and folder, such as shop.example.com/gallery"));
    if (corrected && tab.yuantu) return badArguments(command, Cli::tr("--site-root and --originals do not go together"));

    const std::optional<NetworkOverrides> network = networkOverrides(command, parser);
    if (!network) return ExitBadArguments;

    useCookies(parser);
    TerminalSurface surface(TerminalSurface::Messages::ToStderr, commandSettings(parser));
    surface.limits = network->appliedTo(surface.limits);
    surface.progress.quiet = parser.isSet(QStringLiteral("quiet"));
    collectStaticPage(surface, tab);
    if (corrected) {
        tab.root = siteRoot;
        correctAddresses(surface, tab);
    }
    int status = ExitDone;
    if (parser.isSet(QStringLiteral("measure")) && !measureRows(surface).failures().isEmpty()) status = ExitSomeFailed;

    if (parser.isSet(QStringLiteral("json"))) {
        printJson({{"title", tab.webName}, {"siteRoot", tab.root},
                   {"pieces", QJsonArray::fromStringList(tab.memo)}, {"rows", rowsJson(surface.rows)}});
        return status;
    }
    QTextStream out(stdout);
    out << Cli::tr("title: %1").arg(tab.webName) << '\n' << Cli::tr("site root: %1").arg(tab.root) << '\n'
        << Cli::tr("pieces:") << '\n';
    for (const QString& piece : tab.memo) out << "  " << piece << '\n';
    out << Cli::tr("rows:") << '\n';
    printRows(out, surface.rows);
    return status;
}
