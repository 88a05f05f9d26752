/*
 * Runs the page helper that korvane-cli starts: it parses the options passed on from the parent,
 * starts a Qt application with the parent's cookies and CA file, and then reads orders from
 * standard input. Each line on standard input is one order. An order with an address starts a
 * render under its ticket, and an order without one cancels that ticket's render. Each finished
 * render is written to standard output as one line and dropped from the ticket map. The run ends
 * when standard input closes or fails.
 */
#include "cli/page/ProductPages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QHash>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWebEngineProfile>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "browser/BrowserCookies.h"
#include "browser/WebEngineRenderer.h"
#include "browser/WebEngineSetup.h"
#include "cli/CommandLine.h"
#include "cli/ProductPageLines.h"
#include "cli/StopSignals.h"
#include "net/CookieJar.h"

namespace {

// The options korvane-cli passes on from its own command line.
QList<QCommandLineOption> passedOptions()
{
    return {QCommandLineOption(QStringLiteral("config"), QString(), QStringLiteral("FILE")),
            QCommandLineOption(QStringLiteral("browser-cookies")),
            QCommandLineOption(QStringLiteral("cookies"), QString(), QStringLiteral("FILE")),
            QCommandLineOption(QStringLiteral("verbose"))};
}

void writeLine(const QByteArray& line)
{
    // Flushing after each line makes the parent see a finished page at once, because stdout to a
    // pipe is otherwise fully buffered.
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int showProductPages(int argc, char** argv)
{
    QStringList args{QStringLiteral("korvane-page")};
    // Starting at index 2 skips the program name and the mode argument; the fixed first element
    // stands in as the parser's application name.
    for (int i = 2; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.addOptions(passedOptions());
    if (!parser.parse(args)) {
        QTextStream(stderr) << "korvane-page: " << parser.errorText() << '\n';
        return ExitBadArguments;
    }
    // The environment variable carries the silencing rule to processes started later, and
    // setFilterRules applies it to this process.
    if (!parser.isSet(QStringLiteral("verbose")) && qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        qputenv("QT_LOGGING_RULES", "*=false");
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    }
    // A stop signal is korvane-cli's to act on: this program ends with its input.
    installStopSignals();
    return runGuarded(QStringLiteral("page"), [&](JsonAnswer&) {
        // WebEngine needs a GUI application; without a display it renders offscreen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        prepareWebEngineProcess();
        QApplication app(argc, argv);
        // The logins korvane-cli sends with its own requests, in the browser too.
        useCookies(parser);
        setBrowserCookies(QWebEngineProfile::defaultProfile()->cookieStore(), CookieJar::cookies());
        WebEngineRenderer renderer(commandSettings(parser).network.caFile);

        // The ticket map is shared with the completion callbacks and keeps only renders still
        // running, so a cancel for a finished or unknown ticket does nothing.
        QHash<int, int> showing;   // korvane-cli's ticket → the renderer's
        QByteArray pending;
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
            char buffer[64 * 1024];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            // An interrupted or empty non-blocking read is not the end of input, so the next
            // activation simply reads again.
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
            // The input ends with korvane-cli's run: what is still being shown is not wanted.
            if (n <= 0) {
                input.setEnabled(false);
                app.quit();
                return;
            }
            pending.append(buffer, n);
            // Only complete lines are handled, and a partial tail stays in the pending buffer for
            // the next read. For example, the bytes "a\nb" handle "a" and keep "b".
            for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
                const std::optional<PageOrder> order = pageOrderOf(pending.left(end));
                // An unparsable line is skipped without an answer.
                if (!order) continue;
                const int ticket = order->ticket;
                if (order->address.isEmpty()) {
                    if (showing.contains(ticket)) renderer.cancel(showing.take(ticket));
                    continue;
                }
                showing.insert(ticket, renderer.render(order->address, [&showing, ticket](const RenderedPage& page) {
                    showing.remove(ticket);
                    writeLine(shownPageLine({ticket, page}));
                }));
            }
        });
        app.exec();
        return int(ExitDone);
    });
}
