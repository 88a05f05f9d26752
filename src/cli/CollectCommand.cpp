#include <QFile>
#include <QTextStream>

#include <unistd.h>

#include "BuildSettings.h"
#include "CommandLine.h"
#include "Commands.h"
#include "ProductFlow.h"
#include "RecordingSurface.h"
#include "SaveRoot.h"
#include "TextRules.h"

namespace {

// The terminal as the collector's page: progress on stderr, the closing message on
// stdout, no folder opened.
class TerminalPage : public PlainCollectorPage {
public:
    TerminalPage() : PlainCollectorPage(m_recording) {}
    // An error's text follows on a line of its own.
    ~TerminalPage() override { endProgressLine(); }

    void productStarted(int index, int count) override
    {
        m_product = index + 1;
        m_products = count;
    }

    void pictureDone(int index, int count) override
    {
        if (quiet) return;
        QTextStream(stderr) << QStringLiteral("product %1 of %2, picture %3 of %4")
                                   .arg(m_product).arg(m_products).arg(index + 1).arg(count)
                            << (m_tty ? "\r" : "\n");
        m_dirty = m_tty;
    }

    void endProgressLine()
    {
        if (m_dirty) QTextStream(stderr) << "\n";
        m_dirty = false;
    }

    QString saveRoot;
    bool quiet = false;

private:
    class Terminal : public RecordingSurface {
    public:
        explicit Terminal(TerminalPage& page) : m_page(page) {}
        void showMessage(const QString& text) override
        {
            m_page.endProgressLine();
            QTextStream(stdout) << text << "\n";
        }
        QString saveRoot() const override { return m_page.saveRoot; }

    private:
        TerminalPage& m_page;
    };

    Terminal m_recording{*this};
    bool m_tty = isatty(2);
    bool m_dirty = false;
    int m_product = 0;
    int m_products = 0;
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
};

int collect(const CollectRun& run)
{
    TerminalPage page;
    page.lines = run.lines;
    page.saveRoot = run.saveRoot;
    page.main = run.main;
    page.desc = run.desc;
    page.quiet = run.quiet;
    collectProducts(*run.rules, page, BuildSettings::current().gomeDescPrefix());
    return ExitDone;
}

} // namespace

int runCollect(const QStringList& args)
{
    const QString command = QStringLiteral("collect");
    QCommandLineParser parser;
    if (const auto done = parseArguments(*commandSpec(command), args, parser)) return *done;

    CollectRun run;
    // Of two opposite boxes given, the later one counts.
    for (const QString& name : parser.optionNames()) {
        if (name == QLatin1String("main") || name == QLatin1String("no-main")) run.main = name == QLatin1String("main");
        if (name == QLatin1String("desc") || name == QLatin1String("no-desc")) run.desc = name == QLatin1String("desc");
    }
    run.saveRoot = parser.isSet(QStringLiteral("save-root")) ? parser.value(QStringLiteral("save-root")) : defaultSaveRoot();
    run.quiet = parser.isSet(QStringLiteral("quiet"));
    const std::optional<int> parallel = parallelValue(command, parser);
    if (!parallel) return ExitBadArguments;
    run.parallel = *parallel;

    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) return badArguments(command, QStringLiteral("no marketplace given"));
    const QString market = positional.takeFirst();
    run.rules = marketRules(market);
    if (!run.rules) return badArguments(command, QStringLiteral("unknown marketplace ") + market);
    run.lines = positional;
    for (const QString& name : parser.values(QStringLiteral("input"))) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            return badArguments(command, QStringLiteral("cannot read %1: %2").arg(name, file.errorString()));
        run.lines << splitLines(QString::fromUtf8(file.readAll()));
    }
    if (positional.isEmpty() && !parser.isSet(QStringLiteral("input")))
        return badArguments(command, QStringLiteral("no product address given"));
    return collect(run);
}
