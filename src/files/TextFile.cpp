#include "files/TextFile.h"

#include <QDir>
#include <QSaveFile>

#include "text/CodePage.h"
#include "text/Errors.h"
#include "text/TextRules.h"

QByteArray ansiText(const QStringList& lines, int codePage)
{
    return encodeAnsi(joinLines(lines), codePage);
}

void writeFileReplacing(const QString& path, const QByteArray& bytes)
{
    // Unbuffered: a buffered write that fails only shows in the flush inside commit(),
    // which commit() does not report, and the old file would be replaced by a short one.
    QSaveFile file(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileError(QStringLiteral("无法创建文件“%1”：%2").arg(shown, file.errorString()));
    // A short write is tried again, so a full disk reports its own reason.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            throw FileError(QStringLiteral("无法写入文件“%1”：%2").arg(shown, file.errorString()));
        done += qsizetype(n);
    }
    if (!file.commit())
        throw FileError(QStringLiteral("无法写入文件“%1”：%2").arg(shown, file.errorString()));
}
