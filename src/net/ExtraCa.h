#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

struct x509_st;   // OpenSSL's X509

// The certificate authorities of [network] ca_file, trusted besides the system's: by the
// transfers' TLS and by the embedded browser's certificate check (a company's inspecting
// proxy, the tests' own CA).
class ExtraCa {
public:
    ~ExtraCa();
    ExtraCa(const ExtraCa&) = delete;
    ExtraCa& operator=(const ExtraCa&) = delete;

    // Why a file cannot serve, for the caller to word.
    enum class Problem { None, Missing, NotAFile, Unreadable, NotPem };

    // The certificates of a PEM file; null when the file cannot serve, with why in `problem`.
    static std::shared_ptr<const ExtraCa> load(const QString& path, Problem* problem = nullptr);

    // Adds the certificates to the trust store of an OpenSSL SSL_CTX (as libcurl hands it
    // over), so that they count beside whatever the store holds.
    void addTo(void* sslContext) const;

    // Whether `chain` (DER, the server's own certificate first) leads to one of these
    // certificates or to a system CA, is valid now, serves TLS servers and names `host`
    // (a name or an IP address).
    bool verifies(const QList<QByteArray>& chain, const QString& host) const;

private:
    ExtraCa() = default;
    std::vector<x509_st*> m_certificates;
};
