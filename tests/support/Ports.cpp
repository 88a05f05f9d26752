#include "Ports.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The port is one the system just handed out and took back, so nothing is bound to it.
int closedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

QString unknownHostUrl()
{
    return QStringLiteral("http://") + QString(70, QLatin1Char('a')) + QStringLiteral(".invalid/");
}
