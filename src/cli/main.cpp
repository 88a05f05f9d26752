#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include "cli/CollectCommand.h"
#include "cli/CommandLine.h"
#include "cli/PageLauncher.h"
#include "cli/RowOutput.h"
#include "cli/SaveCommand.h"
#include "cli/StaticCommand.h"
#include "cli/StopSignals.h"

namespace {

struct Runner {
    const char* name;
    int (*run)(const QStringList& args, JsonAnswer& json);
};

// The commands run in this process; `page` is handed to korvane-page before any of this.
constexpr Runner kRunners[] = {{"collect", runCollect}, {"save", runSave}, {"static", runStatic}};

int dispatch(const QStringList& arguments)
{
    QStringList args = arguments.mid(1);
    const QString first = args.isEmpty() ? QString() : args.takeFirst();
    if (first.isEmpty()) return badArguments({}, Cli::tr("no command given"));
    if (first == QLatin1String("-h") || first == QLatin1String("--help")) {
        QTextStream(stdout) << programHelp();
        return ExitDone;
    }
    if (first == QLatin1String("-v") || first == QLatin1String("--version")) {
        QTextStream(stdout) << versionText() << '\n';
        return ExitDone;
    }
    if (first.startsWith(QLatin1Char('-'))) return badArguments({}, Cli::tr("unknown option '%1'").arg(first));
    for (const Runner& runner : kRunners)
        if (first == QLatin1String(runner.name))
            return runGuarded(first, [&](JsonAnswer& json) { return runner.run(args, json); });
    return badArguments({}, Cli::tr("unknown command '%1'").arg(first));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "page") == 0) return execPageProgram(argv + 2);
    installStopSignals();
    // Qt's picture readers warn on stderr about damaged bytes; such a picture merely has
    // no pixel size, which the run says where it matters. $QT_LOGGING_RULES still wins.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    QCoreApplication app(argc, argv);
    return finishStdout(dispatch(app.arguments()));
}
