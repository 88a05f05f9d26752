/*
 * Drives openssl and node as child processes for HTTPS tests. A TestCa makes a self-signed CA in
 * its temporary folder and then signs server keys with it. H2TestServer asks that CA for a
 * certificate in its own temporary folder, then starts the node script with the key, the
 * certificate, the served root and the options as arguments. Both keep the reason for their last
 * failure in m_error. The event queries filter the JSON objects the node process reported by their
 * "event" field.
 */
#include "H2TestServer.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Absolute path built from the KORVANE_SOURCE_DIR macro, so it does not depend on the working
// directory.
QString scriptFile() { return QStringLiteral(KORVANE_SOURCE_DIR "/tests/support/h2/server.js"); }

// P-256 keys: made at once, unlike RSA keys on a busy machine.
const QStringList kNewKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

} // namespace

// ------------------------------------------------------------------ the CA

QString TestCa::unavailableReason()
{
    // Empty means openssl is on PATH; create() and H2TestServer::unavailableReason treat any
    // non-empty text as the reason they cannot run.
    return QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty() ? QStringLiteral("openssl is not installed")
                                                                               : QString();
}

bool TestCa::openssl(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), args);
    // Waits up to 60 s; a timeout, a crash or a non-zero exit code all count as failure.
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    // The message names the subcommand (the first argument) and carries openssl's standard error
    // output; args must not be empty.
    m_error = QStringLiteral("openssl %1 failed: %2").arg(args.first(), QString::fromLocal8Bit(process.readAllStandardError()));
    return false;
}

bool TestCa::create()
{
    // Also clears any earlier error when openssl is present.
    m_error = unavailableReason();
    if (!m_error.isEmpty()) return false;
    // The temporary folder meant for ca.key and ca.pem could not be made.
    if (!m_dir.isValid()) {
        m_error = m_dir.errorString();
        return false;
    }
    // One req -x509 call makes both the key and a self-signed certificate valid for two days; the
    // critical CA:TRUE and keyCertSign extensions are what let it sign the server certificates
    // below.
    return openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + kNewKey
                   + QStringList{QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                 QStringLiteral("/CN=Korvane Test CA"), QStringLiteral("-addext"),
                                 QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                                 QStringLiteral("keyUsage=critical,keyCertSign,cRLSign"), QStringLiteral("-keyout"),
                                 m_dir.filePath(QStringLiteral("ca.key")), QStringLiteral("-out"), certificateFile()});
}

bool TestCa::issueServerCertificate(const QString& folder, const QString& names)
{
    const QString extensions = folder + QStringLiteral("/server.ext");
    QFile ext(extensions);
    // The extension file carries the subjectAltName from `names` and restricts the certificate to
    // server authentication; a failed open or write leaves the file's error text in m_error.
    if (!ext.open(QIODevice::WriteOnly)
        || ext.write("subjectAltName=" + names.toUtf8() + "\nbasicConstraints=CA:FALSE\n"
                     "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n") < 0) {
        m_error = ext.errorString();
        return false;
    }
    ext.close();
    const QString request = folder + QStringLiteral("/server.csr");
    // Two openssl steps joined by &&: a new key with a signing request, then the CA signs that
    // request using the extension file. If the first fails, the second never runs and m_error
    // keeps the first one's message.
    return openssl(QStringList{QStringLiteral("req"), QStringLiteral("-new")} + kNewKey
                   + QStringList{QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"),
                                 folder + QStringLiteral("/key.pem"), QStringLiteral("-out"), request})
        && openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request, QStringLiteral("-CA"),
                    certificateFile(), QStringLiteral("-CAkey"), m_dir.filePath(QStringLiteral("ca.key")),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-extfile"), extensions, QStringLiteral("-out"), folder + QStringLiteral("/cert.pem")});
}

// ------------------------------------------------------------------ the server

QString H2TestServer::unavailableReason()
{
    // node is checked first, so when both are missing only its reason is reported.
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) return QStringLiteral("node is not installed");
    return TestCa::unavailableReason();
}

bool H2TestServer::start(const QString& root, TestCa& ca, const Options& options)
{
    m_error = unavailableReason();
    if (!m_error.isEmpty()) return false;
    // The key and certificate go into this server's own temporary folder, which is where the
    // arguments below point node.
    if (!ca.issueServerCertificate(m_dir.path())) {
        m_error = ca.error();
        return false;
    }
    QStringList args{scriptFile(),
                     QStringLiteral("--root"), root,
                     QStringLiteral("--key"), m_dir.filePath(QStringLiteral("key.pem")),
                     QStringLiteral("--cert"), m_dir.filePath(QStringLiteral("cert.pem")),
                     QStringLiteral("--latency"), QString::number(options.latencyMs)};
    // Both limits are passed only when positive, so a zero leaves them off the command line.
    if (options.maxStreams > 0) args << QStringLiteral("--max-streams") << QString::number(options.maxStreams);
    if (options.closeAfter > 0) args << QStringLiteral("--close-after") << QString::number(options.closeAfter);
    if (!m_node.start(args)) {
        m_error = QStringLiteral("the HTTP/2 test server did not start");
        return false;
    }
    return true;
}

QString H2TestServer::url(const QString& path) const
{
    // Uses the node process's port, so the address is meaningful only after start() succeeded.
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_node.port()).arg(path);
}

QList<QJsonObject> H2TestServer::events(const QString& kind)
{
    // The server reports a request before it answers, so by now its lines are on their way.
    QList<QJsonObject> matching;
    // Keeps only the objects whose "event" string equals `kind`, in the order read.
    for (const QJsonObject& event : m_node.read(100))
        if (event.value(QStringLiteral("event")).toString() == kind) matching << event;
    return matching;
}

int H2TestServer::mostOpenAtOnce()
{
    int most = 0;
    // The largest "open" value across the reported requests; a missing value reads as 0, and with
    // no requests the result is 0.
    for (const QJsonObject& request : requests()) most = std::max(most, request.value(QStringLiteral("open")).toInt());
    return most;
}
