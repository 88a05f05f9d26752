#include "run/Manifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "files/PictureInfo.h"
#include "files/ReplacingFile.h"
#include "files/SystemErrors.h"
#include "net/Transfer.h"

namespace {

constexpr qint64 kMaxManifestBytes = 64 << 20;

QString timeText(const QDateTime& time) { return time.isValid() ? time.toUTC().toString(Qt::ISODate) : QString(); }

QJsonObject toJson(const ManifestEntry& e)
{
    QJsonObject o{{"index", e.index}, {"stage", e.stage}, {"source", e.source}, {"time", timeText(e.time)}};
    if (e.file.isEmpty()) {
        o.insert("reason", e.reason);
        // A picture passed over by its size keeps the size and how long it stays so.
        if (e.bytes >= 0 && e.freshUntil.isValid()) {
            o.insert("bytes", e.bytes);
            o.insert("freshUntil", timeText(e.freshUntil));
        }
        return o;
    }
    o.insert("file", e.file);
    o.insert("bytes", e.bytes);
    o.insert("sha256", QString::fromLatin1(e.sha256));
    if (e.pixels.isValid()) {
        o.insert("width", e.pixels.width());
        o.insert("height", e.pixels.height());
    }
    if (!e.etag.isEmpty()) o.insert("etag", QString::fromLatin1(e.etag));
    if (!e.lastModified.isEmpty()) o.insert("lastModified", QString::fromLatin1(e.lastModified));
    if (e.freshUntil.isValid()) o.insert("freshUntil", timeText(e.freshUntil));
    if (!e.duplicateOf.isEmpty()) o.insert("duplicate_of", e.duplicateOf);
    return o;
}

// A name in the folder itself: nothing that reaches out of it.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// A validator goes back to the server in a request header: any octet a field value may
// hold (non-ASCII ones too), no control that could end or split the header. It is kept
// as one character a byte, so a character past U+00FF was never one of ours.
bool isHeaderValue(const QString& value)
{
    return std::all_of(value.begin(), value.end(), [](QChar c) {
        return (c.unicode() >= 0x20 && c.unicode() < 0x7F) || (c.unicode() >= 0x80 && c.unicode() <= 0xFF);
    });
}

bool isSha256(const QByteArray& hex)
{
    return hex.size() == 64
        && std::all_of(hex.begin(), hex.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Whether `o[key]` is absent or of the type asked for.
bool absentOr(const QJsonObject& o, const char* key, QJsonValue::Type type)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isUndefined() || v.type() == type;
}

// The entry a JSON value describes; none when anything in it is not as this program
// writes it (a hand-edited or damaged manifest): a picture without an entry is fetched.
std::optional<ManifestEntry> fromJson(const QJsonValue& value)
{
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    for (const char* key : {"stage", "source", "file", "reason", "sha256", "etag", "lastModified", "time",
                            "freshUntil", "duplicate_of"})
        if (!absentOr(o, key, QJsonValue::String)) return std::nullopt;
    for (const char* key : {"bytes", "width", "height"})
        if (!absentOr(o, key, QJsonValue::Double)) return std::nullopt;
    ManifestEntry e;
    e.index = o.value("index").toInt(-1);   // -1 unless a whole number an int holds
    e.stage = o.value("stage").toString();
    e.source = o.value("source").toString();
    e.file = o.value("file").toString();
    e.reason = o.value("reason").toString();
    const double bytes = o.value("bytes").toDouble(-1);
    e.bytes = bytes >= 0 && bytes <= 9e15 && bytes == std::floor(bytes) ? qint64(bytes) : -1;
    e.sha256 = o.value("sha256").toString().toLatin1();
    if (o.contains("width")) e.pixels = QSize(o.value("width").toInt(), o.value("height").toInt());
    e.etag = o.value("etag").toString().toLatin1();
    e.lastModified = o.value("lastModified").toString().toLatin1();
    e.time = QDateTime::fromString(o.value("time").toString(), Qt::ISODate);
    e.freshUntil = QDateTime::fromString(o.value("freshUntil").toString(), Qt::ISODate);
    e.duplicateOf = o.value("duplicate_of").toString();
    if (e.index < 0 || !o.value("source").isString() || !isHeaderValue(o.value("etag").toString())
        || !isHeaderValue(o.value("lastModified").toString()))
        return std::nullopt;
    if (!e.file.isEmpty() && (!isPlainFileName(e.file) || e.bytes < 0 || !isSha256(e.sha256))) return std::nullopt;
    return e;
}

QString unreadable() { return QStringLiteral("无法读取（%1）").arg(systemReason(errno)); }

// The bytes of the manifest at `path`; nothing when there is none, or, with `why` set,
// when what is there is not a regular file (it is not opened through a symbolic link,
// and a FIFO does not make it wait), is too large or cannot be read.
std::optional<QByteArray> manifestBytes(const QString& path, QString* why)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) *why = QStringLiteral("是符号链接");
        else if (errno != ENOENT && errno != ENOTDIR) *why = unreadable();
        return std::nullopt;
    }
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        *why = unreadable();
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        *why = QStringLiteral("不是普通文件");
        return std::nullopt;
    }
    // The bytes read are what counts: a file may grow while it is read.
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return bytes;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = unreadable();
            return std::nullopt;
        }
        if (bytes.size() + n > kMaxManifestBytes) {
            *why = QStringLiteral("超过 %1 MB").arg(kMaxManifestBytes >> 20);
            return std::nullopt;
        }
        bytes.append(buffer, n);
    }
}

} // namespace

QList<QByteArray> ManifestEntry::conditions() const
{
    QList<QByteArray> headers;
    if (!etag.isEmpty()) headers << "If-None-Match: " + etag;
    if (!lastModified.isEmpty()) headers << "If-Modified-Since: " + lastModified;
    return headers;
}

void ManifestEntry::takeValidators(const TransferResult& result)
{
    // A 304 may leave out what did not change.
    if (!result.etag.isEmpty()) etag = result.etag;
    if (!result.lastModified.isEmpty()) lastModified = result.lastModified;
    time = QDateTime::currentDateTimeUtc();
    freshUntil = result.freshSeconds > 0 ? time.addSecs(result.freshSeconds) : QDateTime();
}

ManifestEntry savedEntry(int index, const QString& stage, const QString& source, const QString& path,
                         const TransferResult* result)
{
    ManifestEntry entry;
    entry.index = index;
    entry.stage = stage;
    entry.source = source;
    entry.file = QFileInfo(path).fileName();
    // A download's size, hash and pixels were taken as it arrived; a file copied from
    // elsewhere is read.
    if (result && !result->sha256.isEmpty()) {
        entry.bytes = result->bytes;
        entry.sha256 = result->sha256;
        entry.pixels = result->pixels;
    } else {
        entry.bytes = QFileInfo(path).size();
        entry.sha256 = sha256OfFile(path);
        entry.pixels = pictureSize(path);
    }
    if (result) entry.takeValidators(*result);
    else entry.time = QDateTime::currentDateTimeUtc();
    return entry;
}

Manifest Manifest::read(const QString& folder, QString* warning)
{
    Manifest manifest;
    const QString path = folder + QLatin1Char('/') + QLatin1String(kFileName);
    QString why;
    const std::optional<QByteArray> bytes = manifestBytes(path, &why);
    if (warning) warning->clear();
    if (!why.isEmpty()) {
        const QString text = QStringLiteral("记录文件“%1”%2，已略过。").arg(QDir::toNativeSeparators(QDir::cleanPath(path)), why);
        if (warning) *warning = text;
        else qWarning("%s", qUtf8Printable(text));
    }
    if (!bytes) return manifest;
    const QJsonObject root = QJsonDocument::fromJson(*bytes).object();
    manifest.address = root.value("address").toString();
    // A bad entry is passed over, not the file; of two for one picture the first counts.
    QSet<QPair<QString, int>> seen;
    for (const QJsonValue& value : root.value("pictures").toArray()) {
        const std::optional<ManifestEntry> entry = fromJson(value);
        if (entry && !seen.contains({entry->stage, entry->index})) {
            seen.insert({entry->stage, entry->index});
            manifest.entries << *entry;
        }
    }
    return manifest;
}

Error Manifest::write(const QString& folder) const
{
    QJsonArray pictures;
    for (const ManifestEntry& entry : entries) pictures.append(toJson(entry));
    const QByteArray bytes = QJsonDocument(QJsonObject{{"version", 1}, {"address", address}, {"pictures", pictures}})
                                 .toJson(QJsonDocument::Indented);
    // Replaced in one step like the pictures it describes, and like them not synced to
    // disk: a sync per stage would cost a re-run more than its requests.
    ReplacingFile file(folder + QLatin1Char('/') + QLatin1String(kFileName));
    if (file.open() && file.write(bytes) && file.commit()) return {};
    return file.error();
}

const ManifestEntry* Manifest::find(const QString& stage, int index) const
{
    for (const ManifestEntry& entry : entries)
        if (entry.stage == stage && entry.index == index) return &entry;
    return nullptr;
}

void Manifest::set(const ManifestEntry& entry)
{
    for (ManifestEntry& e : entries) {
        if (e.stage == entry.stage && e.index == entry.index) {
            e = entry;
            return;
        }
    }
    entries << entry;
}
