/*
 * Keeps each fetched picture in one folder, in a file named by the SHA-1 hex of its address's
 * UTF-8 bytes, with a sibling ".validators" file holding its conditional request lines. keep,
 * keepShown and adoptKept mark an address as checked for this object's life, while forget clears
 * the mark and both files. copyTo later writes the kept bytes to a save target. With an empty
 * folder, the object owns a temporary directory that is removed along with it.
 */
#include "run/PictureCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "files/PictureFormat.h"
#include "files/ReplacingFile.h"
#include "net/Transfer.h"

PictureCache::PictureCache(const QString& folder) : m_folder(folder)
{
    if (m_folder.isEmpty()) {
        // The directory stays on disk as long as m_temporary holds it, so m_folder stays valid for
        // the object's whole life.
        m_temporary = std::make_unique<QTemporaryDir>();
        m_folder = m_temporary->path();
    }
    QDir().mkpath(m_folder);
}

QString PictureCache::fileFor(const QString& address) const
{
    // Always 40 hex characters, so an address of any length or character set maps to a plain file
    // name of fixed length.
    return m_folder + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Beside the picture: its conditional request headers, one a line.
QString PictureCache::validatorsFor(const QString& address) const { return fileFor(address) + QStringLiteral(".validators"); }

bool PictureCache::has(const QString& address) const { return QFileInfo(fileFor(address)).isFile(); }

QList<QByteArray> PictureCache::conditions(const QString& address) const
{
    QFile file(validatorsFor(address));
    // Without the picture file the validators would describe nothing, so a leftover ".validators"
    // file is ignored and no condition is sent.
    if (!has(address) || !file.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    // Drops empty lines, such as the one split leaves after the newline that ends each written
    // line.
    lines.removeAll(QByteArray());
    return lines;
}

Error PictureCache::keep(const QString& address, TransferResult& result) const
{
    // A 304 confirms only a copy that exists. For example, a 304 for an address with no kept file
    // goes through commitDownload like any other answer.
    const bool confirmed = result.transportOk() && result.status == 304 && has(address);
    if (!confirmed) {
        if (const Error failed = commitDownload(result); failed.isError()) {
            forget(address);
            return failed;
        }
    }
    // A 304 may leave out what did not change.
    QList<QByteArray> kept = confirmed ? conditions(address) : QList<QByteArray>();
    // Replaces whatever line begins with that header name. An empty value keeps the earlier line,
    // so a 304 without an ETag keeps the old If-None-Match.
    const auto take = [&kept](const QByteArray& name, const QByteArray& value) {
        if (value.isEmpty()) return;
        kept.removeIf([&name](const QByteArray& line) { return line.startsWith(name); });
        kept << name + value;
    };
    take("If-None-Match: ", result.etag);
    take("If-Modified-Since: ", result.lastModified);
    // When this file cannot be opened, the picture still counts as kept, only without validators
    // for next time.
    ReplacingFile file(validatorsFor(address));
    if (file.open()) {
        for (const QByteArray& line : kept) file.write(line + '\n');
        file.commit();
    }
    m_checked.insert(address);
    return {};
}

bool PictureCache::keepShown(const QString& address, const QByteArray& bytes) const
{
    // Only the first kPictureHeadBytes are tested, and a failed test leaves the earlier kept copy
    // and its validators untouched.
    if (pictureFormatOf(bytes.left(kPictureHeadBytes)) == PictureFormat::None) return false;
    ReplacingFile file(fileFor(address));
    if (!file.open() || !file.write(bytes) || !file.commit()) return false;
    // The validators of an earlier copy are not those of these bytes.
    QFile::remove(validatorsFor(address));
    m_checked.insert(address);
    return true;
}

bool PictureCache::adoptKept(const QString& address) const
{
    if (!has(address)) return false;
    m_checked.insert(address);
    return true;
}

void PictureCache::forget(const QString& address) const
{
    m_checked.remove(address);
    QFile::remove(fileFor(address));
    QFile::remove(validatorsFor(address));
}

Error PictureCache::copyTo(const QString& address, const QString& target) const
{
    QFile source(fileFor(address));
    if (!source.open(QIODevice::ReadOnly)) return Error{Error::Code::CannotWrite, 0, target};
    ReplacingFile copy(target);
    if (!copy.open()) return copy.error();
    while (!source.atEnd()) {
        // Copies in pieces of 1 << 20 bytes (1 MiB), so a large picture is never held in memory
        // whole.
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() || !copy.write(chunk)) return copy.error();
    }
    return copy.commit() ? Error() : copy.error();
}
