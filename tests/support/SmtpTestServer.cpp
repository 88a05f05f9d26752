/*
 * Runs the node SMTP script through NodeTestProcess and splits its JSON reports into logins and
 * mails. For STARTTLS, openssl first makes a key and certificate in a temporary folder. That
 * folder lives as long as the server object.
 */
#include "SmtpTestServer.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// KORVANE_SOURCE_DIR comes from the build, so the script is found in the source tree wherever the
// test binary runs.
QString scriptDir() { return QStringLiteral(KORVANE_SOURCE_DIR "/tests/settings/smtp"); }

// npm writes node_modules/.package-lock.json last, so its presence means a finished install.
bool modulesPresent() { return QFileInfo::exists(scriptDir() + QStringLiteral("/node_modules/.package-lock.json")); }

// The server's lines that report logins ({"auth": …}), or the others: the mails.
QList<QJsonObject> reportsOf(const QList<QJsonObject>& lines, bool logins)
{
    QList<QJsonObject> of;
    // A line with an "auth" key is a login, and any other line is a mail.
    for (const QJsonObject& line : lines)
        if (line.contains(QStringLiteral("auth")) == logins) of << line;
    return of;
}

} // namespace

QString SmtpTestServer::unavailableReason(bool starttls)
{
    // The checks run in order, so the first missing requirement is the reason reported.
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        return QStringLiteral("node is not installed");
    // Installed by `make deps` (its node-deps step), never by a running test.
    if (!modulesPresent())
        return QStringLiteral("the npm packages of tests/settings/smtp are not installed: run make deps");
    if (starttls && QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        return QStringLiteral("openssl is not installed");
    return {};
}

bool SmtpTestServer::start(const Options& options)
{
    // Stored so that error() explains a false return.
    m_error = unavailableReason(options.starttls);
    if (!m_error.isEmpty())
        return false;

    QStringList args{scriptDir() + QStringLiteral("/server.js"), QStringLiteral("--user"), options.user,
                     QStringLiteral("--pass"), options.password};
    // The files are created in m_dir, which is removed with this object. certificateFile()
    // therefore stays valid only while the server exists.
    if (options.starttls) {
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        m_cert = m_dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                       QStringLiteral("-keyout"), key, QStringLiteral("-out"), m_cert});
        // A hang past 60 s or a nonzero exit both fail, and openssl's stderr goes into the reason.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            m_error = QStringLiteral("openssl could not make a certificate: ")
                + QString::fromLocal8Bit(openssl.readAllStandardError());
            return false;
        }
        args << QStringLiteral("--key") << key << QStringLiteral("--cert") << m_cert;
    }

    if (!m_node.start(args)) {
        m_error = QStringLiteral("the SMTP test server did not start");
        return false;
    }
    return true;
}

QList<QJsonObject> SmtpTestServer::waitForMails(int count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // read(0) gathers what has arrived without waiting. The loop then waits in 100 ms slices until
    // count mails, the deadline, or node's exit.
    while (reportsOf(m_node.read(0), false).size() < count && !deadline.hasExpired() && m_node.running())
        m_node.read(100);
    // May return fewer than count when time ran out; the caller compares the size.
    return reportsOf(m_node.read(0), false);
}

// m_lines keeps every report, so this returns all mails so far, not just new ones. The 300 ms
// quiet wait lets reports already on their way arrive.
QList<QJsonObject> SmtpTestServer::mails() { return reportsOf(m_node.read(300), false); }

QList<QJsonObject> SmtpTestServer::logins() { return reportsOf(m_node.read(300), true); }
