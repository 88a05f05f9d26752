/*
 * Builds a plain-text feedback mail and sends it over SMTP with libcurl. feedbackMessage assembles
 * the headers and a base64 body. FeedbackMailSend::begin turns the account into curl options,
 * keeps every buffer curl points at in its State, and hands the handle to net().startOwn. The
 * completion callback records curl's result and calls changed(). advance waits for that result,
 * then either finishes or throws a ClientError whose text has been passed through maskValues.
 */
#include "settings/FeedbackMail.h"

#include <curl/curl.h>

#include <QLocale>
#include <QUuid>
#include <memory>
#include <optional>

#include "net/Transfer.h"
#include "text/CodePage.h"
#include "text/Errors.h"
#include "text/MaskValues.h"

namespace {

const QString kSubject = QStringLiteral("Korvane问题反馈");
constexpr int kImplicitTlsPort = 465;

// Maps the setting to curl's STARTTLS mode; a value outside the three cases falls through to
// CURLUSESSL_ALL.
curl_usessl useSsl(MailTls tls)
{
    switch (tls) {
    case MailTls::Required: return CURLUSESSL_ALL;
    case MailTls::Try: return CURLUSESSL_TRY;
    case MailTls::None: return CURLUSESSL_NONE;
    }
    return CURLUSESSL_ALL;
}

// The memo's line breaks, whatever their form, as CR LF.
QString crlfLines(QString text)
{
    // The order matters: CR LF pairs become LF first, so the later steps cannot double them;
    // "a\r\nb\rc" goes to "a\nb\rc", then "a\nb\nc", then "a\r\nb\r\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text;
}

// Base64 in lines of 76 characters, so no body line runs past the SMTP limit whatever
// the memo holds.
QByteArray base64Lines(const QByteArray& bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QByteArray out;
    // 100 encoded characters give a 76-character line and a 24-character line, each ending in CR
    // LF; an empty body gives nothing.
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

QByteArray messageId(const QString& from)
{
    const qsizetype at = from.lastIndexOf(QLatin1Char('@'));
    const QString domain = at >= 0 ? from.mid(at + 1) : QStringLiteral("korvane.local");
    return "<" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@"
        + domain.toUtf8() + ">";
}

struct Upload {
    QByteArray data;
    qsizetype offset = 0;
};

// Curl's read callback copies up to size*count bytes from the current offset and advances the
// offset; once all bytes are sent it returns 0, which curl takes as the end of the upload.
size_t readMessage(char* buffer, size_t size, size_t count, void* userdata)
{
    auto* upload = static_cast<Upload*>(userdata);
    const size_t left = size_t(upload->data.size() - upload->offset);
    const size_t n = std::min(left, size * count);
    memcpy(buffer, upload->data.constData() + upload->offset, n);
    upload->offset += qsizetype(n);
    return n;
}

// Keeps the server's latest reply line for the error text. Only what the server sent is
// looked at; the client's own lines (the login among them) are dropped unread.
int keepServerReply(CURL*, curl_infotype type, char* data, size_t size, void* userdata)
{
    if (type == CURLINFO_HEADER_IN)
        *static_cast<QByteArray*>(userdata) = QByteArray(data, qsizetype(size)).trimmed();
    return 0;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
} // namespace

MailAccount MailAccount::fromSettings(const MailSettings& mail, int codePage, const NetworkLimits& limits)
{
    MailAccount account;
    account.host = mail.host;
    account.port = mail.port;
    account.user = mail.user;
    account.password = mail.password;
    // An empty sender or recipient falls back to the user name, so user "a@b" with from "" gives
    // from "a@b".
    account.from = mail.from.isEmpty() ? mail.user : mail.from;
    account.to = mail.to.isEmpty() ? mail.user : mail.to;
    account.tls = mail.tls;
    account.caFile = mail.caFile;
    account.codePage = codePage;
    account.limits = limits;
    return account;
}

QByteArray feedbackMessage(const MailAccount& account, const QString& body, const QDateTime& date)
{
    const QByteArray crlf = "\r\n";
    QByteArray message;
    // The zone as +hhmm, which every mail reader understands.
    const int offset = date.offsetFromUtc() / 60;
    message += "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1()
        + (offset < 0 ? "-" : "+")
        + QByteArray::number(qAbs(offset) / 60).rightJustified(2, '0')
        + QByteArray::number(qAbs(offset) % 60).rightJustified(2, '0') + crlf;
    message += "From: " + account.from.toUtf8() + crlf;
    message += "To: " + account.to.toUtf8() + crlf;
    // The subject is written as an RFC 2047 encoded word: its UTF-8 bytes in base64 between
    // "=?UTF-8?B?" and "?=".
    message += "Subject: =?UTF-8?B?" + kSubject.toUtf8().toBase64() + "?=" + crlf;
    message += "Message-ID: " + messageId(account.from) + crlf;
    message += "MIME-Version: 1.0" + crlf;
    message += "Content-Type: text/plain; charset=\"GB2312\"" + crlf;
    message += "Content-Transfer-Encoding: base64" + crlf;
    message += "X-Priority: 2" + crlf;
    message += "Importance: high" + crlf;
    message += "Priority: urgent" + crlf;
    message += crlf;
    // The body is normalised to CR LF, encoded by encodeAnsi in the account's code page, then
    // base64-wrapped.
    message += base64Lines(encodeAnsi(crlfLines(body), account.codePage));
    return message;
}

// Holds what must outlive begin while curl runs: curl keeps pointers to errorText, upload and the
// recipient list, so they live here for as long as the handle does.
struct FeedbackMailSend::State {
    MailAccount account;
    QString body;
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::unique_ptr<curl_slist, SlistDeleter> recipients;
    QByteArray url, user, password, from, caFile;
    Upload upload;
    char errorText[CURL_ERROR_SIZE] = {};
    QByteArray serverReply;
    std::optional<CURLcode> result;
};

// Hands the account's limits and code page to Job as its RunStart; the account and body are copied
// for begin.
FeedbackMailSend::FeedbackMailSend(const MailAccount& account, const QString& body, QObject* parent)
    : Job(RunStart{account.limits, account.codePage}, nullptr, parent), d(std::make_unique<State>())
{
    d->account = account;
    d->body = body;
}

FeedbackMailSend::~FeedbackMailSend() = default;

void FeedbackMailSend::begin()
{
    const MailAccount& account = d->account;
    if (account.host.isEmpty())
        throw ClientError(QStringLiteral("没有设置发送反馈邮件的SMTP服务器。"));

    d->easy.reset(curl_easy_init());
    if (!d->easy)
        throw ClientError(QStringLiteral("Out of memory"));
    CURL* c = d->easy.get();

    // Port 465 speaks TLS from its first byte (SMTPS); the others upgrade with STARTTLS.
    const bool implicitTls = account.port == kImplicitTlsPort;
    d->url = (implicitTls ? "smtps://" : "smtp://") + account.host.toUtf8() + ":" + QByteArray::number(account.port);
    d->user = account.user.toUtf8();
    d->password = account.password.toUtf8();
    d->from = "<" + account.from.toUtf8() + ">";
    d->caFile = account.caFile.toLocal8Bit();
    d->recipients.reset(curl_slist_append(nullptr, ("<" + account.to.toUtf8() + ">").constData()));
    d->upload = Upload{feedbackMessage(account, d->body)};

    curl_easy_setopt(c, CURLOPT_URL, d->url.constData());
    // With implicit TLS the mode is always CURLUSESSL_ALL; otherwise the tls setting chooses it.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(implicitTls ? CURLUSESSL_ALL : useSsl(account.tls)));
    if (!d->caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, d->caFile.constData());
    // Forces the LOGIN SASL mechanism.
    curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    curl_easy_setopt(c, CURLOPT_USERNAME, d->user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, d->password.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, d->from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, d->recipients.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(c, CURLOPT_READDATA, &d->upload);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(d->upload.data.size()));
    // Every send starts from a closed connection and leaves none behind.
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, d->errorText);
    // Verbose output only feeds keepServerReply; nothing is printed.
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, keepServerReply);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &d->serverReply);
    // Curl only calls the debug callback when verbose is on, so this option is what feeds
    // keepServerReply.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

    // Bounded like every transfer: a server that stops answering fails the send.
    net().startOwn(c, [this](int code) {
        // Only records the code and signals the change; advance does the rest.
        d->result = CURLcode(code);
        changed();
    });
}

void FeedbackMailSend::advance()
{
    if (!d->result) return;
    const CURLcode result = *d->result;
    if (result == CURLE_OK) {
        m_outcome.closingMessage = QStringLiteral("问题反馈邮件，发送上传完毕！");
        finish();
        return;
    }
    // Curl gives this code when TLS was required and the server did not offer it.
    if (result == CURLE_USE_SSL_FAILED)
        throw ClientError(QStringLiteral("邮件服务器不支持加密连接（STARTTLS），为保护登录密码，反馈邮件没有发送。"
                                         "服务器确实不支持加密时，可在设置文件的 [mail] 中写 tls = try。"));
    // Curl's own error buffer is used first; if it stayed empty, the generic text for the code is
    // used.
    QString text = QString::fromUtf8(d->errorText[0] ? d->errorText : curl_easy_strerror(result));
    long code = 0;
    curl_easy_getinfo(d->easy.get(), CURLINFO_RESPONSE_CODE, &code);
    // The server's last reply is added only for a 4xx or 5xx response code; a 535 login refusal,
    // for example, shows curl's text followed by the server's line.
    if (code >= 400 && !d->serverReply.isEmpty())
        text += QStringLiteral(": ") + QString::fromUtf8(d->serverReply);
    // The account's values are settings that are never shown.
    const MailAccount& account = d->account;
    throw ClientError(maskValues(text, {account.password, account.host, account.user, account.from, account.to}));
}
