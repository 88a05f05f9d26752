#include "net/Http.h"

#include "text/CodePage.h"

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

TransferRequest pageRequest(const QString& address, const QByteArray& agent)
{
    TransferRequest request;
    request.address = address;
    request.userAgent = agent;
    request.priority = TransferRequest::Priority::High;
    return request;
}

// The result's own error, or a bad answer where the status says nothing went wrong.
Error failureOf(const TransferResult& result)
{
    const Error error = result.error();
    return error.isError() ? error : Error{Error::Code::BadAnswer, int(result.status), QString()};
}

} // namespace

TransferRequest pageTextRequest(const QString& address) { return pageRequest(address, "Internet Explorer 6.0"); }

PageText pageTextOf(const TransferResult& result, int codePage)
{
    PageText page;
    // An error page, or the part of a page that arrived, is not the page: nothing of it
    // may stand in for the page's text (or replace a file made from it).
    if (!result.ok()) {
        page.error = failureOf(result);
        return page;
    }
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

TransferRequest webPageRequest(const QString& address) { return pageRequest(address, "Mozilla/5.0"); }

PageText webPageOf(const TransferResult& result)
{
    PageText page;
    if (!result.ok()) {
        page.error = failureOf(result);
        return page;
    }
    const QByteArray charset = declaredCharset(result);
    if (!charset.isEmpty() && decodeCharset(result.body, charset, &page.text)) {
        page.charset = charset;
        return page;
    }
    page.text = decodeLatin8(result.body);
    return page;
}
