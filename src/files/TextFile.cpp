#include "files/TextFile.h"

#include <QDir>

#include "files/ReplacingFile.h"
#include "text/CodePage.h"
#include "text/Errors.h"
#include "text/TextRules.h"

QByteArray ansiText(const QStringList& lines, int codePage)
{
    return encodeAnsi(joinLines(lines), codePage);
}

void writeFileReplacing(const QString& path, const QByteArray& bytes)
{
    ReplacingFile file(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!file.open()) throw FileError(QStringLiteral("无法创建文件“%1”：%2").arg(shown, file.errorString()));
    if (!file.write(bytes) || !file.commit())
        throw FileError(QStringLiteral("无法写入文件“%1”：%2").arg(shown, file.errorString()));
}
