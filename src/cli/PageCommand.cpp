/*
 * Runs the `page` command inside korvane-page. It validates --threshold, --scroll, --period and
 * exactly one URL, then opens the URL in a web view. After waiting for the load, it scrolls until
 * the page settles, parses the pictures, and prints the title and rows as text or as one JSON
 * object. createPageApplication must create the application first, because runPage refuses to run
 * under anything but a QApplication. The run's scratch files live in a temporary folder that is
 * removed when runPage returns.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWebEngineView>

#include "Commands.h"
#include "DynamicCollector.h"
#include "Errors.h"
#include "RecordingWebpageSurfaces.h"
#include "RowOutput.h"
#include "SilentPage.h"
#include "WebEngineBrowser.h"
#include "WebEngineSetup.h"

namespace {

constexpr int kLoadWaitMs = 30000;
constexpr int kMaxScrollSteps = 300;
// A step counts as steady only when it ends at the bottom with the same extent and picture count
// as the step before; three in a row end the scrolling.
constexpr int kSteadySteps = 3;   // steps at the bottom without growth before parsing

// StrToInt throws ConvertError for text that is not a number, and this reads that as false. With
// minimum 1, "12" gives true and "0" gives false.
bool isWholeNumber(const QString& text, int minimum)
{
    try {
        return StrToInt(text) >= minimum;
    } catch (const ConvertError&) {
        return false;
    }
}

// Runs a local event loop, so the page keeps loading and rendering during the wait, and returns
// after ms milliseconds.
void pumpFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Scrolls as the timer would, until the view stays at the bottom of a page that no
// longer grows and whose picture count no longer changes.
void scrollToTheEnd(RecordingDynamicPage& tab, WebEngineBrowser& browser)
{
    auto last = browser.scrollExtent();
    int lastCount = browser.imageCount();
    int steady = 0;
    // Stops after three steady steps, or after at most 300 steps if the page keeps changing.
    for (int step = 0; step < kMaxScrollSteps && steady < kSteadySteps; ++step) {
        scrollStep(tab, browser);
        pumpFor(tab.timerPeriod);
        const auto extent = browser.scrollExtent();
        const int count = browser.imageCount();
        const bool atBottom = extent.first >= extent.second;
        // Any change in extent or count, or not being at the bottom, resets the count to 0.
        steady = atBottom && extent == last && count == lastCount ? steady + 1 : 0;
        last = extent;
        lastCount = count;
    }
}

} // namespace

std::unique_ptr<QCoreApplication> createPageApplication(int& argc, char** argv)
{
    // WebEngine needs a GUI application; without a display it renders offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareWebEngineProcess();
    return std::make_unique<QApplication>(argc, argv);
}

int runPage(const QStringList& args)
{
    QCommandLineParser parser;
    const QCommandLineOption threshold(QStringLiteral("threshold"), QStringLiteral("KB"), QStringLiteral("KB"), QStringLiteral("50"));
    const QCommandLineOption scroll(QStringLiteral("scroll"), QStringLiteral("PX"), QStringLiteral("PX"), QStringLiteral("500"));
    const QCommandLineOption period(QStringLiteral("period"), QStringLiteral("MS"), QStringLiteral("MS"), QStringLiteral("200"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("one JSON object"));
    parser.addOptions({threshold, scroll, period, json});
    // The parser takes the first entry as the program name, so one is put in front of the
    // arguments.
    if (!parser.parse(QStringList{QStringLiteral("korvane-cli page")} + args))
        return badArguments(QStringLiteral("page"), parser.errorText());
    if (parser.positionalArguments().size() != 1) return badArguments(QStringLiteral("page"), QStringLiteral("exactly one URL"));
    if (!isWholeNumber(parser.value(threshold), 0)) return badArguments(QStringLiteral("page"), QStringLiteral("--threshold takes whole kilobytes"));
    if (!isWholeNumber(parser.value(scroll), 0)) return badArguments(QStringLiteral("page"), QStringLiteral("--scroll takes whole pixels"));
    // The threshold and scroll distance may be 0, but the period must be at least 1.
    if (!isWholeNumber(parser.value(period), 1)) return badArguments(QStringLiteral("page"), QStringLiteral("--period takes milliseconds"));
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return badArguments(QStringLiteral("page"), QStringLiteral("needs the GUI application of createPageApplication"));

    QTemporaryDir scratch;   // "1.jpg" and "Preview.html" of this run
    if (!scratch.isValid()) {
        QTextStream(stderr) << "korvane-cli page: no scratch folder: " << scratch.errorString() << '\n';
        return 1;
    }
    StderrSurface surface;
    surface.path = scratch.path();
    RecordingDynamicPage tab;
    tab.address = parser.positionalArguments().first();
    tab.daxiao = parser.value(threshold);
    tab.distance = parser.value(scroll);
    tab.period = parser.value(period);

    QWebEngineView view;
    // The page is parented to the view and is deleted with it.
    auto* page = new SilentPage(&view);
    view.setPage(page);
    view.resize(1280, 900);
    view.show();
    WebEngineBrowser browser(page, 10000);

    try {
        openPage(surface, tab, browser);
        // A load that times out only prints a warning and parsing goes on; a load that finished
        // but failed ends with exit 1.
        if (!browser.waitForLoad(kLoadWaitMs)) {
            QTextStream(stderr) << "korvane-cli page: the page is still loading; parsing what is there\n";
        } else if (!browser.lastLoadOk()) {
            QTextStream(stderr) << "korvane-cli page: the page could not be loaded: " << tab.address << '\n';
            return 1;
        }
        scrollToTheEnd(tab, browser);
        stopScrolling(surface, tab);
        parsePictures(surface, tab, browser);
    } catch (const KorvaneError& e) {
        QTextStream(stderr) << "korvane-cli page: " << e.text() << '\n';
        return 1;
    }

    // The title is tab.hint with its first characters dropped, as many as the fixed prefix has;
    // the hint is not checked to start with that prefix.
    const QString title = tab.hint.mid(QStringLiteral("当前采集页面：").size());
    if (parser.isSet(json)) {
        printJson({{"title", title}, {"rows", rowsJson(surface.rows)}});
        return 0;
    }
    QTextStream out(stdout);
    out << "title: " << title << '\n' << "rows:\n";
    printRows(out, surface.rows);
    return 0;
}
