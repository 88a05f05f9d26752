#include "cli/ProgressLine.h"

#include <QList>
#include <QStringList>
#include <QTextStream>
#include <algorithm>

#include <sys/ioctl.h>
#include <unistd.h>
#include <wchar.h>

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

int codePointWidth(char32_t c)
{
    const int width = ::wcwidth(wchar_t(c));
    if (width >= 0) return width;
    // The C library's locale does not know it (the texts follow LANG even where that
    // locale is not installed).
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Other_Control:
        return 0;
    default:
        // From the first wide block on, counted wide: the line may come out a little
        // shorter than it could be, never wrapped.
        return c >= 0x1100 ? 2 : 1;
    }
}

// The line cut to `columns`; where that cuts into one of its parts, the part is left out
// whole, so "1.3 M" of a speed is never shown.
QString fittedLine(const QString& line, int columns)
{
    const QString cut = cutToColumns(line, columns);
    if (cut.size() == line.size()) return cut;
    const qsizetype lastPart = std::max(cut.lastIndexOf(QLatin1Char(',')), cut.lastIndexOf(QChar(0xff0c)));
    return lastPart > 0 ? cut.left(lastPart) : cut;
}

} // namespace

int displayWidth(QStringView text)
{
    int width = 0;
    for (const char32_t c : text.toUcs4()) width += codePointWidth(c);
    return width;
}

QString cutToColumns(const QString& text, int columns)
{
    const QList<uint> points = text.toUcs4();
    qsizetype kept = 0;
    for (int width = 0; kept < points.size(); ++kept) {
        width += codePointWidth(char32_t(points.at(kept)));
        if (width > columns) break;
    }
    return kept == points.size() ? text : QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), kept);
}

int terminalColumns()
{
    winsize size {};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    bool ok = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &ok);
    return ok && columns > 0 ? columns : 80;
}

ProgressLine::ProgressLine() : m_tty(isatty(2)) {}

// A run that unwinds (stopped, or ended by an error) leaves no half line behind.
ProgressLine::~ProgressLine() { clearLine(); }

void ProgressLine::started()
{
    if (!m_running.isValid()) m_running.start();
}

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
    started();
    // Away from a terminal a picture's line is printed once its stage knows its length:
    // when the next picture (or the end) comes.
    if (done != m_done) flush();
    m_done = done;
    m_total = total;
    m_pending = !m_tty && done > 0;
    // The terminal line is drawn by refresh(), from the event loop: never between a
    // gauge's step and its new maximum ("picture 1/100" of a stage of 3).
}

void ProgressLine::received(qint64 bytes)
{
    started();
    m_bytes += bytes;
}

void ProgressLine::refresh()
{
    if (!m_tty || quiet) return;
    if (m_sinceDrawn.isValid() && m_sinceDrawn.elapsed() < 100) return;
    m_sinceDrawn.start();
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
    clearLine();
    m_done = 0;
    m_total = 0;
}

void ProgressLine::flush()
{
    if (!m_pending) return;
    m_pending = false;
    draw();
}

void ProgressLine::clearLine()
{
    if (m_dirty) QTextStream(stderr) << "\r\x1b[K";
    m_dirty = false;
}

void ProgressLine::draw()
{
    if (quiet) return;
    QTextStream err(stderr);
    if (!m_tty) {
        if (m_done <= 0) return;
        err << (m_products > 0 ? Cli::tr("product %1 of %2, picture %3 of %4").arg(m_product).arg(m_products)
                                     .arg(m_done).arg(m_total)
                               : Cli::tr("picture %1 of %2").arg(m_done).arg(m_total))
            << '\n';
        return;
    }
    // Before the first picture is counted the bytes tell that something arrives (a page,
    // the first picture).
    if (m_total <= 0 && m_bytes <= 0) return;
    const double seconds = std::max<qint64>(1, m_running.elapsed()) / 1000.0;
    QStringList parts;
    if (m_products > 0) parts << Cli::tr("product %1/%2").arg(m_product).arg(m_products);
    if (m_total > 0) parts << Cli::tr("picture %1/%2").arg(m_done).arg(m_total);
    parts << sizeText(m_bytes) << Cli::tr("%1/s").arg(sizeText(qint64(m_bytes / seconds)));
    const int products = std::max(1, m_products);
    const double share = m_total > 0 ? (std::max(1, m_product) - 1 + double(m_done) / m_total) / products : 0;
    if (share > 0.02) parts << Cli::tr("%1 left").arg(durationText(qint64(seconds * (1 - share) / share + 0.5)));
    // One column short of the width: a line that fills the last column wraps on some
    // terminals, and the next update would then start a new line.
    err << '\r' << fittedLine(parts.join(Cli::tr(", ")), terminalColumns() - 1) << "\x1b[K";
    m_dirty = true;
}
