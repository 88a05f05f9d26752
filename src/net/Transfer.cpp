// One transfer on its curl easy handle: its set-up, its answers' headers, its body's sink
// (memory or a temporary file beside the target), and what it ended with.
#include "net/TransferCore.h"

#include "files/PictureFormat.h"
#include "files/ReplacingFile.h"
#include "net/RetryPolicy.h"
#include "net/TlsSessions.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace {

constexpr long kMaxRedirects = 15;
// A body not wanted is read to its end when no more than this remains: cheaper than a new
// connection.
constexpr qint64 kDrainBytes = 64 * 1024;
// The body's first bytes kept for sniffing its format.
constexpr qsizetype kFirstBytes = kPictureHeadBytes;
// Slack when telling a transfer stopped at its ceiling from one stopped by the stall rule.
constexpr qint64 kCeilingSlackMs = 30;

// The stall rule (fewer than minRate bytes a second over stallSeconds) and the read
// buffer, for a transfer the user's rate limit may hold back. curl reads up to a hundred
// buffers while data waits, then holds the transfer until its average is down to the
// limit, and its speed check counts that hold as slow. So with a limit the buffer is as
// small as makes a hold of about a second, the window outlasts the longest hold, and the
// floor stays under the limit: only a server that stops sending stalls.
struct StallRule {
    long minRate;
    long seconds;
    long bufferBytes;   // 0: curl's own
};

StallRule stallRule(const NetworkLimits& limits)
{
    const qint64 rate = limits.maxReceiveRate;
    if (rate <= 0) return {long(limits.minRate), long(limits.stallSeconds), 0};
    constexpr qint64 kReadsAtOnce = 101;       // curl's hundred, and the read that found the data
    constexpr qint64 kSmallestBuffer = 1024;   // curl takes none smaller
    const qint64 buffer = std::clamp<qint64>(rate / kReadsAtOnce, kSmallestBuffer, CURL_MAX_WRITE_SIZE);
    const qint64 longestHold = (kReadsAtOnce * buffer + rate - 1) / rate;   // seconds, rounded up
    return {long(std::min<qint64>(limits.minRate, std::max<qint64>(1, rate / 2))),
            long(std::max<qint64>(limits.stallSeconds, longestHold + 1)), long(buffer)};
}

// The time bounds of every transfer: a connect time-out, the stall rule and a ceiling on
// the whole.
void boundInTime(CURL* easy, const NetworkLimits& limits, qint64 ceilingMs)
{
    const StallRule stall = stallRule(limits);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, stall.minRate);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stall.seconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(std::max<qint64>(1, ceilingMs)));
}

// Every TLS connection trusts the extra CAs and resumes the sessions its server gave. The
// server is the one being connected to now (after a redirect, the redirect's).
CURLcode prepareTls(CURL* easy, void* sslContext, void* extraCa)
{
    if (extraCa) static_cast<const ExtraCa*>(extraCa)->addTo(sslContext);
    char* url = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
    TlsSessions::attach(sslContext, url ? hostKey(url) : QByteArray());
    return CURLE_OK;
}

// Whether the system's CAs are there one a file, named by their subject (a folder as
// Debian's /etc/ssl/certs): the TLS library then reads the one a server's chain needs,
// where the whole bundle would be parsed for every connection.
bool systemCasInTheirFolder()
{
    static const bool inFolder = [] {
        const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
        return curl && curl->capath && QFileInfo(QString::fromLocal8Bit(curl->capath)).isDir();
    }();
    return inFolder;
}

// Redirects that say nothing of their freshness are fresh while they last.
bool permanentRedirect(int status) { return status == 301 || status == 308; }



} // namespace

// ------------------------------------------------------------------ values

NetworkLimits NetworkLimits::withParallel(int n) const
{
    NetworkLimits limits = *this;
    if (n > 0) {
        limits.total = n;
        limits.perHost = n;
        limits.h2Streams = n;
    }
    return limits;
}

Error TransferResult::error() const
{
    using Code = Error::Code;
    if (stopped) return {Code::Stopped};
    if (tooLarge) return {Code::TooLarge};
    if (declined) return {Code::Declined};
    if (timeLimit == TimeLimit::Stalled) return {Code::TooSlow};
    if (timeLimit == TimeLimit::Ceiling) return {Code::TimeCeiling};
    if (writeError.isError()) return writeError;
    if (answerDecides(curlCode)) {
        if (status < 400) return {};
        // "HTTP/1.1 404 Not Found" → "Not Found"; HTTP/2 gives no phrase.
        const QList<QByteArray> parts = statusLine.split(' ');
        return {Code::HttpStatus, int(status), QString::fromLatin1(parts.mid(2).join(' ')).trimmed()};
    }
    return {errorCodeOfCurl(curlCode), 0, clientError};
}

Error commitDownload(TransferResult& result)
{
    if (!result.ok()) return result.error();
    // An answer without a body where one was asked for (a 304 to a request without
    // conditions) cannot be right.
    if (!result.file) return Error{Error::Code::BadAnswer, int(result.status), QString()};
    // Files are pictures: a body that starts as no picture format does (a login wall or an
    // error page under a picture's address) takes no file's place. Its temporary file goes.
    if (pictureFormatOf(result.firstBytes) == PictureFormat::None) {
        result.file.reset();
        return Error{Error::Code::NotAPicture, 0, QString::fromLatin1(result.contentType)};
    }
    if (!result.file->commit()) return result.file->error();
    result.file.reset();
    return {};
}

qint64 nowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

QByteArray wireUrl(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (!trimmed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !trimmed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return QByteArray();
    // Tolerant: blanks, control characters and non-ASCII are escaped (as UTF-8), escapes
    // already there are kept; the fragment never goes on the wire.
    return QUrl(trimmed, QUrl::TolerantMode)
        .adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments)
        .toEncoded();
}

QByteArray hostKey(const QByteArray& url)
{
    const QUrl parsed(QString::fromLatin1(url));
    return (parsed.scheme() + QLatin1String("://") + parsed.host() + QLatin1Char(':')
            + QString::number(parsed.port(parsed.scheme() == QLatin1String("https") ? 443 : 80))).toLatin1();
}

// ------------------------------------------------------------------ one transfer

Transfer::Transfer(const TransferRequest& request, const NetworkLimits& limits, const SessionTies& ties, int id)
    : m_request(request), m_limits(limits), m_ties(ties), m_id(id)
{
    m_url = wireUrl(request.address);
    m_host = hostKey(m_url);
    m_maxBytes = request.maxBytes >= 0 ? request.maxBytes
               : request.file.isEmpty() ? limits.maxPageBytes : limits.maxPictureBytes;
}

Transfer::~Transfer()
{
    if (m_easy) curl_easy_cleanup(m_easy);
    curl_slist_free_all(m_headers);
}

bool Transfer::init()
{
    if (m_easy) return true;
    m_easy = curl_easy_init();
    if (!m_easy) return false;
    const TransferRequest& request = m_request;
    const NetworkLimits& limits = m_limits;
    set(CURLOPT_PRIVATE, reinterpret_cast<void*>(intptr_t(m_id)));
    set(CURLOPT_SHARE, m_ties.share);
    set(CURLOPT_URL, m_url.constData());
    // Over TLS a server may multiplex: rather than open connections of their own, the
    // transfers wait until the first one tells whether it can carry them all.
    if (m_url.left(8).toLower() == "https://") set(CURLOPT_PIPEWAIT, 1L);
    if (systemCasInTheirFolder()) set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    set(CURLOPT_SSL_CTX_FUNCTION, &prepareTls);
    set(CURLOPT_SSL_CTX_DATA, m_ties.extraCa);
    set(CURLOPT_ERRORBUFFER, m_error);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    set(CURLOPT_HEADERDATA, this);
    set(CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    set(CURLOPT_WRITEDATA, this);
    set(CURLOPT_COOKIEFILE, "");   // the session's cookie store, nothing read from disk
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);   // a proxy's answer is not the server's
    const QByteArray& agent = limits.userAgent.isEmpty() ? request.userAgent : limits.userAgent;
    if (!agent.isEmpty()) set(CURLOPT_USERAGENT, agent.constData());
    if (limits.maxReceiveRate > 0) {
        set(CURLOPT_MAX_RECV_SPEED_LARGE, curl_off_t(limits.maxReceiveRate));
        set(CURLOPT_BUFFERSIZE, stallRule(limits).bufferBytes);
    }
    if (request.followRedirects) {
        set(CURLOPT_FOLLOWLOCATION, 1L);
        set(CURLOPT_MAXREDIRS, kMaxRedirects);
    }
    if (request.method == TransferRequest::Method::Head) {
        set(CURLOPT_NOBODY, 1L);
    } else {
        // Whatever curl decodes (the cap counts decoded bytes); a body decided on its
        // length is asked for as it is, so the length is the body's own.
        if (!request.accept) set(CURLOPT_ACCEPT_ENCODING, "");
        set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_maxBytes));   // a declared length past the cap ends it early
    }
    if (request.failOnError) set(CURLOPT_FAILONERROR, 1L);
    for (const QByteArray& header : request.headers) m_headers = curl_slist_append(m_headers, header.constData());
    if (m_headers) set(CURLOPT_HTTPHEADER, m_headers);
    return true;
}

bool Transfer::prepare()
{
    if (m_attempts++ == 0) m_startedMs = nowMs();
    m_result = TransferResult();
    m_error[0] = 0;
    m_tooLarge = false;
    m_draining = false;
    m_file.reset();
    m_chainFresh = -1;
    if (!init()) {
        m_result.curlCode = CURLE_FAILED_INIT;
        m_result.clientError = QStringLiteral("no transfer handle");
        return false;
    }
    m_hash.reset();
    m_pixels = PictureSizeReader();
    m_answer = ResponseHeaders();   // nothing of the last attempt's answers, its Retry-After included
    const qint64 left = m_limits.maxTransferSeconds * 1000LL - (nowMs() - m_startedMs);
    if (left <= 0) {
        m_result.curlCode = CURLE_OPERATION_TIMEDOUT;
        m_result.timeLimit = TransferResult::TimeLimit::Ceiling;
        return false;
    }
    boundInTime(m_easy, m_limits, left);
    if (m_url.isEmpty()) {
        m_result.curlCode = CURLE_URL_MALFORMAT;
        m_result.clientError = QStringLiteral("URL using bad/illegal format or missing URL");
        return false;
    }
    if (!m_request.file.isEmpty() && !folderReady()) {
        m_result.curlCode = CURLE_WRITE_ERROR;
        m_result.writeError = Error::ofWrite(0, m_request.file);
        return false;
    }
    return true;
}

bool Transfer::folderReady() const
{
    const QFileInfo target(m_request.file);
    const QString folder = target.absolutePath();
    if (m_ties.folders && m_ties.folders->contains(folder)) return true;
    if (!target.absoluteDir().exists() || target.isDir()) return false;
    if (m_ties.folders) m_ties.folders->insert(folder);
    return true;
}

bool Transfer::openFile()
{
    if (m_file) return true;
    auto file = std::make_shared<ReplacingFile>(m_request.file);
    if (!file->open()) {
        m_result.writeError = file->error();
        return false;
    }
    m_file = std::move(file);
    return true;
}

void Transfer::refused(CURLMcode code)
{
    m_result = TransferResult();
    m_result.curlCode = CURLE_FAILED_INIT;
    m_result.clientError = QString::fromUtf8(curl_multi_strerror(code));
}

void Transfer::finish(CURLcode code)
{
    // A body not wanted was ended on purpose: not a failure of the transport.
    if (m_result.declined) code = CURLE_OK;
    // A write that failed ended the transfer with curl's own write error.
    if (m_result.writeError.isError()) code = CURLE_WRITE_ERROR;
    m_result.curlCode = code;
    if (code != CURLE_OK) m_result.clientError = QString::fromUtf8(m_error[0] ? m_error : curl_easy_strerror(code)).trimmed();
    if (m_tooLarge || code == CURLE_FILESIZE_EXCEEDED) m_result.tooLarge = true;
    if (code == CURLE_OPERATION_TIMEDOUT) {
        // At the ceiling it is the ceiling's; after the answer came, the stall rule's;
        // before, the server's silence.
        if (nowMs() - m_startedMs >= m_limits.maxTransferSeconds * 1000LL - kCeilingSlackMs)
            m_result.timeLimit = TransferResult::TimeLimit::Ceiling;
        else if (m_result.answered)
            m_result.timeLimit = TransferResult::TimeLimit::Stalled;
    }
    long status = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    m_result.status = status;
    curl_off_t length = -1;
    curl_easy_getinfo(m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    m_result.contentLength = m_result.answered ? m_answer.contentLength() : length;
    m_result.statusLine = m_answer.statusLine();
    m_result.etag = m_answer.etag();
    m_result.lastModified = m_answer.lastModified();
    char* type = nullptr;
    if (curl_easy_getinfo(m_easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) m_result.contentType = type;
    char* effective = nullptr;
    if (curl_easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        m_result.finalAddress = QString::fromUtf8(effective);
    if (!m_request.file.isEmpty() && code == CURLE_OK && status >= 200 && status < 300 && !m_result.declined
        && !openFile())
        m_result.curlCode = CURLE_WRITE_ERROR;   // an empty body that has nowhere to go
    if (m_file) {
        m_result.sha256 = m_hash.hex();
        m_pixels.end();
        m_result.pixels = m_pixels.size();
    }
    // A chain of answers is fresh as long as its least fresh answer.
    const qint64 fresh = m_answer.freshSeconds();
    m_result.freshSeconds = m_chainFresh < 0 ? fresh : std::min(m_chainFresh, fresh);
    // Validators belong to the address that gave them.
    if (m_result.redirected) {
        m_result.etag.clear();
        m_result.lastModified.clear();
    }
}

bool Transfer::wantsRetry() const { return worthRetrying(m_result, m_attempts, m_limits); }

qint64 Transfer::retryDelay() const { return retryDelayMs(m_attempts, m_answer.retryAfterMs(), m_limits); }

TransferResult Transfer::takeResult()
{
    TransferResult r = std::move(m_result);
    if (r.ok() && m_file) r.file = std::move(m_file);
    m_file.reset();
    return r;
}

size_t Transfer::onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* self = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const QByteArrayView line(data, qsizetype(n));
    if (line.startsWith("HTTP/")) {
        // A new answer (after a redirect or a 100): the one before it was a hop.
        self->endHop();
        self->m_answer.add(line);
        if (self->m_ties.learnProtocol) self->m_ties.learnProtocol(self->m_host, line.startsWith("HTTP/2") || line.startsWith("HTTP/3"));
        return n;
    }
    if (line.trimmed().isEmpty()) return self->headersDone() ? n : 0;   // 0 ends the transfer
    self->m_answer.add(line);
    return n;
}

bool Transfer::followedRedirect() const
{
    const int status = m_answer.status();
    return m_request.followRedirects && status >= 300 && status < 400 && m_answer.hasLocation();
}

void Transfer::endHop()
{
    if (!followedRedirect()) return;
    m_result.redirected = true;
    qint64 fresh = m_answer.freshSeconds();
    if (fresh == 0 && permanentRedirect(m_answer.status()) && !m_answer.saysNoStore())
        fresh = std::numeric_limits<qint64>::max();
    m_chainFresh = m_chainFresh < 0 ? fresh : std::min(m_chainFresh, fresh);
}

bool Transfer::headersDone()
{
    const int status = m_answer.status();
    if (status == 0 || m_result.answered) return true;   // trailers, or not an answer
    if (status < 200 || followedRedirect()) return true;
    m_result.answered = true;
    if (!m_request.accept || status >= 300) return true;
    m_result.status = status;
    m_result.contentLength = m_answer.contentLength();
    m_result.etag = m_answer.etag();
    m_result.lastModified = m_answer.lastModified();
    m_result.contentType = m_answer.contentType();
    bool wanted = true;
    try {
        wanted = m_request.accept(m_result);
    } catch (...) {
        // No exception may cross curl: the commit decides again.
    }
    if (wanted) return true;
    m_result.declined = true;
    m_draining = m_answer.contentLength() >= 0 && m_answer.contentLength() <= kDrainBytes;
    return m_draining;
}

size_t Transfer::onBody(char* data, size_t size, size_t count, void* user)
{
    auto* self = static_cast<Transfer*>(user);
    const qint64 n = qint64(size * count);
    if (self->m_draining) return size_t(n);
    if (self->m_result.bytes + n > self->m_maxBytes) {
        self->m_tooLarge = true;
        return 0;
    }
    self->m_result.bytes += n;
    if (self->m_ties.received) *self->m_ties.received += n;
    if (!self->m_request.file.isEmpty()) {
        if (!self->openFile()) return 0;
        if (!self->m_file->write(data, n)) {
            self->m_result.writeError = self->m_file->error();
            return 0;
        }
        self->m_hash.add(QByteArrayView(data, n));
        if (!self->m_pixels.done()) self->m_pixels.add(QByteArrayView(data, n));
        if (self->m_result.firstBytes.size() < kFirstBytes)
            self->m_result.firstBytes.append(data, std::min<qint64>(n, kFirstBytes - self->m_result.firstBytes.size()));
    } else {
        self->m_result.body.append(data, n);
    }
    return size_t(n);
}
