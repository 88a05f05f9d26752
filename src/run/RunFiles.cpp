/*
 * Turns a failed file write or folder check into a FileError that ends the run. The error carries
 * a Chinese message naming the native path, adds the system's reason where an error number came
 * with it, and includes the script word from wordOf.
 */
#include "run/RunFiles.h"

#include <QDir>

#include "files/FileHelpers.h"
#include "files/SystemErrors.h"
#include "files/TextFile.h"
#include "run/ErrorWords.h"
#include "text/Errors.h"

void writeRunFile(const QString& path, const QByteArray& bytes)
{
    const Error failed = writeFileReplacing(path, bytes);
    if (!failed.isError()) return;
    const QString what = failed.code == Error::Code::CannotCreate ? QStringLiteral("无法创建文件") : QStringLiteral("无法写入文件");
    const QString why = systemReason(failed.number);
    const QString where = QStringLiteral("%1“%2”").arg(what, QDir::toNativeSeparators(path));
    throw FileError(why.isEmpty() ? where : where + QStringLiteral("：") + why, wordOf(failed));
}

void requireSaveFolder(const QString& folder)
{
    const Error refused = makeWritableFolder(folder);
    if (!refused.isError()) return;
    const QString where = QDir::toNativeSeparators(QDir::cleanPath(folder));
    // A refusal without a system number still gets a reason, so the message never ends with an
    // empty reason after the colon.
    const QString why = refused.number ? systemReason(refused.number) : QStringLiteral("无法创建文件夹");
    throw FileError(QStringLiteral("无法保存到“%1”：%2。没有保存任何图片。").arg(where, why), wordOf(refused));
}
