#pragma once
#include <QByteArray>

class QProcess;

// A pseudo-terminal to stand in for a child's standard error: the program sees a terminal
// (and draws what it draws only there), the test reads what reached it.
class Terminal {
public:
    Terminal() = default;
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool open();
    // The terminal's size as the program asks it (a new terminal has none).
    bool setSize(int columns, int rows = 24);
    // Makes the terminal the standard error of `process`, which is not started yet.
    void becomeStderrOf(QProcess& process) const;
    // Everything the terminal received so far (its output processing included: "\n"
    // arrives as "\r\n").
    QByteArray read();

private:
    int m_master = -1;
    int m_slave = -1;
    QByteArray m_received;
};
