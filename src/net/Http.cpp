// The HTTP helpers, thin wrappers over the transfer core: the agents, redirects, errors
// and results each helper has always had, on the connections of the caller's session.
#include "net/Http.h"

#include "net/Transfer.h"
#include "text/CodePage.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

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

// The charset a page declares: its Content-Type header's, else its meta tag's.
QByteArray declaredCharset(const TransferResult& result)
{
    const QByteArray header = charsetOfContentType(result.contentType);
    return header.isEmpty() ? charsetOfMeta(result.body) : header;
}

} // namespace

TransferRequest pageTextRequest(const QString& URL)
{
    TransferRequest request;
    request.address = URL;
    request.userAgent = "Internet Explorer 6.0";
    return request;
}

PageText pageTextOf(const TransferResult& result, int codePage)
{
    PageText page;
    if (!result.ok()) page.failure = result.errorText();
    // No status check; a body cut short keeps what was read, an address that never
    // answered (or a page past the size cap) gives nothing.
    if ((!result.transportOk() && result.status == 0) || result.tooLarge) return page;
    // A charset the page declares is honoured; without one (or with one the converter
    // does not know) the bytes are read in the ANSI code page.
    const QByteArray charset = declaredCharset(result);
    if (!charset.isEmpty() && decodeCharset(result.body, charset, &page.text)) {
        page.charset = charset;
        return page;
    }
    page.text = decodeAnsi(result.body, codePage);
    return page;
}

PageText fetchPageText(TransferSession& net, const QString& URL, int codePage)
{
    if (URL.trimmed().isEmpty()) return PageText{QString(), QByteArray(), QStringLiteral("网址为空")};
    try {
        return pageTextOf(net.run(pageTextRequest(URL)), codePage);
    } catch (const RunStopped&) {
        throw;
    } catch (...) {
        return PageText();
    }
}

QString UrlGetStr(TransferSession& net, const QString& URL, int codePage) { return fetchPageText(net, URL, codePage).text; }

TransferRequest webPageRequest(const QString& Url)
{
    TransferRequest request;
    request.address = Url;
    request.userAgent = "Mozilla/5.0";
    return request;
}

QString webPageOf(const QString& Url, const TransferResult& result)
{
    if (!result.ok()) throw ClientError(QStringLiteral("无法打开网页 %1（%2）").arg(Url.trimmed(), result.errorText()));
    const QByteArray charset = declaredCharset(result);
    QString text;
    if (!charset.isEmpty() && decodeCharset(result.body, charset, &text)) return text;
    return decodeLatin8(result.body);
}

QString GetWebPage(TransferSession& net, const QString& Url) { return webPageOf(Url, net.run(webPageRequest(Url))); }

qint64 GetUrlFileSize(TransferSession& net, const QString& aURL)
{
    TransferRequest request;
    request.address = aURL;
    request.method = TransferRequest::Method::Head;
    request.followRedirects = false;
    const TransferResult result = net.run(request);
    if (!result.ok()) throw sizeQueryError(aURL, result);
    return result.contentLength;
}

ClientError sizeQueryError(const QString& address, const TransferResult& result)
{
    return ClientError(QStringLiteral("无法获取图片大小 %1（%2）").arg(address.trimmed(), result.errorText()));
}

TransferRequest pictureDownload(const QString& source, const QString& dest)
{
    TransferRequest request;
    request.address = source;
    request.userAgent = "Mozilla/5.0";
    request.failOnError = true;   // no error page saved as a picture
    request.file = dest;
    return request;
}

bool DownloadFile(TransferSession& net, const QString& Source, const QString& Dest)
{
    try {
        if (Source.trimmed().isEmpty() || Dest.isEmpty()) return false;
        const QFileInfo target(Dest);
        if (!target.absoluteDir().exists() || target.isDir()) return false;
        // Written beside the target and renamed into place only when complete, so a
        // failed download leaves no file, or the earlier one untouched.
        TransferResult result = net.run(pictureDownload(Source, Dest));
        return commitDownload(result);
    } catch (const RunStopped&) {
        throw;
    } catch (...) {
        return false;
    }
}
