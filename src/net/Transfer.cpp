// The transfer core: every byte from the network goes through a TransferSession.
#include "net/Transfer.h"

#include "files/FileHelpers.h"
#include "files/ReplacingFile.h"
#include "files/Sha256.h"
#include "net/ExtraCa.h"
#include "net/ResponseHeaders.h"
#include "net/TransferStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <curl/curl.h>
#include <map>
#include <optional>

namespace {

constexpr int kPollMs = 30;
constexpr long kMaxRedirects = 15;
// A body not wanted is read to its end when no more than this remains: cheaper than a new
// connection.
constexpr qint64 kDrainBytes = 64 * 1024;

// The address as curl takes it: blanks at the ends dropped, spaces and non-ASCII bytes
// percent-encoded (curl refuses them raw). Only http and https: curl would guess
// "http://" for an address without a scheme, which no browser-like client does.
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

// scheme://host:port, the unit of the per-host limit.
QByteArray hostKey(const QByteArray& url)
{
    const QUrl parsed(QString::fromLatin1(url));
    return (parsed.scheme() + QLatin1String("://") + parsed.host() + QLatin1Char(':')
            + QString::number(parsed.port(parsed.scheme() == QLatin1String("https") ? 443 : 80))).toLatin1();
}

qint64 nowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

// What a libcurl result means: the word scripts read, the words the user reads (%1: the
// client's own text; none: "网络错误（…）"), and whether another try may help. The answer's
// own status (CURLE_OK, CURLE_HTTP_RETURNED_ERROR) and a write error are read apart.
struct CodeMeaning {
    CURLcode code;
    const char* word;
    const char16_t* text;
    bool retry;
};
constexpr CodeMeaning kCodeMeanings[] = {
    {CURLE_URL_MALFORMAT, "bad_address", u"网址无效", false},
    {CURLE_UNSUPPORTED_PROTOCOL, "bad_address", u"网址无效", false},
    {CURLE_COULDNT_RESOLVE_HOST, "unknown_host", u"无法解析主机名", false},
    {CURLE_COULDNT_RESOLVE_PROXY, "unknown_host", u"无法解析代理服务器", false},
    {CURLE_COULDNT_CONNECT, "refused", u"无法连接服务器", false},
    {CURLE_OPERATION_TIMEDOUT, "timeout", u"等待服务器超时", true},
    {CURLE_TOO_MANY_REDIRECTS, "too_many_redirects", u"重定向次数过多", false},
    {CURLE_PARTIAL_FILE, "connection_lost", u"连接中断，数据不完整", true},
    {CURLE_RECV_ERROR, "connection_lost", u"连接中断，数据不完整", true},
    {CURLE_SEND_ERROR, "connection_lost", u"连接中断，数据不完整", true},
    {CURLE_GOT_NOTHING, "connection_lost", u"连接中断，数据不完整", true},
    {CURLE_HTTP2, "network_error", u"连接中断，数据不完整", true},
    {CURLE_HTTP2_STREAM, "network_error", u"连接中断，数据不完整", true},
    {CURLE_PEER_FAILED_VERIFICATION, "tls_failed", u"服务器证书不受信任（%1）", false},
    {CURLE_SSL_CONNECT_ERROR, "tls_failed", u"安全连接失败", false},
    {CURLE_SSL_CACERT_BADFILE, "tls_failed", u"安全连接失败", false},
    {CURLE_FILESIZE_EXCEEDED, "too_large", nullptr, false},
};
constexpr CodeMeaning kUnknownCode{CURLE_OK, "network_error", nullptr, false};

const CodeMeaning& meaningOf(int code)
{
    for (const CodeMeaning& m : kCodeMeanings)
        if (m.code == code) return m;
    return kUnknownCode;
}

bool answerDecides(int code) { return code == CURLE_OK || code == CURLE_HTTP_RETURNED_ERROR; }

bool retryable(const TransferResult& r)
{
    if (answerDecides(r.curlCode)) return r.status >= 500 || r.status == 429;
    return meaningOf(r.curlCode).retry && !r.tooLarge && !r.stopped;
}

} // namespace

// ------------------------------------------------------------------ limits and results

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

QString TransferResult::errorText() const
{
    if (stopped) return QStringLiteral("已停止采集");
    if (tooLarge) return QStringLiteral("超过大小上限");
    if (declined) return QStringLiteral("未下载");
    if (timeLimit == TimeLimit::Stalled) return QStringLiteral("传输过慢，已中止");
    if (timeLimit == TimeLimit::Ceiling) return QStringLiteral("超过传输时间上限");
    if (answerDecides(curlCode)) {
        // "HTTP/1.1 404 Not Found" → "HTTP 404 Not Found"
        const QByteArray reason = statusLine.mid(statusLine.indexOf(' ') + 1);
        return status >= 400 ? QStringLiteral("HTTP ") + QString::fromLatin1(reason.isEmpty() ? QByteArray::number(status) : reason)
                             : QString();
    }
    if (curlCode == CURLE_WRITE_ERROR) return clientError.isEmpty() ? QStringLiteral("无法写入文件") : clientError;
    const char16_t* text = meaningOf(curlCode).text;
    if (!text) return QStringLiteral("网络错误（%1）").arg(clientError);
    const QString words = QString::fromUtf16(text);
    return words.contains(u"%1") ? words.arg(clientError) : words;
}

QString TransferResult::errorWord() const
{
    if (stopped) return QStringLiteral("stopped");
    if (tooLarge) return QStringLiteral("too_large");
    if (declined) return QStringLiteral("declined");
    // Too slow, or past the ceiling: a time-out either way, the reason tells which.
    if (timeLimit != TimeLimit::None) return QStringLiteral("timeout");
    if (answerDecides(curlCode)) return status >= 400 ? QStringLiteral("http_%1").arg(status) : QString();
    if (curlCode == CURLE_WRITE_ERROR) return saysNoSpace(clientError) ? QStringLiteral("no_space") : QStringLiteral("cannot_write");
    return QString::fromLatin1(meaningOf(curlCode).word);
}

RunStopped::RunStopped() : KorvaneError(QStringLiteral("已停止采集")) {}

namespace {

// The time bounds of every transfer: a connect time-out, the stall rule (fewer than
// minRate bytes a second over stallSeconds) and a ceiling on the whole.
void boundInTime(CURL* easy, const NetworkLimits& limits, qint64 ceilingMs)
{
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, long(limits.minRate));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(limits.stallSeconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(std::max<qint64>(1, ceilingMs)));
}

// A transfer that never reached the network, for the reason given.
TransferResult neverRan(const QString& why)
{
    TransferResult result;
    result.curlCode = CURLE_FAILED_INIT;
    result.clientError = why;
    return result;
}

} // namespace

// ------------------------------------------------------------------ one transfer

namespace {

// What every transfer of a session is set up with besides its request.
struct SessionTies {
    CURLSH* share = nullptr;             // the process's cookies, names, TLS sessions and connections
    const ExtraCa* extraCa = nullptr;    // trusted besides the system's CAs
    bool pipewait = false;               // wait for a connection that may carry it as an HTTP/2 stream
};

CURLcode addExtraCa(CURL*, void* sslContext, void* extraCa)
{
    static_cast<const ExtraCa*>(extraCa)->addTo(sslContext);
    return CURLE_OK;
}

class Transfer {
public:
    Transfer(const TransferRequest& request, const NetworkLimits& limits, const SessionTies& ties, int id)
        : m_request(request), m_limits(limits), m_ties(ties), m_id(id)
    {
        m_url = wireUrl(request.address);
        m_host = hostKey(m_url);
        m_maxBytes = request.maxBytes >= 0 ? request.maxBytes
                   : request.file.isEmpty() ? limits.maxPageBytes : limits.maxPictureBytes;
    }

    // The curl handle, made when the transfer first starts: a queued transfer holds no
    // buffers of its own.
    bool init()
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
        if (m_ties.pipewait && m_url.left(8).toLower() == "https://") set(CURLOPT_PIPEWAIT, 1L);
        if (m_ties.extraCa) {
            set(CURLOPT_SSL_CTX_FUNCTION, &addExtraCa);
            set(CURLOPT_SSL_CTX_DATA, m_ties.extraCa);
        }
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
        if (limits.maxReceiveRate > 0) set(CURLOPT_MAX_RECV_SPEED_LARGE, curl_off_t(limits.maxReceiveRate));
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

    ~Transfer()
    {
        if (m_easy) curl_easy_cleanup(m_easy);
        curl_slist_free_all(m_headers);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* easy() const { return m_easy; }
    const QByteArray& host() const { return m_host; }
    int attempts() const { return m_attempts; }
    qint64 notBefore() const { return m_notBefore; }

    // Ready for (another) attempt; false when it already failed before any request.
    bool prepare()
    {
        if (m_attempts++ == 0) m_startedMs = nowMs();
        m_result = TransferResult();
        m_error[0] = 0;
        m_fileOk = true;
        m_tooLarge = false;
        m_draining = false;
        m_file.reset();
        if (!init()) {
            m_result = neverRan(QStringLiteral("无法创建传输"));
            return false;
        }
        m_hash.reset();
        m_answer = ResponseHeaders();   // nothing of the last attempt's answers, its Retry-After included
        const qint64 left = m_limits.maxTransferSeconds * 1000LL - (nowMs() - m_startedMs);
        if (left <= 0) {
            m_result.curlCode = CURLE_OPERATION_TIMEDOUT;
            m_result.timeLimit = TransferResult::TimeLimit::Ceiling;
            return false;
        }
        boundInTime(m_easy, m_limits, left);
        if (!m_easy || m_url.isEmpty()) {
            m_result.curlCode = m_easy ? CURLE_URL_MALFORMAT : CURLE_FAILED_INIT;
            m_result.clientError = m_url.isEmpty() ? QStringLiteral("URL using bad/illegal format or missing URL")
                                                   : QString::fromUtf8(curl_easy_strerror(CURLcode(m_result.curlCode)));
            return false;
        }
        if (!m_request.file.isEmpty()) {
            const QFileInfo target(m_request.file);
            if (!target.absoluteDir().exists() || target.isDir()) {
                m_result.curlCode = CURLE_WRITE_ERROR;
                m_result.clientError = QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(m_request.file));
                return false;
            }
        }
        return true;
    }

    // The temporary file beside the target, made when the first byte of a body comes (an
    // answer without a body, a 304 among them, writes nothing).
    bool openFile()
    {
        if (m_file) return true;
        m_file = std::make_shared<ReplacingFile>(m_request.file);
        if (m_file->open()) return true;
        m_fileError = m_file->errorString();
        m_file.reset();
        m_fileOk = false;
        return false;
    }

    void scheduleRetry(qint64 delayMs) { m_notBefore = nowMs() + delayMs; }

    // The multi handle would not take the transfer.
    void refused(CURLMcode code) { m_result = neverRan(QString::fromUtf8(curl_multi_strerror(code))); }

    // Called when curl is done with the attempt.
    void finish(CURLcode code)
    {
        // A body not wanted was ended on purpose: not a failure of the transport.
        if (m_result.declined) code = CURLE_OK;
        m_result.curlCode = code;
        if (code != CURLE_OK) m_result.clientError = QString::fromUtf8(m_error[0] ? m_error : curl_easy_strerror(code)).trimmed();
        if (m_tooLarge || code == CURLE_FILESIZE_EXCEEDED) m_result.tooLarge = true;
        if (code == CURLE_OPERATION_TIMEDOUT) {
            // At the ceiling it is the ceiling's; after the answer came, the stall rule's;
            // before, the server's silence.
            if (nowMs() - m_startedMs >= m_limits.maxTransferSeconds * 1000LL - kPollMs)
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
        char* type = nullptr;
        if (curl_easy_getinfo(m_easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) m_result.contentType = type;
        char* effective = nullptr;
        if (curl_easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
            m_result.finalAddress = QString::fromUtf8(effective);
        if (!m_request.file.isEmpty() && code == CURLE_OK && status >= 200 && status < 300 && !m_result.declined)
            openFile();   // an empty body
        if (m_file && !m_file->flush()) {
            m_fileOk = false;
            m_fileError = m_file->errorString();
        }
        if (!m_fileOk && (code == CURLE_OK || code == CURLE_WRITE_ERROR)) {
            m_result.curlCode = CURLE_WRITE_ERROR;
            m_result.clientError = QStringLiteral("无法写入文件 %1（%2）")
                                       .arg(QDir::toNativeSeparators(m_request.file), m_fileError);
        }
        if (m_file) m_result.sha256 = m_hash.hex();
        takeAnswer();
        m_result.freshSeconds = m_answer.freshSeconds();
    }

    bool wantsRetry() const
    {
        return retryable(m_result) && m_result.timeLimit != TransferResult::TimeLimit::Ceiling
            && m_attempts <= m_limits.retries;
    }

    qint64 retryDelay() const
    {
        qint64 delay = qint64(m_limits.retryDelayMs) << std::min(m_attempts - 1, 10);
        const qint64 asked = m_answer.retryAfterMs();
        if (asked >= 0) delay = std::min<qint64>(asked, m_limits.maxRetryAfterMs);
        return delay;
    }

    TransferResult result()
    {
        TransferResult r = std::move(m_result);
        if (r.ok() && m_file) r.file = std::move(m_file);
        m_file.reset();
        return r;
    }

    void markStopped()
    {
        m_result.stopped = true;
        m_result.curlCode = CURLE_ABORTED_BY_CALLBACK;
        m_file.reset();
    }

private:
    template <typename T> void set(CURLoption option, T value) { curl_easy_setopt(m_easy, option, value); }

    static size_t onHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Transfer*>(user);
        const size_t n = size * count;
        const QByteArrayView line(data, qsizetype(n));
        if (line.trimmed().isEmpty()) return self->headersDone() ? n : 0;   // 0 ends the transfer
        self->m_answer.add(line);   // a status line starts a new answer, without the last one's headers
        return n;
    }

    // What the caller reads of the answer's headers.
    void takeAnswer()
    {
        m_result.statusLine = m_answer.statusLine();
        m_result.etag = m_answer.etag();
        m_result.lastModified = m_answer.lastModified();
    }

    // The end of an answer's headers. The final answer (not a 1xx, not a redirect
    // curl follows) is decided on here; false ends the transfer.
    bool headersDone()
    {
        const int status = m_answer.status();
        if (status == 0 || m_result.answered) return true;   // trailers, or not an answer
        if (status < 200 || (m_request.followRedirects && status >= 300 && status < 400 && m_answer.hasLocation()))
            return true;
        m_result.answered = true;
        if (!m_request.accept || status >= 300) return true;
        takeAnswer();
        m_result.status = status;
        m_result.contentLength = m_answer.contentLength();
        bool wanted = true;
        try {
            wanted = m_request.accept(m_result);
        } catch (...) {
            // No exception may cross curl: the commit decides again.
        }
        if (wanted) return true;
        m_result.declined = true;
        m_draining = m_result.contentLength >= 0 && m_result.contentLength <= kDrainBytes;
        return m_draining;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Transfer*>(user);
        const qint64 n = qint64(size * count);
        if (self->m_draining) return size_t(n);
        if (self->m_result.bytes + n > self->m_maxBytes) {
            self->m_tooLarge = true;
            return 0;
        }
        self->m_result.bytes += n;
        if (!self->m_request.file.isEmpty()) {
            if (!self->openFile()) return 0;
            if (!self->m_file->write(data, n)) {
                self->m_fileOk = false;
                self->m_fileError = self->m_file->errorString();
                return 0;
            }
            self->m_hash.add(QByteArrayView(data, n));
        } else {
            self->m_result.body.append(data, n);
        }
        return size_t(n);
    }

    TransferRequest m_request;
    const NetworkLimits& m_limits;
    const SessionTies& m_ties;
    const int m_id;
    CURL* m_easy = nullptr;
    curl_slist* m_headers = nullptr;
    QByteArray m_url;
    QByteArray m_host;
    qint64 m_maxBytes = 0;
    TransferResult m_result;
    std::shared_ptr<ReplacingFile> m_file;
    QString m_fileError;
    Sha256 m_hash;
    ResponseHeaders m_answer;    // the headers of the answer that came last
    bool m_fileOk = true;
    bool m_tooLarge = false;
    bool m_draining = false;     // a body not wanted, read to its end and dropped
    int m_attempts = 0;
    qint64 m_startedMs = 0;      // when the first attempt started
    qint64 m_notBefore = 0;
    char m_error[CURL_ERROR_SIZE] = {};
};

} // namespace

// ------------------------------------------------------------------ the session

namespace {
// Sessions alive now. More than one means runs nested in a window's pump: they share the
// process's connection cache, but each drives only its own transfers.
int liveSessions = 0;
} // namespace

struct TransferSession::Impl {
    NetworkLimits limits;
    Waiter waiter;
    CURLM* multi = nullptr;
    int nextId = 1;
    std::shared_ptr<const ExtraCa> extraCa;
    SessionTies ties;

    enum class State { Queued, Running, Waiting, Done };
    struct Entry {
        std::unique_ptr<Transfer> transfer;
        State state = State::Queued;
        TransferResult result;
    };
    std::map<int, Entry> entries;          // ordered: the oldest queued starts first
    QHash<QByteArray, int> runningPerHost;
    QSet<QByteArray> multiplexed;          // hosts that answered over HTTP/2
    // A transfer the caller set up itself (perform()), and how it ended.
    CURL* foreign = nullptr;
    std::optional<CURLcode> foreignResult;

    Entry* entryOf(CURL* easy)
    {
        char* id = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &id);
        const auto it = entries.find(int(reinterpret_cast<intptr_t>(id)));
        return it == entries.end() || !it->second.transfer ? nullptr : &it->second;
    }

    void complete(Entry& entry)
    {
        entry.result = entry.transfer->result();
        if (waiter.received && entry.result.bytes > 0) waiter.received(entry.result.bytes);
        entry.transfer.reset();
        entry.state = State::Done;
    }

    void start(Entry& entry)
    {
        Transfer& t = *entry.transfer;
        if (!t.prepare()) {
            complete(entry);
            return;
        }
        if (const CURLMcode refused = curl_multi_add_handle(multi, t.easy()); refused != CURLM_OK) {
            t.refused(refused);
            complete(entry);
            return;
        }
        entry.state = State::Running;
        ++runningPerHost[t.host()];
    }

    void stopRunning(Entry& entry)
    {
        curl_multi_remove_handle(multi, entry.transfer->easy());
        if (--runningPerHost[entry.transfer->host()] <= 0) runningPerHost.remove(entry.transfer->host());
    }

    // Connections the running transfers hold: one a transfer, one a multiplexed host.
    int connectionsInUse() const
    {
        int connections = 0;
        for (auto it = runningPerHost.cbegin(); it != runningPerHost.cend(); ++it)
            connections += multiplexed.contains(it.key()) ? 1 : it.value();
        return connections;
    }

    void startWhatFits()
    {
        const qint64 now = nowMs();
        int connections = connectionsInUse();
        for (auto& [id, entry] : entries) {
            const bool ready = entry.state == State::Queued
                || (entry.state == State::Waiting && entry.transfer->notBefore() <= now);
            if (!ready) continue;
            const QByteArray& host = entry.transfer->host();
            const bool streams = multiplexed.contains(host);
            const int onHost = runningPerHost.value(host);
            const bool newConnection = !streams || onHost == 0;
            if (onHost >= (streams ? limits.h2Streams : limits.perHost) || (newConnection && connections >= limits.total))
                continue;
            start(entry);
            if (newConnection && entry.state == State::Running) ++connections;
        }
    }

    // A host whose answer came over HTTP/2 takes h2Streams transfers at once from now on.
    // An answer from elsewhere (after a redirect) says nothing of the host asked.
    void learnProtocol(const Transfer& transfer)
    {
        long version = 0;
        char* effective = nullptr;
        if (curl_easy_getinfo(transfer.easy(), CURLINFO_HTTP_VERSION, &version) != CURLE_OK
            || (version != CURL_HTTP_VERSION_2_0 && version != CURL_HTTP_VERSION_3)
            || curl_easy_getinfo(transfer.easy(), CURLINFO_EFFECTIVE_URL, &effective) != CURLE_OK || !effective
            || hostKey(effective) != transfer.host())
            return;
        multiplexed.insert(transfer.host());
    }

    // Handles what curl finished; true when some transfer is done for good.
    bool collect()
    {
        bool finished = false;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            if (foreign && msg->easy_handle == foreign) {
                foreignResult = msg->data.result;
                finished = true;
                continue;
            }
            Entry* entry = entryOf(msg->easy_handle);
            if (!entry) continue;
            const CURLcode code = msg->data.result;
            learnProtocol(*entry->transfer);
            stopRunning(*entry);
            entry->transfer->finish(code);
            if (entry->transfer->wantsRetry()) {
                entry->transfer->scheduleRetry(entry->transfer->retryDelay());
                entry->state = State::Waiting;
                continue;
            }
            complete(*entry);
            finished = true;
        }
        return finished;
    }

    // Milliseconds until the next retry is due, capped at the poll interval.
    int pollTimeout() const
    {
        qint64 wait = kPollMs;
        const qint64 now = nowMs();
        for (const auto& [id, entry] : entries)
            if (entry.state == State::Waiting) wait = std::min(wait, std::max<qint64>(0, entry.transfer->notBefore() - now));
        return int(wait);
    }

    bool stopRequested() const { return waiter.stopRequested && waiter.stopRequested(); }

    void abortAll()
    {
        for (auto& [id, entry] : entries) {
            if (!entry.transfer) continue;
            if (entry.state == State::Running) stopRunning(entry);
            entry.transfer->markStopped();
            complete(entry);
        }
    }
};

TransferSession::TransferSession(const NetworkLimits& limits, Waiter waiter) : d(std::make_unique<Impl>())
{
    d->limits = limits;
    d->waiter = std::move(waiter);
    d->ties.share = sharedStore();   // initialises libcurl first
    if (!limits.caFile.isEmpty()) d->extraCa = ExtraCa::load(limits.caFile);
    d->ties.extraCa = d->extraCa.get();
    d->multi = curl_multi_init();
    curl_multi_setopt(d->multi, CURLMOPT_MAX_CONCURRENT_STREAMS, long(limits.h2Streams));
    curl_multi_setopt(d->multi, CURLMOPT_MAXCONNECTS, long(std::max(limits.total, limits.perHost)));
    // A transfer that waits in curl for a connection (a host at its connection limit, or
    // one whose first connection is still finding out whether it multiplexes) is woken
    // only by its own multi handle. In a nested run the connections it waits for may
    // belong to the paused outer run, so only the outermost session lets curl make it
    // wait; a nested one opens connections of its own, within the same per-host limits.
    d->ties.pipewait = liveSessions++ == 0;
    if (d->ties.pipewait) {
        curl_multi_setopt(d->multi, CURLMOPT_MAX_HOST_CONNECTIONS, long(limits.perHost));
        curl_multi_setopt(d->multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, long(limits.total));
    }
}

TransferSession::~TransferSession()
{
    for (auto& [id, entry] : d->entries)
        if (entry.transfer && entry.state == Impl::State::Running) curl_multi_remove_handle(d->multi, entry.transfer->easy());
    d->entries.clear();
    curl_multi_cleanup(d->multi);
    --liveSessions;
}

const NetworkLimits& TransferSession::limits() const { return d->limits; }

int TransferSession::add(const TransferRequest& request)
{
    const int id = d->nextId++;
    Impl::Entry& entry = d->entries[id];
    entry.transfer = std::make_unique<Transfer>(request, d->limits, d->ties, id);
    return id;
}

bool TransferSession::isDone(int id) const
{
    const auto it = d->entries.find(id);
    return it == d->entries.end() || it->second.state == Impl::State::Done;
}

TransferResult TransferSession::take(int id)
{
    const auto it = d->entries.find(id);
    if (it == d->entries.end()) return neverRan(QStringLiteral("没有这个传输"));
    TransferResult result = std::move(it->second.result);
    d->entries.erase(it);
    return result;
}

void TransferSession::drop(int id)
{
    const auto it = d->entries.find(id);
    if (it == d->entries.end()) return;
    if (it->second.transfer && it->second.state == Impl::State::Running) d->stopRunning(it->second);
    d->entries.erase(it);
}

void TransferSession::checkStop()
{
    if (d->stopRequested()) {
        d->abortAll();
        throw RunStopped();
    }
}

void TransferSession::step()
{
    checkStop();
    d->startWhatFits();
    int active = 0;
    curl_multi_perform(d->multi, &active);
    if (!d->collect()) {
        d->startWhatFits();
        curl_multi_poll(d->multi, nullptr, 0, d->pollTimeout(), nullptr);
        curl_multi_perform(d->multi, &active);
        d->collect();
    }
    if (d->waiter.pump) d->waiter.pump();
    checkStop();
}

TransferResult TransferSession::run(const TransferRequest& request)
{
    const int id = add(request);
    try {
        while (!isDone(id)) step();
    } catch (...) {
        drop(id);
        throw;
    }
    return take(id);
}

int TransferSession::perform(void* handle)
{
    CURL* easy = handle;
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    boundInTime(easy, d->limits, d->limits.maxTransferSeconds * 1000LL);
    if (d->foreign || curl_multi_add_handle(d->multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
    d->foreign = easy;
    d->foreignResult.reset();
    struct Detach {
        Impl& d;
        ~Detach()
        {
            curl_multi_remove_handle(d.multi, d.foreign);
            d.foreign = nullptr;
        }
    } detach{*d};
    while (!d->foreignResult) step();
    return *d->foreignResult;
}

bool commitDownload(TransferResult& result)
{
    if (!result.ok() || !result.file || !result.file->commit()) return false;
    result.file.reset();
    return true;
}
