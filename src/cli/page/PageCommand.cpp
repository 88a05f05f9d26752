#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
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
#include "cli/ProductPageLines.h"
#include "cli/page/ProductPages.h"
#include "cli/RowOutput.h"
#include "cli/StopSignals.h"
#include "cli/TerminalRun.h"
#include "marketplaces/CollectorSettings.h"
#include "text/Errors.h"
#include "webpages/DynamicCollector.h"

#include <optional>

namespace {

constexpr int kLoadWaitMs = 30000;
constexpr int kMaxScrollSteps = 300;
constexpr int kSteadySteps = 3;   // steps at the bottom without growth before parsing
constexpr int kShownPollMs = 15;  // how often a step asks whether what it showed has loaded

// Runs the event loop until `ask` has its answer (every browser question gets one, in time).
template <typename T> T answerOf(const std::function<void(std::function<void(T)>)>& ask)
{
    QEventLoop loop;
    std::optional<T> answer;
    ask([&](T value) {
        answer = std::move(value);
        loop.quit();
    });
    if (!answer) loop.exec();
    return *answer;
}

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The scroll timer of the window: here only its period, which the steps wait.
class PeriodOnly : public ScrollTimer {
public:
    void setEnabled(bool) override {}
    void setPeriod(int ms) override { periodMs = ms; }
    int periodMs = 200;
};

// What the page's runs show, kept for the command's output. The window's gauge counts the
// pictures fetched (the originals chosen, or else the pictures measured), then, in later
// stages, pictures again from its cache and the rows: only its first stage is progress
// here. The parse's messages are the window's click instructions, not the command line's.
class PageReports : public TerminalReports<DynamicPageObserver> {
public:
    using TerminalReports::TerminalReports;
    void gaugeChanged(const GaugeState& gauge) override
    {
        if (m_fetchingDone) return;
        if (gauge.position() == 0) {
            m_fetchingDone = found > 0;
            return;
        }
        found = gauge.maximum();
        m_progress.pictures(gauge.position(), gauge.maximum());
    }
    void note(const QString&) override {}
    void rowsCleared() override
    {
        m_fetchingDone = true;
        rows.clear();
    }
    void rowAdded(const ImageRow& row) override { rows << row; }
    void hintShown(const QString& text) override { hint = text; }
    // The parse starts: what the opening showed is not its progress.
    void parsing()
    {
        m_fetchingDone = false;
        found = 0;
    }

    QList<ImageRow> rows;
    QString hint;
    int found = 0;   // the pictures of the page

private:
    bool m_fetchingDone = false;
};

// What ②解析 listed, in the command line's words.
QString listedText(const PageReports& reports, const ParseRequest& request)
{
    if (reports.found == 0) return Cli::tr("no pictures on the page");
    QString kept = Cli::tr("larger than %1 KB").arg(request.threshold);
    const int width = wholeNumber(request.minWidth, 0).value_or(0);
    const int height = wholeNumber(request.minHeight, 0).value_or(0);
    if (width > 0 && height > 0) kept += Cli::tr(", at least %1×%2 pixels").arg(width).arg(height);
    else if (width > 0) kept += Cli::tr(", at least %1 pixels wide").arg(width);
    else if (height > 0) kept += Cli::tr(", at least %1 pixels high").arg(height);
    return Cli::tr("%1 of the %2 pictures on the page listed (%3)").arg(reports.rows.size()).arg(reports.found).arg(kept);
}

// Scrolls as the timer would, a step as soon as the pictures the last one showed have
// loaded (the period at the most), until the view stays at the bottom of a page that no
// longer grows and whose picture count no longer changes; after each step `shown` (if
// any) takes what has loaded. False when a stop signal came.
bool scrollToTheEnd(const QString& distance, const QString& period, WebEngineBrowser& browser, ShownPictures* shown)
{
    using Extent = std::pair<int, int>;
    const auto extent = [&browser] { return answerOf<Extent>([&browser](auto answer) { browser.scrollExtent(answer); }); };
    const auto count = [&browser] { return answerOf<int>([&browser](auto answer) { browser.imageCount(answer); }); };
    Extent last = extent();
    int lastCount = count();
    int steady = 0;
    PeriodOnly timer;
    for (int step = 0; step < kMaxScrollSteps && steady < kSteadySteps; ++step) {
        if (stopSignalled()) return false;
        QElapsedTimer stepping;
        stepping.start();
        scrollStep(timer, distance, period, browser);
        // On as soon as what the step showed has loaded, within the period; at the end of
        // the page the whole period, the page's time to grow.
        while (stepping.elapsed() < timer.periodMs
               && !answerOf<bool>([&browser](auto answer) { browser.viewShown(answer); }))
            pause(kShownPollMs);
        if (shown) shown->takeLoaded();
        const Extent now = extent();
        if (now.first >= now.second) pause(int(std::max<qint64>(0, timer.periodMs - stepping.elapsed())));
        const int pictures = count();
        const bool atBottom = now.first >= now.second;
        steady = atBottom && now == last && pictures == lastCount ? steady + 1 : 0;
        last = now;
        lastCount = pictures;
    }
    return !stopSignalled();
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

int stoppedStatus(JsonAnswer& json)
{
    QTextStream(stderr) << QStringLiteral("已停止采集") << '\n';
    json.stopped = true;
    return ExitStopped;
}

// The listing on standard output (unless it goes there as JSON), and the status.
int printListing(const QString& title, const QList<ImageRow>& rows, const QList<Failure>& pages, JsonAnswer& json,
                 int status)
{
    json.keys = listingJson(title, rows, pages);
    if (json.wanted) return status;
    QTextStream out(stdout);
    out << Cli::tr("title: %1").arg(title) << '\n' << Cli::tr("rows:") << '\n';
    printRows(out, rows);
    return status;
}

// Opens the page in the browser, scrolls it to the end and lists its pictures.
int collectPage(const QCommandLineParser& parser, JsonAnswer& json)
{
    const QString command = QStringLiteral("page");
    QTemporaryDir scratch;   // "1.jpg" and "Preview.html" of this run
    if (!scratch.isValid())
        throw CommandError(Cli::trBoth("no scratch folder: %1").arg(scratch.errorString()), QStringLiteral("cannot_write"));
    const CollectorSettings settings = commandSettings(parser);
    const QString address = parser.positionalArguments().first();
    RunStart start = settings.runStart();
    TerminalOptions options;
    options.quiet = parser.isSet(QStringLiteral("quiet"));
    options.json = &json;
    options.messagesToStderr = true;
    options.summary = false;
    options.closingMessage = false;
    ProgressLine progress;
    progress.quiet = options.quiet;
    PageReports reports(progress, options);

    QWebEngineView view;
    auto* page = new SilentPage(settings.network.caFile, &view);
    view.setPage(page);
    view.resize(1280, 900);
    view.show();
    WebEngineBrowser browser(page, 10000);

    PageOpening opening(address, settings.marketplaces, browser, start, &reports);
    runToEnd(opening, progress);
    const int opened = reportEnd(command, opening.outcome(), progress, options);
    if (opened == ExitError || opened == ExitStopped) return opened;
    // A page that cannot be fetched is named (above), and nothing is listed: as static.
    const QList<Failure> pages = opening.outcome().failures(FailureKind::WebPage);
    if (!pages.isEmpty()) return printListing(QString(), {}, pages, json, ExitSomeFailed);
    if (!answerOf<bool>([&browser](auto loaded) { browser.whenLoaded(kLoadWaitMs, loaded); }))
        QTextStream(stderr) << "korvane-cli page: " << Cli::tr("the page is still loading; parsing what is there") << '\n';
    else if (!browser.lastLoadOk())
        throw CommandError(Cli::trBoth("the page could not be loaded: %1").arg(address), QStringLiteral("page_not_loaded"));
    if (stopSignalled()) return stoppedStatus(json);
    // What the page shows is measured from the browser's copies while it scrolls (the
    // originals are fetched instead).
    const bool originals = parser.isSet(QStringLiteral("originals"));
    const QString pictureCache = scratch.filePath(QStringLiteral("pictures"));
    ShownPictures shown(browser, pictureCache);
    if (!scrollToTheEnd(parser.value(QStringLiteral("scroll")), parser.value(QStringLiteral("period")), browser,
                        originals ? nullptr : &shown))
        return stoppedStatus(json);
    if (!originals) shown.takeLoaded();
    while (!shown.settled() && !stopSignalled()) pause(kShownPollMs);

    ParseRequest request;
    request.threshold = parser.value(QStringLiteral("threshold"));
    request.minWidth = parser.value(QStringLiteral("min-width"));
    request.minHeight = parser.value(QStringLiteral("min-height"));
    request.originals = originals;
    request.moreSources = parser.isSet(QStringLiteral("more-sources"));
    request.currentPath = scratch.path();
    request.measureLoaded = true;
    request.pictureCacheFolder = pictureCache;
    request.shownAhead = shown.kept();
    start.gauge = GaugeState();
    reports.parsing();
    PageParse parse(request, browser, start, &reports);
    runToEnd(parse, progress);
    const int status = reportEnd(command, parse.outcome(), progress, options);
    if (status == ExitError || status == ExitStopped) return status;
    printMessage(listedText(reports, request), progress, options);
    return printListing(reports.hint.mid(QStringLiteral("当前采集页面：").size()), reports.rows, {}, json, status);
}

} // namespace

// korvane-page: `korvane-cli page`, in a program of its own so that korvane-cli starts
// without the browser. Its arguments are checked before the browser starts.
int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], kProductPagesMode) == 0) return showProductPages(argc, argv);
    installStopSignals();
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

    return finishStdout(runGuarded(command, [&](JsonAnswer& json) {
        json.wanted = parser.isSet(QStringLiteral("json"));
        json.keys = listingJson(QString(), {}, {});
        endIfStopped();   // before the browser, which takes a while to start
        const std::unique_ptr<QApplication> app = createPageApplication(argc, argv);
        return collectPage(parser, json);
    }));
}
