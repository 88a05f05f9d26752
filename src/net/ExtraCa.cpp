/*
 * Loads the extra certificate authorities of a PEM file as OpenSSL certificates and uses them in
 * two ways: added to the trust store of a libcurl SSL_CTX, or in a chain check of their own beside
 * the system's CAs. load() remembers its last successful read and returns that same object while
 * the file's path, size and modification time stay unchanged. The unique_ptr aliases free each
 * OpenSSL object on every return path of verifies().
 */
#include "net/ExtraCa.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// Far more than any bundle of CAs; a larger file is not one.
constexpr qint64 kMaxFileBytes = 16LL << 20;

// Turns an OpenSSL free function into a unique_ptr deleter.
template <typename T, void (*Free)(T*)> struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Store = std::unique_ptr<X509_STORE, Freer<X509_STORE, X509_STORE_free>>;
using StoreContext = std::unique_ptr<X509_STORE_CTX, Freer<X509_STORE_CTX, X509_STORE_CTX_free>>;
using Certificate = std::unique_ptr<X509, Freer<X509, X509_free>>;

// The stack owns its certificates, and each one is freed along with it.
void freeStack(STACK_OF(X509)* stack) { sk_X509_pop_free(stack, X509_free); }
using Stack = std::unique_ptr<STACK_OF(X509), Freer<STACK_OF(X509), freeStack>>;

Certificate fromDer(const QByteArray& der)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    return Certificate(d2i_X509(nullptr, &bytes, long(der.size())));
}

} // namespace

ExtraCa::~ExtraCa()
{
    for (X509* certificate : m_certificates) X509_free(certificate);
}

std::shared_ptr<const ExtraCa> ExtraCa::load(const QString& path, Problem* problem)
{
    const auto fail = [problem](Problem why) {
        if (problem) *problem = why;
        return nullptr;
    };
    const QFileInfo info(path);
    if (!info.exists()) return fail(Problem::Missing);
    // The size is checked before anything is read: a file over 16 MiB counts as not a certificate
    // file.
    if (!info.isFile() || info.size() > kMaxFileBytes) return fail(Problem::NotAFile);
    // The settings' check and each run's transfers ask for the same file: it is read once
    // while it stays as it was.
    struct Read {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        std::shared_ptr<const ExtraCa> certificates;
    };
    // One remembered read for the whole process. A failed load never replaces it, and a file whose
    // path, size or time has changed is read again.
    static Read last;
    if (last.certificates && last.path == info.absoluteFilePath() && last.size == info.size()
        && last.modified == info.lastModified()) {
        if (problem) *problem = Problem::None;
        return last.certificates;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(Problem::Unreadable);
    const QByteArray pem = file.readAll();

    std::shared_ptr<ExtraCa> ca(new ExtraCa);
    std::unique_ptr<BIO, Freer<BIO, BIO_free_all>> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    // Reads every certificate in the file, in order, until a read yields none. A buffer that could
    // not be made reads as no certificates, so the result is NotPem.
    while (X509* certificate = bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr)
        ca->m_certificates.push_back(certificate);
    ERR_clear_error();   // the read that ends the loop leaves its error behind
    if (ca->m_certificates.empty()) return fail(Problem::NotPem);
    if (problem) *problem = Problem::None;
    last = {info.absoluteFilePath(), info.size(), info.lastModified(), ca};
    return ca;
}

void ExtraCa::addTo(void* sslContext) const
{
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    // The store takes its own reference, so the certificates stay owned by this object.
    for (X509* certificate : m_certificates) X509_STORE_add_cert(store, certificate);   // a repeat is a no-op
}

bool ExtraCa::verifies(const QList<QByteArray>& chain, const QString& host) const
{
    if (chain.isEmpty() || host.isEmpty()) return false;
    // A fresh store for each call, holding the system's default CAs plus these, so nothing
    // outlasts the check.
    const Store store(X509_STORE_new());
    const Certificate leaf = fromDer(chain.first());
    const Stack intermediates(sk_X509_new_null());
    const StoreContext context(X509_STORE_CTX_new());
    if (!store || !leaf || !intermediates || !context) return false;
    X509_STORE_set_default_paths(store.get());
    for (X509* certificate : m_certificates) X509_STORE_add_cert(store.get(), certificate);
    for (qsizetype i = 1; i < chain.size(); ++i)
        if (Certificate c = fromDer(chain.at(i)); c && sk_X509_push(intermediates.get(), c.get())) c.release();
    if (X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), intermediates.get()) != 1) return false;
    X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER);
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
    const QByteArray name = host.toUtf8();
    // An address is checked against the certificate's IP entries, a name against its names.
    const bool named = X509_VERIFY_PARAM_set1_ip_asc(param, name.constData()) == 1
        || X509_VERIFY_PARAM_set1_host(param, name.constData(), 0) == 1;
    // The host or address must be accepted before the chain is checked against the current time
    // and the TLS-server purpose; any error OpenSSL queued is dropped either way.
    const bool ok = named && X509_verify_cert(context.get()) == 1;
    ERR_clear_error();
    return ok;
}
