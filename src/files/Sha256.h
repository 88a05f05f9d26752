#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// SHA-256 through OpenSSL, several times faster than Qt's own: a re-run hashes every
// picture it keeps.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void reset();
    void add(QByteArrayView bytes);
    // The digest as lower-case hex, or empty when OpenSSL failed at any step; the hash
    // starts over.
    QByteArray hex();

    // The hex digest of a file's bytes; empty when it cannot be read.
    static QByteArray ofFile(const QString& path);

private:
    void* m_context;
    bool m_ok = false;   // every OpenSSL call since the last reset succeeded
};
