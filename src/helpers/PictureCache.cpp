/*
 * Stores fetched pictures in one folder, each under the hex SHA-1 of its address's UTF-8 bytes, so
 * fileFor, has and copyTo agree on names without an index. Given an empty folder name, the cache
 * owns a QTemporaryDir that lives as long as the object.
 */
#include "PictureCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "Transfer.h"

PictureCache::PictureCache(const QString& folder) : m_folder(folder)
{
    if (m_folder.isEmpty()) {
        m_temporary = std::make_unique<QTemporaryDir>();
        m_folder = m_temporary->path();
    }
    QDir().mkpath(m_folder);
}

QString PictureCache::fileFor(const QString& address) const
{
    return m_folder + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex());
}

bool PictureCache::has(const QString& address) const { return QFileInfo(fileFor(address)).isFile(); }

bool PictureCache::copyTo(const QString& address, const QString& target) const
{
    QFile source(fileFor(address));
    const QFileInfo info(target);
    if (!source.open(QIODevice::ReadOnly) || !info.absoluteDir().exists() || info.isDir()) return false;
    // The copy is built beside the target, in its folder, so a failed read or write leaves the
    // target as it was.
    QTemporaryFile copy(info.absolutePath() + QStringLiteral("/.korvane-download-XXXXXX"));
    if (!copy.open()) return false;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() || copy.write(chunk) != chunk.size()) return false;
    }
    if (!copy.flush()) return false;
    return placeFile(copy, target);
}
