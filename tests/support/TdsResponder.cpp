#include "TdsResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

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
void putBVarchar(QByteArray& out, const QString& text) { out += char(text.size()); out += ucs2(text); }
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
void sendMessage(int fd, const QByteArray& payload)
{
    const int chunk = 4096 - 8;
    for (int at = 0, id = 1; at < payload.size() || at == 0; at += chunk, ++id) {
        const QByteArray part = payload.mid(at, chunk);
        const bool last = at + chunk >= payload.size();
        QByteArray packet;
        packet += char(0x04);
        packet += char(last ? 0x01 : 0x00);
        packet += char((part.size() + 8) >> 8);
        packet += char((part.size() + 8) & 0xFF);
        packet += QByteArray("\0\0", 2);
        packet += char(id);
        packet += char(0);
        packet += part;
        ::send(fd, packet.constData(), size_t(packet.size()), MSG_NOSIGNAL);
        if (last)
            break;
    }
}

QByteArray preloginAnswer()
{
    // VERSION, ENCRYPTION (not supported), INSTOPT, MARS, terminator; data behind.
    const char options[] = {0x00, 0, 21, 0, 6,  0x01, 0, 27, 0, 1,  0x02, 0, 28, 0, 1,
                            0x04, 0, 29, 0, 1,  char(0xFF)};
    QByteArray out(options, sizeof options);
    out += QByteArray("\x0F\x00\x07\xD0\x00\x00", 6);
    out += char(0x02);   // ENCRYPT_NOT_SUP
    out += char(0x00);
    out += char(0x00);
    return out;
}

} // namespace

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
    m_thread = std::thread([this] { serve(); });
}

TdsResponder::~TdsResponder()
{
    m_stop = true;
    m_thread.join();
    close(m_listener);
}

QStringList TdsResponder::queries() const { QMutexLocker lock(&m_mutex); return m_queries; }
QString TdsResponder::user() const { QMutexLocker lock(&m_mutex); return m_user; }
QString TdsResponder::password() const { QMutexLocker lock(&m_mutex); return m_password; }
QString TdsResponder::database() const { QMutexLocker lock(&m_mutex); return m_database; }

bool TdsResponder::readFull(int fd, char* data, size_t size)
{
    while (size > 0) {
        pollfd p{fd, POLLIN, 0};
        if (m_stop)
            return false;
        if (poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = recv(fd, data, size, 0);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// One message (all packets up to end-of-message); false when the client has gone.
bool TdsResponder::readMessage(int fd, quint8* type, QByteArray* body)
{
    body->clear();
    for (;;) {
        char header[8];
        if (!readFull(fd, header, 8))
            return false;
        const int length = quint8(header[2]) << 8 | quint8(header[3]);
        QByteArray part(length - 8, '\0');
        if (!readFull(fd, part.data(), size_t(part.size())))
            return false;
        *type = quint8(header[0]);
        *body += part;
        if (header[1] & 0x01)
            return true;
    }
}

void TdsResponder::readLogin(const QByteArray& login)
{
    auto field = [&](int at) {
        const int offset = get16(login, at), chars = get16(login, at + 2);
        return login.mid(offset, chars * 2);
    };
    QByteArray password = field(44);
    for (char& c : password) {   // undo the LOGIN7 scrambling: XOR 0xA5, then swap nibbles
        const quint8 x = quint8(c) ^ 0xA5;
        c = char(quint8(x << 4 | x >> 4));
    }
    QMutexLocker lock(&m_mutex);
    m_user = fromUcs2(field(40));
    m_password = fromUcs2(password);
    m_database = fromUcs2(field(68));
}

QByteArray TdsResponder::loginAnswer() const
{
    QByteArray out;
    if (!m_options.loginError.isEmpty()) {
        QByteArray error;
        put32(error, 18456);
        error += char(1);    // state
        error += char(14);   // class
        put16(error, quint16(m_options.loginError.size()));
        error += ucs2(m_options.loginError);
        putBVarchar(error, QStringLiteral("TESTSRV"));
        putBVarchar(error, QString());
        put32(error, 1);
        out += char(0xAA);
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

QByteArray TdsResponder::resultSet() const
{
    QByteArray out(1, char(0x81));
    put16(out, quint16(m_options.columns.size()));
    for (const Column& column : m_options.columns) {
        put32(out, 0);        // user type
        put16(out, 0x0001);   // nullable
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

void TdsResponder::converse(int fd)
{
    quint8 type = 0;
    QByteArray body;
    while (readMessage(fd, &type, &body)) {
        switch (type) {
        case 0x12:   // PRELOGIN
            sendMessage(fd, preloginAnswer());
            break;
        case 0x10:   // LOGIN7
            readLogin(body);
            sendMessage(fd, loginAnswer());
            if (!m_options.loginError.isEmpty())
                return;
            break;
        case 0x01: {   // SQL batch: ALL_HEADERS first, then the text
            const int headers = int(quint32(get16(body, 0)) | quint32(get16(body, 2)) << 16);
            const QString query = fromUcs2(body.mid(headers));
            {
                QMutexLocker lock(&m_mutex);
                m_queries << query;
            }
            sendMessage(fd, query.contains(QLatin1String("banben"), Qt::CaseInsensitive)
                                ? resultSet()
                                : done(0x0000, 0xC1));
            break;
        }
        case 0x06:   // attention: acknowledge the cancel
            sendMessage(fd, done(0x0020));
            break;
        default:
            return;
        }
    }
}

void TdsResponder::serve()
{
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        const int fd = accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        converse(fd);
        close(fd);
    }
}
