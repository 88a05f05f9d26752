/*
 * Starts a node script and reads its standard output as one JSON object per line. The first line
 * holding "port" sets the port, and every later line is kept in order. start() must come before
 * read(). The destructor kills a process that is still running.
 */
#include "NodeTestProcess.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QStandardPaths>

NodeTestProcess::~NodeTestProcess()
{
    if (running()) {
        m_process.kill();
        // Waiting after kill() lets the child be reaped before the QProcess member is destroyed.
        m_process.waitForFinished(5000);
    }
}

bool NodeTestProcess::start(const QStringList& args)
{
    // Stderr goes straight to the test's own stderr, so only stdout has to be parsed as JSON
    // lines.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStandardPaths::findExecutable(QStringLiteral("node")), args);
    // node starts slowly on a busy machine.
    const QDeadlineTimer deadline(30000);
    // Polls in 200 ms slices until a port line arrives, the 30 s deadline passes, or node exits.
    while (m_port == 0 && !deadline.hasExpired() && running()) {
        m_process.waitForReadyRead(200);
        readLines();
    }
    return m_port != 0;
}

const QList<QJsonObject>& NodeTestProcess::read(int quietMs)
{
    readLines();
    while (running() && m_process.waitForReadyRead(quietMs)) readLines();
    return m_lines;
}

void NodeTestProcess::readLines()
{
    m_buffer += m_process.readAllStandardOutput();
    qsizetype end;
    // A line without its newline yet stays in m_buffer until a later read completes it.
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QJsonObject line = QJsonDocument::fromJson(m_buffer.left(end)).object();
        m_buffer.remove(0, end + 1);
        // A line that is not a JSON object parses to an empty object and is still appended to
        // m_lines.
        if (m_port == 0 && line.contains(QStringLiteral("port"))) m_port = line.value(QStringLiteral("port")).toInt();
        else m_lines << line;
    }
}
