#include "files/ReplacingFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

// The folder part of a path, with its slash: the temporary file goes beside the target.
QByteArray folderOf(const QString& target)
{
    const QString absolute = QFileInfo(target).isAbsolute() ? target : QFileInfo(target).absoluteFilePath();
    return QFile::encodeName(absolute.left(absolute.lastIndexOf(QLatin1Char('/')) + 1));
}

} // namespace

ReplacingFile::ReplacingFile(const QString& target, Access access) : m_target(target), m_access(access) {}

ReplacingFile::~ReplacingFile()
{
    if (m_fd >= 0) ::close(m_fd);
    if (!m_committed && !m_temporary.isEmpty()) ::unlink(m_temporary.constData());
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
    if (m_fd >= 0) return true;
    // The file is made private, then given the mode it ends with before a byte is written,
    // so it takes its place as it is: the mode of a regular file at the target's own place
    // (a symbolic link is replaced, not followed, so what it points to has no say), else
    // what a new file gets; a secret's the owner's alone.
    struct stat old {};
    const bool replacesFile = ::lstat(QFile::encodeName(m_target).constData(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t mode = m_access == Access::OwnerOnly ? (S_IRUSR | S_IWUSR)
        : replacesFile                              ? (old.st_mode & 07777)
                                                    : kNewFileMode;
    const QByteArray folder = folderOf(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        QByteArray name = folder + ".korvane-partial-";
        quint64 bits = QRandomGenerator::global()->generate64();
        for (int i = 0; i < 6; ++i, bits /= 62) name += kLetters[bits % 62];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return failedWithErrno();
        m_fd = fd;
        m_temporary = name;
        // The umask now may not be the one at start, and may have taken bits the old file had.
        if (::fchmod(m_fd, mode) != 0) return failedWithErrno();
        return true;
    }
    return failed(systemReason(EEXIST), EEXIST);
}

bool ReplacingFile::write(const char* data, qint64 size)
{
    if (!m_ok) return false;
    if (m_fd < 0) return failed(systemReason(EBADF), EBADF);
    // Straight to the descriptor, so a full disk is told by its own errno.
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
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
    if (m_fd < 0 || !flush()) return false;
    if (durability == Durability::Synced && ::fsync(m_fd) != 0) return failedWithErrno();
    // rename() replaces an existing target in one step.
    if (std::rename(m_temporary.constData(), QFile::encodeName(m_target).constData()) != 0) return failedWithErrno();
    m_committed = true;
    ::close(m_fd);
    m_fd = -1;
    return true;
}
