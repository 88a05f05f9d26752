#include "CollectCommand.h"

#include <QFile>

#include "BuildSettings.h"
#include "CommandLine.h"
#include "ProductFlow.h"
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
    bool main = true;
    bool desc = false;
    BatchOptions batch;
};

int collect(const CollectRun& run)
{
    TerminalSurface surface(run.batch, BuildSettings::current());
    TerminalPage page(surface);
    page.lines = run.lines;
    page.main = run.main;
    page.desc = run.desc;
    return surface.finishBatch(collectProducts(*run.rules, page));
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
    const std::optional<BatchOptions> batch = batchOptions(command, parser);
    if (!batch) return ExitBadArguments;
    run.batch = *batch;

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
