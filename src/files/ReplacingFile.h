#pragma once
#include <QByteArray>
#include <QString>

#include "files/Error.h"

// How every file Korvane writes takes its place: the bytes go to a private temporary
// file beside the target, which is renamed over the target in one step once all of them
// are written. A reader, a stopped run or a crash sees the old file or the new one, never
// a part of either; a file that is not committed leaves nothing behind.
class ReplacingFile {
public:
    enum class Access {
        LikeTarget,   // the mode of the file it replaces, or what a new file would get
        OwnerOnly,    // 0600 whatever the target had (secrets)
    };
    enum class Durability {
        Cached,       // left to the system: what can be fetched again is not worth a sync
        Synced,       // on disk before it replaces the old file
    };

    explicit ReplacingFile(const QString& target, Access access = Access::LikeTarget);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool open();
    // All of it, short writes tried again, so a full disk reports its own reason.
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Whether every byte written so far reached the system.
    bool flush();
    // Takes the target's place; false (the target untouched) when any step failed.
    bool commit(Durability durability = Durability::Cached);

    const QString& target() const { return m_target; }
    // Why the last step failed, in the user's words (files/SystemErrors.h).
    QString errorString() const { return m_error; }
    // The same as a value, with the system's errno: the file could not be made, or written.
    Error error() const
    {
        return Error::ofWrite(m_errno, m_target, m_fd >= 0 ? Error::Code::CannotWrite : Error::Code::CannotCreate);
    }

private:
    bool failed(const QString& why, int errnoValue);
    bool failedWithErrno();

    QString m_target;
    Access m_access;
    QByteArray m_temporary;   // the temporary file's path, once made
    int m_fd = -1;
    bool m_committed = false;
    QString m_error;
    int m_errno = 0;
    bool m_ok = true;
};
