#include "files/ReplacingFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "files/SystemErrors.h"

namespace {

// The process's umask, without changing it where the kernel tells (Linux 4.7 on);
// elsewhere by setting it and back, which is safe only before any other thread runs.
mode_t startUmask()
{
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return mode_t(mask & 0777);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// What a newly created file gets, read once at start: the umask is process-wide, and
// WebEngine's threads create files of their own.
const mode_t kNewFileMode = 0666 & ~startUmask();

} // namespace

ReplacingFile::ReplacingFile(const QString& target, Access access)
    : m_target(target)
    , m_access(access)
    , m_file(QFileInfo(target).absolutePath() + QStringLiteral("/.korvane-partial-XXXXXX"))
{
}

bool ReplacingFile::failed(const QString& why, int errnoValue)
{
    m_ok = false;
    m_error = why;
    m_errno = errnoValue;
    return false;
}

bool ReplacingFile::failedWithErrno()
{
    const int err = errno;
    return failed(systemReason(err), err);
}

bool ReplacingFile::open()
{
    // QTemporaryFile makes it 0600 before a byte is written.
    errno = 0;
    if (m_file.open()) return true;
    return errno ? failedWithErrno() : failed(QStringLiteral("无法创建临时文件"), 0);
}

bool ReplacingFile::write(const char* data, qint64 size)
{
    if (!m_ok) return false;
    if (!m_file.isOpen()) return failed(systemReason(EBADF), EBADF);
    // Straight to the descriptor, so a full disk is told by its own errno.
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(m_file.handle(), data + done, size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failedWithErrno();
        if (n == 0) return failed(systemReason(EIO), EIO);
        done += n;
    }
    return true;
}

bool ReplacingFile::flush() { return m_ok; }

bool ReplacingFile::commit(Durability durability)
{
    if (!m_file.isOpen() || !flush()) return false;
    struct stat old {};
    const QByteArray target = QFile::encodeName(m_target);
    // Only a regular file at the target's own place hands its mode on: a symbolic link is
    // replaced, not followed, so what it points to has no say.
    const bool replacesFile = ::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t mode = m_access == Access::OwnerOnly ? (S_IRUSR | S_IWUSR)
        : replacesFile                              ? (old.st_mode & 07777)
                                                    : kNewFileMode;
    if (::fchmod(m_file.handle(), mode) != 0) return failedWithErrno();
    if (durability == Durability::Synced && ::fsync(m_file.handle()) != 0) return failedWithErrno();
    // rename() replaces an existing target in one step.
    if (std::rename(QFile::encodeName(m_file.fileName()).constData(), target.constData()) != 0)
        return failedWithErrno();
    m_file.setAutoRemove(false);
    m_file.close();
    return true;
}
