#pragma once
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

// A test server written for node, run on 127.0.0.1: its script prints {"port": N} as its
// first line, then one JSON object a line for what it saw.
class NodeTestProcess {
public:
    NodeTestProcess() = default;
    ~NodeTestProcess();
    NodeTestProcess(const NodeTestProcess&) = delete;
    NodeTestProcess& operator=(const NodeTestProcess&) = delete;

    // Runs `node args…` and waits for its port; false when it never told one.
    bool start(const QStringList& args);
    int port() const { return m_port; }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // Reads what the script printed until it stays quiet for `quietMs`; its lines so far.
    const QList<QJsonObject>& read(int quietMs);

private:
    void readLines();

    QProcess m_process;
    QByteArray m_buffer;
    QList<QJsonObject> m_lines;
    int m_port = 0;
};
