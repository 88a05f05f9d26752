#include <QCommandLineParser>
#include <QTextStream>

#include "Commands.h"
#include "Errors.h"
#include "RecordingWebpageSurfaces.h"
#include "RowOutput.h"
#include "StaticCollector.h"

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

} // namespace

int runStatic(const QStringList& args)
{
    QCommandLineParser parser;
    const QCommandLineOption formats(QStringLiteral("formats"), QStringLiteral("jpg,jpeg,gif,png"), QStringLiteral("LIST"),
                                     QStringLiteral("jpg"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("one JSON object"));
    parser.addOption(formats);
    parser.addOption(json);
    if (!parser.parse(QStringList{QStringLiteral("korvane-cli static")} + args))
        return badArguments(QStringLiteral("static"), parser.errorText());
    if (parser.positionalArguments().size() != 1) return badArguments(QStringLiteral("static"), QStringLiteral("exactly one URL"));

    RecordingStaticPage tab;
    tab.address = parser.positionalArguments().first();
    tab.geshi.clear();
    if (!formatEntries(parser.value(formats), &tab.geshi))
        return badArguments(QStringLiteral("static"), QStringLiteral("--formats takes jpg, jpeg, gif and png, each at most once"));

    StderrSurface surface;
    try {
        collectStaticPage(surface, tab);
    } catch (const KorvaneError& e) {
        QTextStream(stderr) << "korvane-cli static: " << e.text() << '\n';
        return 1;
    }

    if (parser.isSet(json)) {
        printJson({{"title", tab.webName}, {"siteRoot", tab.root},
                   {"pieces", QJsonArray::fromStringList(tab.memo)}, {"rows", rowsJson(surface.rows)}});
        return 0;
    }
    QTextStream out(stdout);
    out << "title: " << tab.webName << '\n' << "site root: " << tab.root << '\n' << "pieces:\n";
    for (const QString& piece : tab.memo) out << "  " << piece << '\n';
    out << "rows:\n";
    printRows(out, surface.rows);
    return 0;
}
