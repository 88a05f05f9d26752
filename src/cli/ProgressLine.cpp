#include "cli/ProgressLine.h"

#include <QTextStream>

#include <unistd.h>

#include "cli/CliTranslation.h"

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
