#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <optional>

// The header lines of one HTTP answer, read as libcurl hands them over (the status line
// first, then "Name: value" lines, each with its CRLF or without) and what a client of
// pictures needs from them. Pure: no transfer, no clock unless none is given.
class ResponseHeaders {
public:
    ResponseHeaders() = default;
    explicit ResponseHeaders(const QList<QByteArray>& lines);

    // Takes one line. A status line starts a new answer: the headers of a redirect or a
    // 100 before it do not carry over. A line that is not a header is passed over.
    void add(QByteArrayView line);

    int status() const { return m_status; }              // 0 before a status line came
    const QByteArray& statusLine() const { return m_statusLine; }   // "HTTP/1.1 404 Not Found"
    qint64 contentLength() const;                                   // -1: absent or not a length
    const QByteArray& etag() const { return m_etag; }
    const QByteArray& lastModified() const { return m_lastModified; }
    const QByteArray& contentType() const { return m_contentType; }
    bool hasLocation() const { return !m_location.isEmpty(); }

    // How long to wait before asking again, from Retry-After (seconds, or an HTTP date
    // counted from `now`); -1 when it is absent or unreadable.
    qint64 retryAfterMs(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    // How many seconds the answer stays fresh by its own headers: none under no-store or
    // no-cache, max-age less Age, else Expires less Date (`now` without a Date); 0 when
    // it says nothing or nothing readable.
    qint64 freshSeconds(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    // Whether it forbids keeping it without asking again (no-store, no-cache).
    bool saysNoStore() const;

private:
    int m_status = 0;
    QByteArray m_statusLine;
    QByteArray m_contentLength;  // every Content-Length line, joined by commas
    QByteArray m_etag;
    QByteArray m_lastModified;
    QByteArray m_contentType;
    QByteArray m_location;
    QByteArray m_retryAfter;
    QByteArray m_cacheControl;   // every Cache-Control line, joined by commas
    QByteArray m_expires;
    QByteArray m_age;
    QByteArray m_date;
    QByteArray ResponseHeaders::*m_last = nullptr;   // the value a folded line continues
};

// An HTTP date in any of the three forms HTTP allows: "Sun, 06 Nov 1994 08:49:37 GMT",
// "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994". Nothing when it is none.
std::optional<QDateTime> httpDate(QByteArrayView text);
