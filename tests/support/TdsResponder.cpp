/*
 * Emulates a TDS database server on a loopback port, on its own thread, one client at a time. It
 * answers PRELOGIN messages and can run a TLS handshake inside them. It records LOGIN7 credentials
 * and then accepts the login or sends the configured error. It records each SQL batch, answering
 * with the configured result set when the text contains "banben". It acknowledges attention
 * messages. The test thread reads the recorded values through accessors under m_mutex while the
 * serve thread writes them.
 */
#include "TdsResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

namespace {

// Values inside message bodies are little-endian; only packet headers use big-endian lengths.
void put16(QByteArray& out, quint16 v) { out += char(v & 0xFF); out += char(v >> 8); }
void put32(QByteArray& out, quint32 v) { put16(out, quint16(v)); put16(out, quint16(v >> 16)); }
quint16 get16(const QByteArray& in, int at) { return quint8(in[at]) | quint8(in[at + 1]) << 8; }
QByteArray ucs2(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}
QString fromUcs2(const QByteArray& bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}
// The length is one byte counting characters, not bytes.
void putBVarchar(QByteArray& out, const QString& text) { out += char(text.size()); out += ucs2(text); }
// Builds a 13-byte block: the token byte, status, command, and the 64-bit row count written as low
// and high 32-bit halves.
QByteArray done(quint16 status, quint16 command = 0, quint64 rows = 0)
{
    QByteArray out(1, char(0xFD));
    put16(out, status);
    put16(out, command);
    put32(out, quint32(rows));
    put32(out, quint32(rows >> 32));
    return out;
}

// One message as TDS packets of at most 4096 bytes.
QByteArray packets(const QByteArray& payload, quint8 type)
{
    // Each packet carries an 8-byte header, so 4088 payload bytes fit in a 4096-byte packet.
    const int chunk = 4096 - 8;
    QByteArray out;
    // Because of `at == 0`, an empty payload still yields one packet, with length 8 and the end
    // flag set. A 5000-byte payload becomes a packet of 4096 bytes with id 1 and status 0, then
    // one of 920 bytes with id 2 and status 1.
    for (int at = 0, id = 1; at < payload.size() || at == 0; at += chunk, ++id) {
        const QByteArray part = payload.mid(at, chunk);
        const bool last = at + chunk >= payload.size();
        out += char(type);
        out += char(last ? 0x01 : 0x00);
        // The packet length counts the header and is written big-endian.
        out += char((part.size() + 8) >> 8);
        out += char((part.size() + 8) & 0xFF);
        out += QByteArray("\0\0", 2);
        out += char(id);
        out += char(0);
        out += part;
        if (last)
            break;
    }
    return out;
}

// The option table is four 5-byte entries and a terminator, 21 bytes, so data starts at offset 21.
// Six version bytes fill 21–26, then one byte each sits at 27, 28 and 29, matching the three bytes
// appended below.
QByteArray preloginAnswer(bool offersTls)
{
    // VERSION, ENCRYPTION (not supported), INSTOPT, MARS, terminator; data behind.
    const char options[] = {0x00, 0, 21, 0, 6,  0x01, 0, 27, 0, 1,  0x02, 0, 28, 0, 1,
                            0x04, 0, 29, 0, 1,  char(0xFF)};
    QByteArray out(options, sizeof options);
    out += QByteArray("\x0F\x00\x07\xD0\x00\x00", 6);
    out += char(offersTls ? 0x01 : 0x02);   // ENCRYPT_ON, ENCRYPT_NOT_SUP
    out += char(0x00);
    out += char(0x00);
    return out;
}

constexpr quint8 kPrelogin = 0x12;

} // namespace

// One client's connection: TDS messages in clear, or once the TLS handshake is done inside
// TLS records on the socket. OpenSSL works on memory buffers, so the handshake's records
// can ride inside PRELOGIN messages first.
class TdsResponder::Link {
public:
    // m_stop is the server's flag, so a blocked read on this link ends when the responder shuts
    // down.
    Link(int fd, const std::atomic<bool>& stop) : m_fd(fd), m_stop(stop) {}
    ~Link()
    {
        if (m_ssl)
            SSL_free(m_ssl);
    }

    // One message (all packets up to end-of-message); false when the client has gone.
    bool readMessage(quint8* type, QByteArray* body)
    {
        body->clear();
        for (;;) {
            char header[8];
            if (!readFull(header, 8))
                return false;
            // The length includes the 8-byte header, so the body part is length − 8.
            const int length = quint8(header[2]) << 8 | quint8(header[3]);
            QByteArray part(length - 8, '\0');
            if (!readFull(part.data(), size_t(part.size())))
                return false;
            *type = quint8(header[0]);
            *body += part;
            // A message ends at the packet whose status has bit 0x01; the type kept is that of the
            // last packet read.
            if (header[1] & 0x01)
                return true;
        }
    }

    void sendMessage(const QByteArray& payload, quint8 type = 0x04)
    {
        const QByteArray bytes = packets(payload, type);
        // Before the handshake, packets go out in clear.
        if (!m_inside) {
            sendRaw(bytes);
            return;
        }
        // After the handshake, the whole packet stream is encrypted, and the resulting TLS records
        // are drained from the write BIO onto the socket. The records wrap TDS packets here, the
        // reverse of the handshake phase.
        SSL_write(m_ssl, bytes.constData(), int(bytes.size()));
        sendRaw(tlsOutput());
    }

    // The server's side of the handshake, its records inside PRELOGIN messages both ways;
    // false when it failed or the client left (a client that refuses the certificate).
    bool handshake(SSL_CTX* context)
    {
        // Memory BIOs keep OpenSSL off the socket. The read BIO is fed from PRELOGIN bodies, and
        // the write BIO is drained into PRELOGIN packets.
        m_ssl = SSL_new(context);
        SSL_set_bio(m_ssl, BIO_new(BIO_s_mem()), BIO_new(BIO_s_mem()));
        SSL_set_accept_state(m_ssl);
        // Each round reads one client PRELOGIN message, feeds its body to OpenSSL, advances the
        // handshake, and sends whatever records it produced.
        while (!SSL_is_init_finished(m_ssl)) {
            quint8 type = 0;
            QByteArray body;
            if (!readMessage(&type, &body) || type != kPrelogin)
                return false;
            BIO_write(SSL_get_rbio(m_ssl), body.constData(), int(body.size()));
            const int done = SSL_do_handshake(m_ssl);
            if (const QByteArray out = tlsOutput(); !out.isEmpty())
                sendRaw(packets(out, kPrelogin));
            // WANT_READ means the handshake needs the client's next message. Any other failure
            // ends the connection.
            if (done <= 0 && SSL_get_error(m_ssl, done) != SSL_ERROR_WANT_READ)
                return false;
        }
        // From here on, readFull and sendMessage pass through TLS directly on the socket.
        m_inside = true;
        return true;
    }

    QString version() const { return m_ssl ? QString::fromLatin1(SSL_get_version(m_ssl)) : QString(); }

private:
    // Some bytes from the socket; 0 when the client left or the server stops.
    qsizetype receive(char* data, size_t size)
    {
        // The 100 ms poll timeout lets the loop notice m_stop. A recv of 0 or an error both report
        // that the client left.
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = recv(m_fd, data, size, 0);
            return n > 0 ? n : 0;
        }
        return 0;
    }

    bool readFull(char* data, size_t size)
    {
        // m_plain holds bytes beyond what the caller asked for, such as two packets arriving in
        // one recv. Under TLS, decrypted data is drained first, and the socket is read into the
        // read BIO only when SSL_read wants more.
        while (m_plain.size() < qsizetype(size)) {
            char buffer[4096];
            if (m_inside) {
                const int n = SSL_read(m_ssl, buffer, sizeof buffer);
                if (n > 0) {
                    m_plain.append(buffer, n);
                    continue;
                }
                if (SSL_get_error(m_ssl, n) != SSL_ERROR_WANT_READ)
                    return false;
            }
            const qsizetype n = receive(buffer, sizeof buffer);
            if (n <= 0)
                return false;
            if (m_inside)
                BIO_write(SSL_get_rbio(m_ssl), buffer, int(n));
            else
                m_plain.append(buffer, n);
        }
        memcpy(data, m_plain.constData(), size);
        m_plain.remove(0, qsizetype(size));
        return true;
    }

    // MSG_NOSIGNAL keeps a closed client from raising SIGPIPE in the test process.
    void sendRaw(const QByteArray& bytes) { ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL); }

    // Drains every pending record, so one call sends all that the last SSL operation produced.
    QByteArray tlsOutput()
    {
        QByteArray out;
        char buffer[4096];
        for (int n; (n = BIO_read(SSL_get_wbio(m_ssl), buffer, sizeof buffer)) > 0;)
            out.append(buffer, n);
        return out;
    }

    int m_fd;
    const std::atomic<bool>& m_stop;
    SSL* m_ssl = nullptr;
    bool m_inside = false;
    QByteArray m_plain;   // read, not yet taken
};

// Binding to port 0 on loopback lets the system pick a free port, which getsockname then reads
// back.
TdsResponder::TdsResponder(Options options) : m_options(std::move(options))
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 4);
    socklen_t size = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    // Without a certificate m_tls stays null, and the PRELOGIN answer reports encryption as not
    // supported.
    if (!m_options.certificateFile.isEmpty()) {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_chain_file(context, m_options.certificateFile.toLocal8Bit().constData());
        SSL_CTX_use_PrivateKey_file(context, m_options.keyFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM);
        // Equal minimum and maximum pin the handshake to exactly m_options.tlsVersion.
        SSL_CTX_set_min_proto_version(context, m_options.tlsVersion);
        SSL_CTX_set_max_proto_version(context, m_options.tlsVersion);
        // Tickets would follow the handshake, after the client has stopped reading PRELOGIN
        // messages; SQL Server sends none either.
        SSL_CTX_set_num_tickets(context, 0);
        m_tls = context;
    }
    // The thread starts last, after the listener and TLS context it uses are ready.
    m_thread = std::thread([this] { serve(); });
}

// Setting m_stop ends serve() and any blocked link read within about one 100 ms poll, so join()
// returns before the listener is closed.
TdsResponder::~TdsResponder()
{
    m_stop = true;
    m_thread.join();
    close(m_listener);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_tls));
}

// Each accessor returns a copy taken under the mutex, because the serve thread writes these
// values.
QStringList TdsResponder::queries() const { QMutexLocker lock(&m_mutex); return m_queries; }
QString TdsResponder::user() const { QMutexLocker lock(&m_mutex); return m_user; }
QString TdsResponder::password() const { QMutexLocker lock(&m_mutex); return m_password; }
QString TdsResponder::database() const { QMutexLocker lock(&m_mutex); return m_database; }
int TdsResponder::logins() const { QMutexLocker lock(&m_mutex); return m_logins; }
QString TdsResponder::tlsVersion() const { QMutexLocker lock(&m_mutex); return m_tlsVersion; }

// Each field is an offset/length pair in the LOGIN7 fixed part. The offset counts bytes from the
// body's start and the length counts characters, hence chars * 2. Pairs at 40, 44 and 68 give the
// user, password and database.
void TdsResponder::readLogin(const QByteArray& login)
{
    auto field = [&](int at) {
        const int offset = get16(login, at), chars = get16(login, at + 2);
        return login.mid(offset, chars * 2);
    };
    QByteArray password = field(44);
    // For example, 0xB3 XOR 0xA5 is 0x16, and swapping its nibbles gives 0x61.
    for (char& c : password) {   // undo the LOGIN7 scrambling: XOR 0xA5, then swap nibbles
        const quint8 x = quint8(c) ^ 0xA5;
        c = char(quint8(x << 4 | x >> 4));
    }
    // Every LOGIN7 is counted, including those answered with loginError.
    QMutexLocker lock(&m_mutex);
    ++m_logins;
    m_user = fromUcs2(field(40));
    m_password = fromUcs2(password);
    m_database = fromUcs2(field(68));
}

// With loginError set, the answer is an error token followed by a done block with status 0x0002,
// and converse() then closes the connection. Otherwise it is an acknowledgement token followed by
// a done block with status 0.
QByteArray TdsResponder::loginAnswer() const
{
    QByteArray out;
    if (!m_options.loginError.isEmpty()) {
        QByteArray error;
        put32(error, 18456);
        error += char(1);    // state
        error += char(14);   // class
        // The message length counts characters; the text follows as UTF-16.
        put16(error, quint16(m_options.loginError.size()));
        error += ucs2(m_options.loginError);
        putBVarchar(error, QStringLiteral("TESTSRV"));
        putBVarchar(error, QString());
        put32(error, 1);
        out += char(0xAA);
        // The token's two-byte length counts only the bytes that follow it.
        put16(out, quint16(error.size()));
        out += error;
        return out + done(0x0002);
    }
    QByteArray ack;
    ack += char(0x01);
    ack += QByteArray("\x74\x00\x00\x04", 4);
    putBVarchar(ack, QStringLiteral("Microsoft SQL Server"));
    ack += QByteArray("\x0F\x00\x07\xD0", 4);
    out += char(0xAD);
    put16(out, quint16(ack.size()));
    out += ack;
    return out + done(0x0000);
}

// Builds a column description block, then one row block per Row, then a done block whose count is
// the number of rows.
QByteArray TdsResponder::resultSet() const
{
    QByteArray out(1, char(0x81));
    put16(out, quint16(m_options.columns.size()));
    for (const Column& column : m_options.columns) {
        put32(out, 0);        // user type
        put16(out, 0x0001);   // nullable
        // An int column has a fixed 4-byte type whose length byte is 0 for null. A text column
        // carries a two-byte byte length, with 0xFFFF marking null.
        if (column.isInt) {
            out += char(0x26);
            out += char(4);
        } else {
            out += char(0xE7);
            put16(out, 2000);
            out += QByteArray("\x09\x04\xD0\x00\x34", 5);   // collation
        }
        putBVarchar(out, column.name);
    }
    for (const Row& row : m_options.rows) {
        out += char(0xD1);
        for (int i = 0; i < m_options.columns.size(); ++i) {
            // Cells missing from a short row are sent as null. Columns {int, text} with row {"7"}
            // give 04 07 00 00 00, then FF FF.
            const std::optional<QString> value = i < row.size() ? row[i] : std::nullopt;
            if (m_options.columns[i].isInt) {
                if (!value) {
                    out += char(0);
                } else {
                    out += char(4);
                    put32(out, quint32(value->toInt()));
                }
            } else if (!value) {
                put16(out, 0xFFFF);
            } else {
                put16(out, quint16(value->size() * 2));
                out += ucs2(*value);
            }
        }
    }
    return out + done(0x0010, 0xC1, quint64(m_options.rows.size()));
}

// Handles one client's messages in arrival order until it leaves or sends an unknown type. A
// failed handshake or a rejected login also ends the conversation, and serve() then closes the
// socket.
void TdsResponder::converse(Link& link)
{
    quint8 type = 0;
    QByteArray body;
    while (link.readMessage(&type, &body)) {
        switch (type) {
        case kPrelogin:
            // The PRELOGIN answer goes out in clear before the handshake begins.
            link.sendMessage(preloginAnswer(m_tls != nullptr));
            if (m_tls) {
                if (!link.handshake(static_cast<SSL_CTX*>(m_tls)))
                    return;
                QMutexLocker lock(&m_mutex);
                m_tlsVersion = link.version();
            }
            break;
        case 0x10:   // LOGIN7
            readLogin(body);
            link.sendMessage(loginAnswer());
            if (!m_options.loginError.isEmpty())
                return;
            break;
        case 0x01: {   // SQL batch: ALL_HEADERS first, then the text
            // ALL_HEADERS begins with its own total length as a 32-bit little-endian value that
            // includes those 4 bytes. If it reads 22, the query text starts at byte 22.
            const int headers = int(quint32(get16(body, 0)) | quint32(get16(body, 2)) << 16);
            const QString query = fromUcs2(body.mid(headers));
            {
                QMutexLocker lock(&m_mutex);
                m_queries << query;
            }
            link.sendMessage(query.contains(QLatin1String("banben"), Qt::CaseInsensitive)
                                ? resultSet()
                                : done(0x0000, 0xC1));
            break;
        }
        case 0x06:   // attention: acknowledge the cancel
            link.sendMessage(done(0x0020));
            break;
        // Any other message type ends the connection.
        default:
            return;
        }
    }
}

// Accepts one client at a time, taking the next only after converse() returns.
void TdsResponder::serve()
{
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        // The 100 ms poll timeout lets the loop see m_stop without blocking in accept.
        if (poll(&p, 1, 100) <= 0)
            continue;
        const int fd = accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        {
            // The inner scope destroys the Link, and with it its SSL object, before its socket is
            // closed.
            Link link(fd, m_stop);
            converse(link);
        }
        close(fd);
    }
}
