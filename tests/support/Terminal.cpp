/*
 * Opens a pseudo-terminal pair: a child process gets the slave end as its standard error, and the
 * test drains the master end. Call open first and check that it succeeded; setSize, becomeStderrOf
 * and read all use the descriptors it sets.
 */
#include "Terminal.h"

#include <QProcess>

#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

Terminal::~Terminal()
{
    if (m_slave >= 0) ::close(m_slave);
    if (m_master >= 0) ::close(m_master);
}

bool Terminal::open()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    // If grantpt or unlockpt fails, the master stays open in m_master and the destructor closes
    // it.
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return false;
    const char* name = ptsname(m_master);
    if (!name) return false;
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    // The master is non-blocking, so read's loop ends once nothing is buffered instead of waiting
    // for more output.
    return m_slave >= 0 && fcntl(m_master, F_SETFL, O_NONBLOCK) == 0;
}

bool Terminal::setSize(int columns, int rows)
{
    winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    return ::ioctl(m_master, TIOCSWINSZ, &size) == 0;
}

void Terminal::becomeStderrOf(QProcess& process) const
{
    const int slave = m_slave;
    // The descriptor is captured by value because the modifier runs in the child after the fork,
    // before the program starts.
    process.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
}

QByteArray Terminal::read()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        // End of file, an error and "nothing buffered yet" (EAGAIN) all stop the loop; the bytes
        // kept from earlier calls are still returned.
        if (n <= 0) break;
        m_received.append(buffer, n);
    }
    return m_received;
}
