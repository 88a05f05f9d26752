#include "net/ResponseHeaders.h"

#include <QTimeZone>

#include <algorithm>
#include <limits>
#include <curl/curl.h>

namespace {

// RFC 9111: a delta-seconds past what can be counted is taken as 2^31.
constexpr qint64 kLongestDelta = qint64(1) << 31;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A whole number written in digits only; nothing when it is not one or does not fit.
std::optional<qint64> digitsValue(QByteArrayView text, bool* overflow = nullptr)
{
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        if (value > (std::numeric_limits<qint64>::max() - (c - '0')) / 10) {
            if (overflow) *overflow = true;
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// A number of seconds; RFC 9111 takes one too large to count as 2^31.
std::optional<qint64> deltaSeconds(QByteArrayView text)
{
    bool overflow = false;
    const std::optional<qint64> value = digitsValue(text, &overflow);
    if (overflow) return kLongestDelta;
    return value ? std::optional<qint64>(std::min(*value, kLongestDelta)) : std::nullopt;
}

// A Cache-Control list as (lower-case name, unquoted value) pairs; a comma inside quotes
// belongs to the value.
QList<QPair<QByteArray, QByteArray>> directives(const QByteArray& list)
{
    QList<QPair<QByteArray, QByteArray>> result;
    QByteArray item;
    bool quoted = false;
    const auto take = [&] {
        const QByteArray text = item.trimmed();
        item.clear();
        if (text.isEmpty()) return;
        const int equals = text.indexOf('=');
        QByteArray value = equals < 0 ? QByteArray() : text.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
        result.append({text.left(equals < 0 ? text.size() : equals).trimmed().toLower(), value});
    };
    for (const char c : list) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) take();
        else item += c;
    }
    take();
    return result;
}

} // namespace

std::optional<QDateTime> httpDate(QByteArrayView text)
{
    const QByteArray date = text.trimmed().toByteArray();   // curl wants it terminated
    if (date.isEmpty()) return std::nullopt;
    const time_t seconds = curl_getdate(date.constData(), nullptr);
    if (seconds == -1) return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), QTimeZone::utc());
}

ResponseHeaders::ResponseHeaders(const QList<QByteArray>& lines)
{
    for (const QByteArray& line : lines) add(line);
}

void ResponseHeaders::add(QByteArrayView line)
{
    // The fields read, and whether a repeated one adds to the list (else the first counts).
    struct Field {
        const char* name;
        QByteArray ResponseHeaders::*value;
        bool list;
    };
    static const Field kFields[] = {
        {"content-length", &ResponseHeaders::m_contentLength, true},
        {"etag", &ResponseHeaders::m_etag, false},
        {"last-modified", &ResponseHeaders::m_lastModified, false},
        {"content-type", &ResponseHeaders::m_contentType, false},
        {"location", &ResponseHeaders::m_location, false},
        {"retry-after", &ResponseHeaders::m_retryAfter, false},
        {"cache-control", &ResponseHeaders::m_cacheControl, true},
        {"expires", &ResponseHeaders::m_expires, false},
        {"age", &ResponseHeaders::m_age, false},
        {"date", &ResponseHeaders::m_date, false},
    };

    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    if (line.startsWith("HTTP/")) {
        *this = ResponseHeaders();
        m_statusLine = line.trimmed().toByteArray();
        // "HTTP/1.1 200 OK", "HTTP/2 200": three digits after the version.
        const QList<QByteArray> parts = m_statusLine.split(' ');
        const std::optional<qint64> code = parts.size() >= 2 && parts.at(1).size() == 3 ? digitsValue(parts.at(1)) : std::nullopt;
        m_status = code ? int(*code) : 0;
        return;
    }
    if (!line.isEmpty() && isBlank(line.front())) {
        // An old-style folded line goes on with the value above it.
        if (m_last) (this->*m_last) += ' ' + line.trimmed().toByteArray();
        return;
    }
    m_last = nullptr;
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) return;
    const QByteArray name = line.first(colon).trimmed().toByteArray().toLower();
    const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
    for (const Field& field : kFields) {
        if (name != field.name) continue;
        QByteArray& held = this->*field.value;
        if (field.list && !held.isEmpty()) held += ", " + value;
        else if (held.isEmpty()) held = value;
        else return;   // a second one of a single field: the first counts
        m_last = field.value;
        return;
    }
}

qint64 ResponseHeaders::contentLength() const
{
    // "42, 42" is one length said twice; two lengths are none.
    std::optional<qint64> length;
    for (const QByteArray& item : m_contentLength.split(',')) {
        const std::optional<qint64> one = digitsValue(item);
        if (!one || (length && *length != *one)) return -1;
        length = one;
    }
    return length.value_or(-1);
}

qint64 ResponseHeaders::retryAfterMs(const QDateTime& now) const
{
    if (m_retryAfter.isEmpty()) return -1;
    if (const std::optional<qint64> seconds = deltaSeconds(m_retryAfter)) return *seconds * 1000;
    const std::optional<QDateTime> when = httpDate(m_retryAfter);
    return when ? std::max<qint64>(0, now.msecsTo(*when)) : -1;
}

bool ResponseHeaders::saysNoStore() const
{
    for (const auto& [name, value] : directives(m_cacheControl))
        if (name == "no-store" || name == "no-cache") return true;
    return false;
}

qint64 ResponseHeaders::freshSeconds(const QDateTime& now) const
{
    qint64 lifetime = -1;
    for (const auto& [name, value] : directives(m_cacheControl)) {
        if (name == "no-store" || name == "no-cache") return 0;
        if (name == "max-age" && lifetime < 0) lifetime = deltaSeconds(value).value_or(0);
    }
    if (lifetime < 0) {
        // Expires only where max-age is not given; an unreadable one is in the past.
        if (m_expires.isEmpty()) return 0;
        const std::optional<QDateTime> expires = httpDate(m_expires);
        if (!expires) return 0;
        lifetime = httpDate(m_date).value_or(now).secsTo(*expires);
    }
    // What the answer spent in caches on its way counts against it.
    return std::max<qint64>(0, lifetime - deltaSeconds(m_age).value_or(0));
}
