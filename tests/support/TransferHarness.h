#pragma once
// The tests as front ends of the transfer core: a transfer driven to its end on a local
// event loop, and the page and picture fetches as a run makes them, one at a time.
#include <QEventLoop>
#include <QString>

#include <optional>

#include "net/Http.h"
#include "net/PictureJob.h"
#include "net/Transfer.h"
#include "run/ErrorWords.h"
#include "text/Errors.h"

// One transfer to its end.
inline TransferResult fetch(TransferSession& net, const TransferRequest& request)
{
    QEventLoop loop;
    std::optional<TransferResult> result;
    net.start(request, [&](TransferResult r) {
        result = std::move(r);
        loop.quit();
    });
    loop.exec();
    return std::move(*result);
}

// A page's text by the plain fetch: empty when the address cannot be opened.
inline QString plainPage(TransferSession& net, const QString& url, int codePage = 936)
{
    if (url.trimmed().isEmpty()) return QString();
    return pageTextOf(fetch(net, pageTextRequest(url)), codePage).text;
}

// A page's text by the browser-like fetch; a page that cannot be opened throws
// ClientError, as it ends a run.
inline QString browserPage(TransferSession& net, const QString& url)
{
    const PageText page = url.trimmed().isEmpty() ? PageText{{}, {}, Error{Error::Code::BadAddress}}
                                                  : webPageOf(fetch(net, webPageRequest(url)));
    if (page.error.isError())
        throw ClientError(QStringLiteral("无法打开网页 %1（%2）").arg(url.trimmed(), reasonOf(page.error)));
    return page.text;
}

// A picture saved at `dest` (replaced only when the whole body arrived well); false when
// it was not.
inline bool savePicture(TransferSession& net, const QString& source, const QString& dest)
{
    if (source.trimmed().isEmpty() || dest.isEmpty()) return false;
    TransferResult result = fetch(net, pictureRequest(source, dest));
    return !commitDownload(result).isError();
}

