#include "update/ClientConfig.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdlib>

#include <openssl/x509.h>

#include "text/Errors.h"
#include "update/UpdateQuery.h"

namespace {

// The client reads a line into 256 bytes and ends a value at ';' or '#'.
constexpr qsizetype kLongestLine = 250;

const char* encryptionLevel(UpdateTls tls)
{
    switch (tls) {
    case UpdateTls::Required: return "require";
    case UpdateTls::Try: return "request";
    case UpdateTls::None: return "off";
    }
    return "require";
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The system's CAs, where OpenSSL finds them (as the transfers' check does).
QByteArray systemCertificates()
{
    const char* fromEnvironment = getenv(X509_get_default_cert_file_env());
    return contentsOf(QString::fromLocal8Bit(fromEnvironment ? fromEnvironment : X509_get_default_cert_file()));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw ClientError(QStringLiteral("The database client's settings could not be written: %1").arg(file.errorString()));
}

// The client takes one file of CAs: with extra CAs, the system's and those in one file;
// without, its own word for the system's.
QByteArray trustedCertificates(const UpdateDatabase& db, const QTemporaryDir& folder)
{
    if (db.caFile.isEmpty())
        return "system";
    const QString bundle = folder.filePath(QStringLiteral("ca.pem"));
    writeFile(bundle, systemCertificates() + '\n' + contentsOf(db.caFile));
    return QFile::encodeName(bundle);
}

void checkWritable(const QByteArray& line)
{
    if (line.size() > kLongestLine || line.contains(';') || line.contains('#'))
        throw ClientError(QStringLiteral("The temporary folder's path cannot be given to the database client"));
}

} // namespace

ClientConfig::ClientConfig(const UpdateDatabase& db)
{
    // A host name or an address, nothing the file would read as more.
    static const QRegularExpression hostName(QStringLiteral("^[^\\s;#\\[\\]=]+$"));
    if (!hostName.match(db.server).hasMatch() || db.server.size() > 200)
        throw ClientError(QStringLiteral("The update server's name is no host name or address"));
    if (!m_folder.isValid())
        throw ClientError(QStringLiteral("The database client's settings could not be written: %1").arg(m_folder.errorString()));

    QByteArrayList lines{"[" + QByteArray(kServerName) + "]",
                         "host = " + db.server.toUtf8(),
                         "port = " + QByteArray::number(db.port),
                         "tds version = 7.4",
                         QByteArray("encryption = ") + encryptionLevel(db.tls)};
    // With the check off any certificate is taken, as it is without a CA file.
    if (db.tls != UpdateTls::None) {
        lines << "ca file = " + trustedCertificates(db, m_folder) << "check certificate hostname = yes";
        checkWritable(lines.at(lines.size() - 2));
    }
    m_path = QFile::encodeName(m_folder.filePath(QStringLiteral("freetds.conf")));
    writeFile(QFile::decodeName(m_path), lines.join('\n') + '\n');
}
