#include "cli/TerminalSurface.h"

#include <QDir>
#include <QTextStream>

#include <unistd.h>

#include "cli/CommandLine.h"
#include "cli/RowOutput.h"
#include "cli/StopSignals.h"

namespace {

QString sizeText(qint64 bytes)
{
    if (bytes >= 10LL << 20) return QStringLiteral("%1 MB").arg(bytes >> 20);
    if (bytes >= 1 << 20) return QStringLiteral("%1 MB").arg(double(bytes) / (1 << 20), 0, 'f', 1);
    return QStringLiteral("%1 KB").arg(bytes >> 10);
}

QString durationText(qint64 seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// ------------------------------------------------------------------ progress

ProgressLine::ProgressLine() : m_tty(isatty(2)) { m_clock.start(); }

// A run that unwinds (stopped, or ended by an error) leaves no half line behind.
ProgressLine::~ProgressLine() { breakLine(); }

void ProgressLine::product(int number, int count)
{
    flush();
    m_product = number;
    m_products = count;
    m_done = 0;
    m_total = 0;
}

void ProgressLine::pictures(int done, int total)
{
    if (done == m_done && total == m_total) return;
    // Away from a terminal a picture's line is printed once its stage knows its length:
    // when the next picture (or the end) comes.
    if (done != m_done) flush();
    m_done = done;
    m_total = total;
    m_pending = !m_tty && done > 0;
    refresh();
}

void ProgressLine::received(qint64 bytes) { m_bytes += bytes; }

void ProgressLine::refresh()
{
    if (!m_tty || quiet) return;
    const qint64 now = m_clock.elapsed();
    if (now - m_drawnAt < 100) return;
    m_drawnAt = now;
    draw();
}

void ProgressLine::note(const QString& line)
{
    flush();
    QTextStream err(stderr);
    if (m_dirty) err << "\r\x1b[K";
    err << line << '\n';
    if (m_dirty) {
        m_dirty = false;
        err.flush();
        draw();
    }
}

void ProgressLine::end()
{
    flush();
    breakLine();
    m_done = 0;
}

void ProgressLine::flush()
{
    if (!m_pending) return;
    m_pending = false;
    draw();
}

void ProgressLine::breakLine()
{
    if (m_dirty) QTextStream(stderr) << '\n';
    m_dirty = false;
}

void ProgressLine::draw()
{
    if (quiet || m_done <= 0) return;
    QTextStream err(stderr);
    if (!m_tty) {
        err << Cli::tr("product %1 of %2, picture %3 of %4").arg(m_product).arg(m_products).arg(m_done).arg(m_total)
            << '\n';
        return;
    }
    const double seconds = std::max<qint64>(1, m_clock.elapsed()) / 1000.0;
    const double share = m_total > 0 ? (m_product - 1 + double(m_done) / m_total) / std::max(1, m_products) : 0;
    QString line = Cli::tr("product %1/%2, picture %3/%4, %5, %6/s")
                       .arg(m_product).arg(m_products).arg(m_done).arg(m_total)
                       .arg(sizeText(m_bytes), sizeText(qint64(m_bytes / seconds)));
    if (share > 0.02) line += Cli::tr(", %1 left").arg(durationText(qint64(seconds * (1 - share) / share + 0.5)));
    err << '\r' << line << "\x1b[K";
    m_dirty = true;
}

// ------------------------------------------------------------------ the surface

TerminalSurface::TerminalSurface(Messages messages, const BuildSettings& settings)
    : m_messages(messages)
{
    buildSettings = settings;
    limits = settings.networkLimits();
}

TerminalSurface::TerminalSurface(const BatchOptions& options, const BuildSettings& settings)
    : TerminalSurface(options.json ? Messages::ToStderr : Messages::ToStdout, settings)
{
    root = options.saveRoot;
    limits = options.network.appliedTo(limits);
    progress.quiet = options.quiet;
    m_json = options.json;
    m_verbose = options.verbose;
}

int TerminalSurface::runBatch(const std::function<void(RunOutcome&)>& run)
{
    RunOutcome outcome;
    const auto printOutcome = [&](bool stopped) {
        if (!m_json) return;
        QJsonObject json = outcomeJson(outcome);
        json.insert(QStringLiteral("stopped"), stopped);
        printJson(json);
    };
    try {
        run(outcome);
    } catch (const RunStopped&) {
        progress.end();
        printOutcome(true);
        throw;
    }
    printOutcome(false);
    return outcome.failures().isEmpty() ? ExitDone : ExitSomeFailed;
}

void TerminalSurface::pictureHandled(const QString& address, const QString& file, const QString& reason)
{
    if (!m_verbose) return;
    progress.note(file.isEmpty() ? Cli::tr("%1: not saved: %2").arg(address, reason)
                                 : Cli::tr("%1 -> %2").arg(address, QDir::toNativeSeparators(file)));
}

bool TerminalSurface::stopRequested() const { return stopSignalled(); }

void TerminalSurface::print(const QString& text)
{
    progress.end();
    if (m_messages == Messages::ToStdout) QTextStream(stdout) << text << '\n';
    else QTextStream(stderr) << text << '\n';
}

void TerminalSurface::showMessage(const QString& text) { print(text); }

bool TerminalSurface::askOkCancel(const QString& text)
{
    print(text);
    return true;
}

void TerminalSurface::reportFailures(const RunOutcome& outcome)
{
    progress.end();
    QTextStream err(stderr);
    for (const Failure& failure : outcome.failures())
        err << (failure.address.isEmpty() ? Cli::tr("failed: %1").arg(failure.reason)
                                          : Cli::tr("failed: %1: %2").arg(failure.address, failure.reason))
            << '\n';
}

void TerminalSurface::showClosingMessage(const QString& text, const RunOutcome& outcome)
{
    Surface::showClosingMessage(text, outcome);   // the message, with its failure line
    reportFailures(outcome);
    QTextStream err(stderr);
    if (outcome.products().isEmpty() || progress.quiet) return;
    err << Cli::tr("%1 saved, %2 passed over, %3 failed")
               .arg(outcome.savedCount()).arg(outcome.passedOverCount()).arg(outcome.failures(FailureKind::Picture).size())
        << '\n';
    if (outcome.duplicateCount() > 0) err << QStringLiteral("%1 张重复图片").arg(outcome.duplicateCount()) << '\n';
}
