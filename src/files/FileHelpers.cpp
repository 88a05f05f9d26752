#include "files/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whole number with "," between thousands, at least `minDigits` digits.
QString grouped(qint64 value, int minDigits)
{
    const bool negative = value < 0;
    QString digits = QString::number(negative ? -value : value).rightJustified(minDigits, u'0');
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return negative ? u'-' + digits : digits;
}

// value / unit rounded half away from zero to `decimals` places, as "int.frac".
QString scaled(qint64 value, qint64 unit, int decimals, int minDigits)
{
    qint64 factor = 1;
    for (int i = 0; i < decimals; ++i)
        factor *= 10;
    const qint64 rounded = (value * factor + unit / 2) / unit;   // value > 0 here
    QString text = grouped(rounded / factor, minDigits);
    if (decimals > 0)
        text += u'.' + QString::number(rounded % factor).rightJustified(decimals, u'0');
    return text;
}

} // namespace

QString fileSizeText(const QString& path)
{
    const QFileInfo info(path);
    return byteSizeText(info.exists() && !info.isDir() ? info.size() : -1);
}

QString byteSizeText(qint64 bytes)
{
    // Sizes beyond 2 GiB are shown as they are rather than wrapped to a negative number.
    constexpr qint64 KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024;
    QString text;
    if (bytes > GiB)
        text = scaled(bytes, GiB, 2, 1) + u'G';
    else if (bytes > MiB)
        text = scaled(bytes, MiB, 2, 1) + u'M';
    else if (bytes > KiB)
        text = scaled(bytes, KiB, 0, 2) + u'K';
    else
        text = grouped(bytes, 1) + u'B';
    if (text.size() > 2 && text.startsWith(u'0'))
        text.remove(0, 1);
    return text;
}

namespace {

// The user's trash with its two folders, made when missing. Without it the trash call
// makes "files" and "info" in the current folder and moves the item there.
bool userTrashReady()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!QDir::isAbsolutePath(data) || !QDir().mkpath(data))
        return false;
    const QDir trash(data + QStringLiteral("/Trash"));
    const auto privateDir = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString& dir : {trash.path(), trash.filePath(QStringLiteral("files")), trash.filePath(QStringLiteral("info"))}) {
        if (!QFileInfo(dir).isDir() && !QDir().mkdir(dir, privateDir))
            return false;
    }
    return true;
}

} // namespace

void moveToTrash(const QString& path)
{
    const QFileInfo item(path);
    if (path.isEmpty() || (!item.exists() && !item.isSymLink()))
        return;
    if (userTrashReady() && QFile::moveToTrash(path))
        return;
    // No usable trash: the item goes for good rather than anywhere else.
    if (item.isDir() && !item.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

Error makeFolder(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir()) return {};
    const QString parent = QFileInfo(absolute).path();
    if (parent != absolute) {
        const Error above = makeFolder(parent);
        if (above.isError()) return Error{above.code, above.number, path};
    }
    if (::mkdir(QFile::encodeName(absolute).constData(), 0777) == 0 || (errno == EEXIST && QFileInfo(absolute).isDir()))
        return {};
    return Error::ofWrite(errno, path, Error::Code::CannotCreateFolder);
}

Error makeWritableFolder(const QString& path)
{
    if (const Error made = makeFolder(path); made.isError()) return made;
    QByteArray probe =
        QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()) + QStringLiteral("/.korvane-probe-XXXXXX"));
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return Error::ofWrite(errno, path, Error::Code::CannotCreate);
    ::close(fd);
    ::unlink(probe.constData());
    return {};
}

QString nearestExistingFolder(const QString& path)
{
    if (path.isEmpty()) return QString();
    QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (;;) {
        const QFileInfo folder(at);
        if (folder.isDir()) return folder.absoluteFilePath();
        const QString parent = folder.path();
        if (parent == at) return QString();
        at = parent;
    }
}
