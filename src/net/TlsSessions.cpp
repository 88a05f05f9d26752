#include "net/TlsSessions.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <openssl/ssl.h>

#include <utility>

namespace {

// A few sessions a server: parallel connections each take one of their own.
constexpr int kSessionsPerServer = 8;

// The kept sessions, freed with the process so that nothing of them outlives it.
struct KeptSessions {
    QHash<QByteArray, QList<SSL_SESSION*>> byServer;
    ~KeptSessions()
    {
        for (const QList<SSL_SESSION*>& kept : std::as_const(byServer))
            for (SSL_SESSION* session : kept) SSL_SESSION_free(session);
    }
};

QHash<QByteArray, QList<SSL_SESSION*>>& sessions()
{
    static KeptSessions cache;
    return cache.byServer;
}

// The server a connection goes to, kept with its context.
int serverIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(
        0, nullptr, nullptr, nullptr, [](void*, void* server, CRYPTO_EX_DATA*, int, long, void*) {
            delete static_cast<QByteArray*>(server);
        });
    return index;
}

QByteArray serverOf(const SSL* ssl)
{
    const auto* server = static_cast<const QByteArray*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), serverIndex()));
    return server ? *server : QByteArray();
}

bool singleUse(const SSL_SESSION* session) { return SSL_SESSION_get_protocol_version(session) >= TLS1_3_VERSION; }

// A ticket or session the server sent: a copy kept for the next connection. A copy, because
// the connection's own session is spoilt when the connection ends without a goodbye.
int keep(SSL* ssl, SSL_SESSION* sent)
{
    const QByteArray server = serverOf(ssl);
    if (server.isEmpty() || !SSL_SESSION_is_resumable(sent)) return 0;
    SSL_SESSION* session = SSL_SESSION_dup(sent);
    if (!session) return 0;
    QList<SSL_SESSION*>& kept = sessions()[server];
    if (!singleUse(session)) {
        for (SSL_SESSION* old : kept) SSL_SESSION_free(old);
        kept.clear();
    }
    kept.append(session);
    while (kept.size() > kSessionsPerServer) SSL_SESSION_free(kept.takeFirst());
    return 0;   // the connection's reference stays the connection's
}

// Before the first message of a handshake: a session kept for its server is offered.
void offer(const SSL* constSsl, int where, int)
{
    if (!(where & SSL_CB_HANDSHAKE_START)) return;
    SSL* ssl = const_cast<SSL*>(constSsl);
    if (SSL_get_session(ssl) || SSL_is_init_finished(ssl)) return;
    const auto found = sessions().find(serverOf(ssl));
    if (found == sessions().end()) return;
    QList<SSL_SESSION*>& kept = found.value();
    while (!kept.isEmpty()) {
        SSL_SESSION* session = kept.last();
        const bool once = singleUse(session);
        if (once) kept.removeLast();
        const bool usable = SSL_SESSION_is_resumable(session) && SSL_set_session(ssl, session) == 1;
        if (once) SSL_SESSION_free(session);   // the connection holds its own reference now
        if (usable) return;
        if (!once) {
            kept.removeLast();
            SSL_SESSION_free(session);
        }
    }
}

} // namespace

void TlsSessions::attach(void* sslContext, const QByteArray& server)
{
    auto* context = static_cast<SSL_CTX*>(sslContext);
    delete static_cast<QByteArray*>(SSL_CTX_get_ex_data(context, serverIndex()));
    SSL_CTX_set_ex_data(context, serverIndex(), new QByteArray(server));
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL);
    SSL_CTX_sess_set_new_cb(context, keep);
    SSL_CTX_set_info_callback(context, offer);
}
