#include "SmtpTestServer.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

QString scriptDir() { return QStringLiteral(KORVANE_SOURCE_DIR "/tests/settings/smtp"); }

// npm writes node_modules/.package-lock.json last, so its presence means a finished install.
bool modulesPresent() { return QFileInfo::exists(scriptDir() + QStringLiteral("/node_modules/.package-lock.json")); }

} // namespace

SmtpTestServer::~SmtpTestServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString SmtpTestServer::unavailableReason(bool starttls)
{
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
    m_error = unavailableReason(options.starttls);
    if (!m_error.isEmpty())
        return false;

    QStringList args{scriptDir() + QStringLiteral("/server.js"), QStringLiteral("--user"), options.user,
                     QStringLiteral("--pass"), options.password};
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
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            m_error = QStringLiteral("openssl could not make a certificate: ")
                + QString::fromLocal8Bit(openssl.readAllStandardError());
            return false;
        }
        args << QStringLiteral("--key") << key << QStringLiteral("--cert") << m_cert;
    }

    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStandardPaths::findExecutable(QStringLiteral("node")), args);
    const QDeadlineTimer deadline(20000);
    while (m_port == 0 && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(200);
        readLines();
    }
    if (m_port == 0)
        m_error = QStringLiteral("the SMTP test server did not start");
    return m_port != 0;
}

void SmtpTestServer::readLines()
{
    m_buffer += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QJsonObject line = QJsonDocument::fromJson(m_buffer.left(end)).object();
        m_buffer.remove(0, end + 1);
        if (line.contains(QStringLiteral("port")))
            m_port = line.value(QStringLiteral("port")).toInt();
        else if (line.contains(QStringLiteral("auth")))
            m_logins << line;
        else
            m_mails << line;
    }
}

QList<QJsonObject> SmtpTestServer::waitForMails(int count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    readLines();
    while (m_mails.size() < count && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(100);
        readLines();
    }
    return m_mails;
}

QList<QJsonObject> SmtpTestServer::mails()
{
    m_process.waitForReadyRead(300);
    readLines();
    return m_mails;
}

QList<QJsonObject> SmtpTestServer::logins()
{
    m_process.waitForReadyRead(300);
    readLines();
    return m_logins;
}
