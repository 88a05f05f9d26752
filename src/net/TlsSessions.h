#pragma once
#include <QByteArray>

// Resumed TLS sessions for every transfer of the process. libcurl keeps a session cache of
// its own, but the one Debian 12 ships stores no session of an HTTP/2 connection, and each
// TLS 1.3 ticket at most once, so a host's next connection makes a full handshake. This
// cache takes each ticket the servers send and offers it to the next connection to the same
// server: TLS 1.3 tickets once each, older sessions as long as they last.
namespace TlsSessions {

// Sets an OpenSSL SSL_CTX (as libcurl hands it to a transfer's context callback for a new
// connection to `server`, "https://host:port") to take and offer that server's sessions.
void attach(void* sslContext, const QByteArray& server);

} // namespace TlsSessions
