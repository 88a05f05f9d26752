#include "net/CookieJar.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

#include "files/ReplacingFile.h"
#include "net/TransferStore.h"
#include "text/Errors.h"

namespace {

const QByteArray kHttpOnlyMark = "#HttpOnly_";
// A removed cookie is overwritten by this expiry: libcurl drops it at its next look.
constexpr qint64 kLongAgo = 1;
// Far more than any browser keeps; a larger file is not one of ours.
constexpr qint64 kMaxFileBytes = 16LL << 20;

bool writable(const QByteArray& field)
{
    return !field.contains('\t') && !field.contains('\n') && !field.contains('\r') && !field.contains('\0');
}

std::optional<bool> flag(const QByteArray& field)
{
    if (field.compare("TRUE", Qt::CaseInsensitive) == 0) return true;
    if (field.compare("FALSE", Qt::CaseInsensitive) == 0) return false;
    return std::nullopt;
}

QByteArray flagText(bool on) { return on ? "TRUE" : "FALSE"; }

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// The window's words for a refused cookie file.
QString cookieFileText(CookieFileError::Problem problem, const QString& path, const QString& detail, int line)
{
    using P = CookieFileError::Problem;
    switch (problem) {
    case P::Missing:
        return QStringLiteral("找不到 Cookie 文件“%1”：请先在 Korvane 窗口的浏览器中打开网页或登录").arg(path);
    case P::Unreadable: return QStringLiteral("无法读取 Cookie 文件“%1”：%2").arg(path, detail);
    case P::NotAFile: return QStringLiteral("Cookie 文件“%1”不是普通文件").arg(path);
    case P::NotPrivate:
        return QStringLiteral("Cookie 文件“%1”不是私有文件（权限 %2），其他用户可以读取或改写它：已拒绝使用，"
                              "请用 chmod 600 改正").arg(path, detail);
    case P::TooLarge: return QStringLiteral("Cookie 文件“%1”过大").arg(path);
    case P::NotACookie: return QStringLiteral("Cookie 文件“%1”第 %2 行不是 Cookie").arg(path).arg(line);
    }
    return {};
}

// The stable word of a refused cookie file, for scripts.
QString cookieFileWord(CookieFileError::Problem problem)
{
    using P = CookieFileError::Problem;
    switch (problem) {
    case P::Missing: return QStringLiteral("cookie_file_missing");
    case P::Unreadable: return QStringLiteral("cookie_file_unreadable");
    case P::NotAFile: return QStringLiteral("cookie_file_not_a_file");
    case P::NotPrivate: return QStringLiteral("cookie_file_not_private");
    case P::TooLarge: return QStringLiteral("cookie_file_too_large");
    case P::NotACookie: return QStringLiteral("cookie_file_not_a_cookie");
    }
    return {};
}

// An easy handle over the shared store: libcurl changes and lists the store only
// through a handle that uses it.
class StoreHandle {
public:
    StoreHandle()
    {
        CURLSH* share = sharedStore();   // initialises libcurl first
        m_easy = curl_easy_init();
        if (m_easy) curl_easy_setopt(m_easy, CURLOPT_SHARE, share);
    }
    ~StoreHandle()
    {
        if (m_easy) curl_easy_cleanup(m_easy);
    }
    StoreHandle(const StoreHandle&) = delete;
    StoreHandle& operator=(const StoreHandle&) = delete;

    // A cookie line, or one of libcurl's commands ("ALL").
    bool send(const QByteArray& line)
    {
        return m_easy && curl_easy_setopt(m_easy, CURLOPT_COOKIELIST, line.constData()) == CURLE_OK;
    }

    QList<QByteArray> lines() const
    {
        QList<QByteArray> result;
        curl_slist* list = nullptr;
        if (!m_easy || curl_easy_getinfo(m_easy, CURLINFO_COOKIELIST, &list) != CURLE_OK) return result;
        for (const curl_slist* item = list; item; item = item->next) result.append(QByteArray(item->data));
        curl_slist_free_all(list);
        return result;
    }

private:
    CURL* m_easy = nullptr;
};

bool expired(const Cookie& cookie, qint64 now) { return cookie.expiry > 0 && cookie.expiry < now; }

} // namespace

// ------------------------------------------------------------------ one cookie

QByteArray Cookie::netscapeLine() const
{
    const QByteArray cookiePath = path.isEmpty() ? QByteArray("/") : path;
    if (domain.isEmpty() || domain.startsWith('.') || domain.startsWith('#') || name.isEmpty()
        || !cookiePath.startsWith('/') || expiry < 0)
        return {};
    for (const QByteArray* field : {&domain, &cookiePath, &name, &value})
        if (!writable(*field)) return {};
    // A domain cookie is written with a leading dot, as browsers and libcurl write it.
    return (httpOnly ? kHttpOnlyMark : QByteArray()) + (hostOnly ? "" : ".") + domain + '\t'
        + flagText(!hostOnly) + '\t' + cookiePath + '\t' + flagText(secure) + '\t'
        + QByteArray::number(expiry) + '\t' + name + '\t' + value;
}

bool Cookie::isCommentLine(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    return trimmed.isEmpty() || (trimmed.startsWith('#') && !trimmed.startsWith(kHttpOnlyMark));
}

std::optional<Cookie> Cookie::fromNetscapeLine(const QByteArray& line)
{
    QByteArray text = line;
    while (text.endsWith('\n') || text.endsWith('\r')) text.chop(1);
    if (isCommentLine(text)) return std::nullopt;
    Cookie cookie;
    if (text.startsWith(kHttpOnlyMark)) {
        cookie.httpOnly = true;
        text.remove(0, kHttpOnlyMark.size());
    }
    QList<QByteArray> fields = text.split('\t');
    if (fields.size() == 6) fields.append(QByteArray());   // a cookie with an empty value
    if (fields.size() != 7) return std::nullopt;

    const std::optional<bool> subdomains = flag(fields.at(1));
    const std::optional<bool> secure = flag(fields.at(3));
    bool numeric = false;
    cookie.expiry = fields.at(4).toLongLong(&numeric);
    // Host-only or not is the flag's to say, as libcurl reads it; the dot is dropped.
    cookie.domain = fields.at(0).startsWith('.') ? fields.at(0).mid(1) : fields.at(0);
    cookie.path = fields.at(2);
    cookie.name = fields.at(5);
    cookie.value = fields.at(6);
    if (!subdomains || !secure || !numeric || cookie.expiry < 0 || cookie.domain.isEmpty()
        || !cookie.path.startsWith('/') || cookie.name.isEmpty())
        return std::nullopt;
    cookie.hostOnly = !*subdomains;
    cookie.secure = *secure;
    return cookie;
}

// ------------------------------------------------------------------ the store

namespace CookieJar {

bool add(const Cookie& cookie)
{
    const QByteArray line = cookie.netscapeLine();
    return !line.isEmpty() && StoreHandle().send(line);
}

void remove(const Cookie& cookie)
{
    // libcurl has no call to remove one cookie: an expired copy replaces it, and libcurl
    // drops expired cookies before it picks any to send. The copy keeps the cookie's
    // flags, since the "__Secure-" and "__Host-" names require them.
    Cookie gone = cookie;
    gone.expiry = kLongAgo;
    gone.value.clear();
    const QByteArray line = gone.netscapeLine();
    if (!line.isEmpty()) StoreHandle().send(line);
}

void clear()
{
    StoreHandle().send("ALL");
}

QList<Cookie> cookies()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QList<Cookie> result;
    for (const QByteArray& line : StoreHandle().lines()) {
        const std::optional<Cookie> cookie = Cookie::fromNetscapeLine(line);
        if (cookie && !expired(*cookie, now)) result.append(*cookie);
    }
    return result;
}

void save(const QString& path)
{
    QList<Cookie> all = cookies();
    std::sort(all.begin(), all.end(), [](const Cookie& a, const Cookie& b) {
        return std::tie(a.domain, a.path, a.name, a.hostOnly) < std::tie(b.domain, b.path, b.name, b.hostOnly);
    });
    QByteArray text = "# Netscape HTTP Cookie File\n"
                      "# The cookies of Korvane's browser, for its collectors. Keep this file private.\n\n";
    for (const Cookie& cookie : all) {
        const QByteArray line = cookie.netscapeLine();
        if (!line.isEmpty()) text += line + '\n';
    }

    const QFileInfo target(path);
    const auto fail = [&path](const QString& why) {
        return FileError(QStringLiteral("无法写入 Cookie 文件“%1”：%2").arg(shown(path), why));
    };
    if (!QDir().mkpath(target.absolutePath())) throw fail(QStringLiteral("无法创建文件夹"));
    // Logins: private whatever the old file's mode, and on disk before the old one goes.
    ReplacingFile file(path, ReplacingFile::Access::OwnerOnly);
    if (!file.open() || !file.write(text) || !file.commit(ReplacingFile::Durability::Synced))
        throw fail(file.errorString());
}

QList<Cookie> read(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        using P = CookieFileError::Problem;
        if (errno == ENOENT) throw CookieFileError(P::Missing, path);
        throw CookieFileError(P::Unreadable, path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!S_ISREG(info.st_mode)) throw CookieFileError(CookieFileError::Problem::NotAFile, path);
    // Group or others could read the login in it, or slip cookies into it.
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        throw CookieFileError(CookieFileError::Problem::NotPrivate, path,
                              QString::number(info.st_mode & 0777, 8).rightJustified(4, QLatin1Char('0')));
    if (info.st_size > kMaxFileBytes) throw CookieFileError(CookieFileError::Problem::TooLarge, path);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CookieFileError(CookieFileError::Problem::Unreadable, path, file.errorString());
    const QByteArray text = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw CookieFileError(CookieFileError::Problem::Unreadable, path, file.errorString());

    // Every line is checked before any cookie goes in: a damaged file changes nothing.
    // The line's number is named, never its text.
    QList<Cookie> found;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (Cookie::isCommentLine(lines.at(i))) continue;
        const std::optional<Cookie> cookie = Cookie::fromNetscapeLine(lines.at(i));
        if (!cookie || cookie->netscapeLine().isEmpty())
            throw CookieFileError(CookieFileError::Problem::NotACookie, path, {}, int(i + 1));
        found.append(*cookie);
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    found.removeIf([now](const Cookie& cookie) { return expired(cookie, now); });
    return found;
}

void load(const QString& path)
{
    const QList<Cookie> found = read(path);
    StoreHandle store;
    for (const Cookie& cookie : found) store.send(cookie.netscapeLine());
}

QString browserCookieFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Korvane/cookies.txt");
}

} // namespace CookieJar

CookieFileError::CookieFileError(Problem problem, const QString& path, const QString& detail, int line)
    : FileError(cookieFileText(problem, shown(path), detail, line), cookieFileWord(problem)), m_problem(problem),
      m_path(shown(path)), m_detail(detail), m_line(line)
{
}
