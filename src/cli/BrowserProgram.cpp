/*
 * Runs korvane-page as a child process and talks to it in lines. Each render writes an order line
 * carrying a fresh ticket, and readAnswers hands each answer line to the callback stored under its
 * ticket. The process starts at the first render and then stays. Once it cannot start or has
 * ended, m_problem holds the reason, and giveUp answers every owed callback, and each later
 * render, with it.
 */
#include "cli/BrowserProgram.h"

#include <QDir>
#include <QProcess>
#include <QTimer>

#include "cli/PageLauncher.h"
#include "cli/ProductPageLines.h"

BrowserProgram::BrowserProgram(const QStringList& arguments, bool verbose) : m_arguments(arguments), m_verbose(verbose) {}

BrowserProgram::~BrowserProgram()
{
    if (!m_process) return;
    // The callbacks are cut first, so the process ending during the waits below cannot call giveUp
    // on an object that is being destroyed.
    QObject::disconnect(m_process.get(), nullptr, &m_context, nullptr);
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(5000)) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

bool BrowserProgram::start()
{
    // Only the first call does any work. After a start or a failure, it only reports whether pages
    // can still be shown, so a failed start is never tried again.
    if (m_process || !m_problem.isEmpty()) return m_problem.isEmpty();
    const QString program = pageProgramPath();
    if (program.isEmpty()) {
        m_problem = QStringLiteral("无法启动浏览器：找不到 korvane-page（%1）")
                        .arg(QDir::toNativeSeparators(pageProgramCandidates().join(QStringLiteral("、"))));
        return false;
    }
    m_process = std::make_unique<QProcess>();
    if (!m_verbose) m_process->setStandardErrorFile(QProcess::nullDevice());
    else m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, &m_context, [this] { readAnswers(); });
    QObject::connect(m_process.get(), &QProcess::errorOccurred, &m_context, [this, program](QProcess::ProcessError) {
        giveUp(QStringLiteral("无法启动浏览器 %1：%2").arg(QDir::toNativeSeparators(program), m_process->errorString()));
    });
    QObject::connect(m_process.get(), &QProcess::finished, &m_context, [this] {
        readAnswers();
        giveUp(QStringLiteral("浏览器（korvane-page）意外退出"));
    });
    // A launch failure comes later through errorOccurred, so true here only means the process was
    // launched.
    m_process->start(program, QStringList{QString::fromLatin1(kProductPagesMode)} + m_arguments);
    return true;
}

int BrowserProgram::render(const QString& address, std::function<void(const RenderedPage&)> shown)
{
    const int ticket = ++m_lastTicket;
    m_waiting.insert(ticket, std::move(shown));
    if (start()) {
        m_process->write(pageOrderLine({ticket, address}));
    } else {
        // Answered from the event loop, never from inside this call.
        QTimer::singleShot(0, &m_context, [this] { giveUp(m_problem); });
    }
    return ticket;
}

void BrowserProgram::cancel(int ticket)
{
    // Only a ticket that is still owed is cancelled in the program, by an order line with an empty
    // address. If an answer for it still arrives, it finds no callback and is dropped.
    if (m_waiting.remove(ticket) && m_process && m_process->state() != QProcess::NotRunning)
        m_process->write(pageOrderLine({ticket, QString()}));
}

void BrowserProgram::readAnswers()
{
    m_pending += m_process->readAllStandardOutput();
    // Each complete line is handled and then cut off. A partial last line stays in m_pending until
    // the rest of it arrives.
    for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0; m_pending.remove(0, end + 1)) {
        const std::optional<ShownPage> shown = shownPageOf(m_pending.left(end));
        if (!shown) continue;
        if (const auto answer = m_waiting.take(shown->ticket)) answer(shown->page);
    }
}

// Every page still owed gets the problem; later ones get it too.
void BrowserProgram::giveUp(const QString& problem)
{
    if (m_problem.isEmpty()) m_problem = problem;
    // The hash is emptied before any callback runs, so no callback is called twice, and a render
    // made from inside one is stored afresh.
    const QHash<int, std::function<void(const RenderedPage&)>> owed = std::exchange(m_waiting, {});
    for (auto it = owed.cbegin(); it != owed.cend(); ++it) {
        RenderedPage page;
        page.problem = m_problem;
        it.value()(page);
    }
}
