/*
 * Wraps an OpenSSL digest context in a hasher that is fed bytes and then yields a lower-case hex
 * digest, starting over for reuse. ofFile streams a whole file through one hasher in 64 KiB
 * chunks.
 */
#include "files/Sha256.h"

#include <QFile>

#include <openssl/evp.h>

namespace {
EVP_MD_CTX* context(void* p) { return static_cast<EVP_MD_CTX*>(p); }
} // namespace

Sha256::Sha256() : m_context(EVP_MD_CTX_new()) { reset(); }

Sha256::~Sha256() { EVP_MD_CTX_free(context(m_context)); }

// m_ok is false when the context could not be made, so add and hex then skip OpenSSL.
void Sha256::reset() { m_ok = m_context && EVP_DigestInit_ex(context(m_context), EVP_sha256(), nullptr) == 1; }

void Sha256::add(QByteArrayView bytes)
{
    if (m_ok && EVP_DigestUpdate(context(m_context), bytes.data(), size_t(bytes.size())) != 1) m_ok = false;
}

QByteArray Sha256::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool ok = m_ok && EVP_DigestFinal_ex(context(m_context), digest, &length) == 1;
    // Reset before returning, so the same object can hash again straight away.
    reset();
    // No digest rather than a wrong one: an empty hash matches no file.
    return ok ? QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex() : QByteArray();
}

QByteArray Sha256::ofFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    Sha256 hash;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        // A read error gives no digest rather than one of the bytes read so far.
        if (n < 0) return QByteArray();
        if (n == 0) break;
        hash.add(QByteArrayView(chunk.constData(), n));
    }
    return hash.hex();
}
