#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWebEngineView>

#include "browser/SilentPage.h"
#include "browser/WebEngineBrowser.h"
#include "browser/WebEngineSetup.h"
#include "cli/CommandLine.h"
#include "cli/RowOutput.h"
#include "cli/StopSignals.h"
#include "cli/TerminalSurface.h"
#include "run/BuildSettings.h"
#include "text/Errors.h"
#include "webpages/DynamicCollector.h"
#include "webpages/MemoryWebpageSurfaces.h"

namespace {

constexpr int kLoadWaitMs = 30000;
constexpr int kMaxScrollSteps = 300;
constexpr int kSteadySteps = 3;   // steps at the bottom without growth before parsing

void pumpFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Scrolls as the timer would, until the view stays at the bottom of a page that no
// longer grows and whose picture count no longer changes.
void scrollToTheEnd(MemoryDynamicPage& tab, WebEngineBrowser& browser)
{
    auto last = browser.scrollExtent();
    int lastCount = browser.imageCount();
    int steady = 0;
    for (int step = 0; step < kMaxScrollSteps && steady < kSteadySteps; ++step) {
        if (stopSignalled()) throw RunStopped();
        scrollStep(tab, browser);
        pumpFor(tab.timerPeriod);
        const auto extent = browser.scrollExtent();
        const int count = browser.imageCount();
        const bool atBottom = extent.first >= extent.second;
        steady = atBottom && extent == last && count == lastCount ? steady + 1 : 0;
        last = extent;
        lastCount = count;
    }
}

// WebEngine needs a GUI application; without a display it renders offscreen.
std::unique_ptr<QApplication> createPageApplication(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareWebEngineProcess();
    return std::make_unique<QApplication>(argc, argv);
}

// Opens the page in the browser, scrolls it to the end and lists its pictures.
int collectPage(const QCommandLineParser& parser)
{
    QTemporaryDir scratch;   // "1.jpg" and "Preview.html" of this run
    if (!scratch.isValid()) throw KorvaneError(Cli::tr("no scratch folder: %1").arg(scratch.errorString()));
    TerminalSurface surface(TerminalSurface::Messages::ToStderr, commandSettings(parser));
    surface.path = scratch.path();
    surface.progress.quiet = parser.isSet(QStringLiteral("quiet"));
    MemoryDynamicPage tab;
    tab.address = parser.positionalArguments().first();
    tab.daxiao = parser.value(QStringLiteral("threshold"));
    tab.kuan = parser.value(QStringLiteral("min-width"));
    tab.gao = parser.value(QStringLiteral("min-height"));
    tab.distance = parser.value(QStringLiteral("scroll"));
    tab.period = parser.value(QStringLiteral("period"));
    tab.yuantu = parser.isSet(QStringLiteral("originals"));

    QWebEngineView view;
    auto* page = new SilentPage(surface.settings().networkCaFile, &view);
    view.setPage(page);
    view.resize(1280, 900);
    view.show();
    WebEngineBrowser browser(page, 10000);

    openPage(surface, tab, browser);
    if (!browser.waitForLoad(kLoadWaitMs))
        QTextStream(stderr) << "korvane-cli page: " << Cli::tr("the page is still loading; parsing what is there") << '\n';
    else if (!browser.lastLoadOk())
        throw KorvaneError(Cli::tr("the page could not be loaded: %1").arg(tab.address));
    scrollToTheEnd(tab, browser);
    stopScrolling(surface, tab);
    const RunOutcome outcome = parsePictures(surface, tab, browser);
    const int status = outcome.failures().isEmpty() ? ExitDone : ExitSomeFailed;

    const QString title = tab.hint.mid(QStringLiteral("当前采集页面：").size());
    if (parser.isSet(QStringLiteral("json"))) {
        printJson({{"title", title}, {"rows", rowsJson(surface.rows)}});
        return status;
    }
    QTextStream out(stdout);
    out << Cli::tr("title: %1").arg(title) << '\n' << Cli::tr("rows:") << '\n';
    printRows(out, surface.rows);
    return status;
}

} // namespace

// korvane-page: `korvane-cli page`, in a program of its own so that korvane-cli starts
// without the browser. Its arguments are checked before the browser starts.
int main(int argc, char** argv)
{
    const QString command = QStringLiteral("page");
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    if (const auto done = parseArguments(*commandForm(command), args, parser)) return *done;
    if (parser.positionalArguments().size() != 1) return badArguments(command, Cli::tr("exactly one URL"));
    if (const auto refused = refuseNonWebAddress(command, parser.positionalArguments().first())) return *refused;
    if (!wholeNumber(parser.value(QStringLiteral("threshold")), 0))
        return badArguments(command, Cli::tr("--threshold takes whole kilobytes"));
    if (!wholeNumber(parser.value(QStringLiteral("min-width")), 0)
        || !wholeNumber(parser.value(QStringLiteral("min-height")), 0))
        return badArguments(command, Cli::tr("--min-width and --min-height take whole pixels"));
    if (!wholeNumber(parser.value(QStringLiteral("scroll")), 0))
        return badArguments(command, Cli::tr("--scroll takes whole pixels"));
    if (!wholeNumber(parser.value(QStringLiteral("period")), 1))
        return badArguments(command, Cli::tr("--period takes milliseconds"));

    // Qt and the browser engine write their diagnostics (graphics, sandbox, the engine's
    // set-up) on stderr, here and in the browser's helper processes, which take the rules
    // from the environment: kept out unless asked for, or unless the user set rules.
    if (!parser.isSet(QStringLiteral("verbose")) && qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        qputenv("QT_LOGGING_RULES", "*=false");
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    }

    return finishStdout(runGuarded(command, [&] {
        const std::unique_ptr<QApplication> app = createPageApplication(argc, argv);
        return collectPage(parser);
    }));
}
