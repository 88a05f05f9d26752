#include "run/RunFiles.h"

#include <QDir>

#include <cstring>

#include "files/TextFile.h"
#include "run/ErrorWords.h"
#include "text/Errors.h"

void writeRunFile(const QString& path, const QByteArray& bytes)
{
    const Error failed = writeFileReplacing(path, bytes);
    if (!failed.isError()) return;
    const QString what = failed.code == Error::Code::CannotCreate ? QStringLiteral("无法创建文件") : QStringLiteral("无法写入文件");
    throw FileError(QStringLiteral("%1“%2”：%3").arg(what, QDir::toNativeSeparators(path),
                                                   QString::fromLocal8Bit(std::strerror(failed.number))),
                    wordOf(failed));
}
