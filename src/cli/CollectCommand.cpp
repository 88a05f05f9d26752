#include "CollectCommand.h"

#include <QFile>

#include "BuildSettings.h"
#include "CommandLine.h"
#include "ProductFlow.h"
#include "RowOutput.h"
#include "SaveRoot.h"
#include "TerminalSurface.h"
#include "TextRules.h"

namespace {

// The terminal as the collector's page: the memo is the addresses given, the boxes the
// options; progress and messages on the terminal, no folder opened.
class TerminalPage : public PlainCollectorPage {
public:
    explicit TerminalPage(TerminalSurface& surface) : PlainCollectorPage(surface), m_terminal(surface) {}
    void productStarted(int index, int count) override { m_terminal.progress.product(index + 1, count); }

private:
    TerminalSurface& m_terminal;
};

// A collect run as plain values.
struct CollectRun {
    const MarketRules* rules = nullptr;
    QStringList lines;
    QString saveRoot;
    bool main = true;
    bool desc = false;
    int parallel = 0;   // transfers at once; 0: the settings' value
    bool quiet = false;
    bool json = false;
};

int collect(const CollectRun& run)
{
    TerminalSurface surface(run.json ? TerminalSurface::Messages::ToStderr : TerminalSurface::Messages::ToStdout,
                            BuildSettings::current());
    surface.root = run.saveRoot;
    surface.limits = surface.limits.withParallel(run.parallel);
    surface.progress.quiet = run.quiet;
    TerminalPage page(surface);
    page.lines = run.lines;
    page.main = run.main;
    page.desc = run.desc;
    const RunOutcome outcome = collectProducts(*run.rules, page);
    if (run.json) printJson(outcomeJson(outcome));
    return outcome.failures().isEmpty() ? ExitDone : ExitSomeFailed;
}

} // namespace

int runCollect(const QStringList& args)
{
    const QString command = QStringLiteral("collect");
    QCommandLineParser parser;
    if (const auto done = parseArguments(*commandForm(command), args, parser)) return *done;

    CollectRun run;
    // Of two opposite boxes given, the later one counts.
    for (const QString& name : parser.optionNames()) {
        if (name == QLatin1String("main") || name == QLatin1String("no-main")) run.main = name == QLatin1String("main");
        if (name == QLatin1String("desc") || name == QLatin1String("no-desc")) run.desc = name == QLatin1String("desc");
    }
    run.saveRoot = parser.isSet(QStringLiteral("save-root")) ? saveRootArgument(parser.value(QStringLiteral("save-root"))) : defaultSaveRoot();
    run.quiet = parser.isSet(QStringLiteral("quiet"));
    run.json = parser.isSet(QStringLiteral("json"));
    const std::optional<int> parallel = parallelValue(command, parser);
    if (!parallel) return ExitBadArguments;
    run.parallel = *parallel;

    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) return badArguments(command, Cli::tr("no marketplace given"));
    const QString market = positional.takeFirst();
    run.rules = marketRules(market);
    if (!run.rules) return badArguments(command, Cli::tr("unknown marketplace %1").arg(market));
    run.lines = positional;
    for (const QString& name : parser.values(QStringLiteral("input"))) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            return badArguments(command, Cli::tr("cannot read %1: %2").arg(name, file.errorString()));
        run.lines << splitLines(QString::fromUtf8(file.readAll()));
    }
    if (positional.isEmpty() && !parser.isSet(QStringLiteral("input")))
        return badArguments(command, Cli::tr("no product address given"));
    useBrowserCookies(parser);
    return collect(run);
}
