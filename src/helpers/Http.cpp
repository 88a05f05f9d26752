// The HTTP helpers over libcurl. Every call has its own easy handle and its own multi
// handle: nothing is pooled between calls, and the wait is a poll loop that calls the
// pump hook, so a window stays responsive while a transfer runs.
#include "PageHelpers.h"

#include "CodePage.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cstdio>
#include <sys/stat.h>
#include <curl/curl.h>

namespace {

std::function<void()> g_pump;

constexpr int kPollMs = 30;
constexpr long kMaxRedirects = 15;

void initCurlOnce()
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(initialised);
}

// The address as curl takes it: blanks at the ends dropped, spaces and non-ASCII
// bytes percent-encoded (curl refuses them raw).
QByteArray wireUrl(const QString& address)
{
    QByteArray url;
    for (const char c : address.trimmed().toUtf8()) {
        const uchar b = uchar(c);
        if (b <= 0x20 || b >= 0x7F)
            url += '%' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
        else
            url += c;
    }
    return url;
}

size_t appendTo(char* data, size_t size, size_t count, void* user)
{
    static_cast<QByteArray*>(user)->append(data, qsizetype(size * count));
    return size * count;
}

// Keeps the status line of the last response (redirects give several).
size_t keepStatusLine(char* data, size_t size, size_t count, void* user)
{
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    if (line.startsWith("HTTP/"))
        *static_cast<QByteArray*>(user) = line;
    return size * count;
}

class Transfer {
public:
    explicit Transfer(const QString& address)
    {
        initCurlOnce();
        m_easy = curl_easy_init();
        m_multi = curl_multi_init();
        if (!m_easy)
            return;
        m_url = wireUrl(address);
        set(CURLOPT_URL, m_url.constData());
        set(CURLOPT_ERRORBUFFER, m_error);
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        set(CURLOPT_HEADERFUNCTION, keepStatusLine);
        set(CURLOPT_HEADERDATA, &m_statusLine);
    }
    ~Transfer()
    {
        if (m_multi && m_added)
            curl_multi_remove_handle(m_multi, m_easy);
        if (m_multi)
            curl_multi_cleanup(m_multi);
        if (m_easy)
            curl_easy_cleanup(m_easy);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    template <typename T> void set(CURLoption option, T value)
    {
        if (m_easy)
            curl_easy_setopt(m_easy, option, value);
    }

    void collectBody()
    {
        set(CURLOPT_WRITEFUNCTION, appendTo);
        set(CURLOPT_WRITEDATA, &m_body);
    }

    void followRedirects()
    {
        set(CURLOPT_FOLLOWLOCATION, 1L);
        set(CURLOPT_MAXREDIRS, kMaxRedirects);
    }

    // Runs the transfer to its end; true when curl reports success.
    bool run()
    {
        if (!m_easy || !m_multi) {
            m_result = CURLE_FAILED_INIT;
            return false;
        }
        if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK) {
            m_result = CURLE_FAILED_INIT;
            return false;
        }
        m_added = true;
        m_result = CURLE_RECV_ERROR;   // kept when the multi handle itself fails
        int running = 1;
        while (curl_multi_perform(m_multi, &running) == CURLM_OK && running > 0) {
            if (curl_multi_poll(m_multi, nullptr, 0, kPollMs, nullptr) != CURLM_OK)
                break;
            if (g_pump)
                g_pump();
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == m_easy)
                m_result = msg->data.result;
        }
        return m_result == CURLE_OK;
    }

    long status() const
    {
        long code = 0;
        if (m_easy)
            curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }

    // The client's text for a failed transfer or an error status.
    QString errorText() const
    {
        if (m_result != CURLE_OK)
            return QString::fromUtf8(m_error[0] ? m_error : curl_easy_strerror(m_result)).trimmed();
        if (!m_statusLine.isEmpty())
            return QString::fromLatin1(m_statusLine);
        return QStringLiteral("HTTP error %1").arg(status());
    }

    QByteArray contentType() const
    {
        char* type = nullptr;
        if (m_easy && curl_easy_getinfo(m_easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
            return QByteArray(type);
        return QByteArray();
    }

    curl_off_t contentLength() const
    {
        curl_off_t length = -1;
        if (m_easy)
            curl_easy_getinfo(m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        return length;
    }

    const QByteArray& body() const { return m_body; }

private:
    CURL* m_easy = nullptr;
    CURLM* m_multi = nullptr;
    bool m_added = false;
    QByteArray m_url;
    QByteArray m_body;
    QByteArray m_statusLine;
    CURLcode m_result = CURLE_OK;
    char m_error[CURL_ERROR_SIZE] = {};
};

QByteArray charsetOfContentType(const QByteArray& contentType)
{
    static const QRegularExpression charset(QStringLiteral(R"(charset\s*=\s*["']?([^\s;"']+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = charset.match(QString::fromLatin1(contentType));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

// <meta charset="x"> or <meta http-equiv=... content="text/html; charset=x">.
QByteArray charsetOfMeta(const QByteArray& body)
{
    static const QRegularExpression meta(
        QStringLiteral(R"(<meta\b[^>]*?charset\s*=\s*["']?\s*([A-Za-z0-9_.:\-]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = meta.match(QString::fromLatin1(body.left(64 * 1024)));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : newFileMode();
}

struct FileSink {
    QFile* file;
    static size_t write(char* data, size_t size, size_t count, void* user)
    {
        const qint64 n = qint64(size * count);
        return static_cast<FileSink*>(user)->file->write(data, n) == n ? size * count : 0;
    }
};

} // namespace

void setNetworkPump(std::function<void()> pump) { g_pump = std::move(pump); }

QString UrlGetStr(const QString& URL)
{
    try {
        if (URL.trimmed().isEmpty())
            return QString();
        Transfer transfer(URL);
        transfer.set(CURLOPT_USERAGENT, "Internet Explorer 6.0");
        transfer.followRedirects();
        transfer.collectBody();
        // No status check; a body cut short keeps what was read, an address that never
        // answered gives nothing.
        if (!transfer.run() && transfer.status() == 0)
            return QString();
        return decodeAnsi(transfer.body());
    } catch (...) {
        return QString();
    }
}

QString GetWebPage(const QString& Url)
{
    Transfer transfer(Url);
    transfer.set(CURLOPT_USERAGENT, "Mozilla/5.0");
    transfer.followRedirects();
    transfer.collectBody();
    if (!transfer.run() || transfer.status() >= 400)
        throw ClientError(transfer.errorText());

    QByteArray charset = charsetOfContentType(transfer.contentType());
    if (charset.isEmpty())
        charset = charsetOfMeta(transfer.body());
    QString text;
    if (!charset.isEmpty() && decodeCharset(transfer.body(), charset, &text))
        return text;
    return decodeLatin8(transfer.body());
}

qint32 GetUrlFileSize(const QString& aURL)
{
    Transfer transfer(aURL);
    transfer.set(CURLOPT_NOBODY, 1L);
    if (!transfer.run() || transfer.status() >= 400)
        throw ClientError(transfer.errorText());
    return qint32(transfer.contentLength());
}

bool DownloadFile(const QString& Source, const QString& Dest)
{
    try {
        if (Source.trimmed().isEmpty() || Dest.isEmpty())
            return false;
        const QFileInfo target(Dest);
        if (!target.absoluteDir().exists() || target.isDir())
            return false;
        // Written beside the target and renamed into place only when complete, so a
        // failed download leaves no file, or the earlier one untouched. Not synced to
        // disk: a picture can be fetched again, and a sync per picture triples the time
        // of a collection.
        QTemporaryFile file(target.absolutePath() + QStringLiteral("/.korvane-download-XXXXXX"));
        if (!file.open())
            return false;
        FileSink sink{&file};
        Transfer transfer(Source);
        transfer.set(CURLOPT_USERAGENT, "Mozilla/5.0");
        transfer.followRedirects();
        transfer.set(CURLOPT_FAILONERROR, 1L);   // no error page saved as a picture
        transfer.set(CURLOPT_WRITEFUNCTION, FileSink::write);
        transfer.set(CURLOPT_WRITEDATA, &sink);
        if (!transfer.run() || transfer.status() >= 400 || !file.flush())
            return false;
        // The temporary file is private (0600); the picture gets the mode of the file it
        // replaces, or what a newly created file would get.
        ::fchmod(file.handle(), target.exists() ? modeOf(Dest) : newFileMode());
        // rename() replaces an existing target in one step.
        if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(Dest).constData()) != 0)
            return false;
        file.setAutoRemove(false);
        return true;
    } catch (...) {
        return false;
    }
}
