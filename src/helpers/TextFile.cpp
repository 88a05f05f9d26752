/*
 * Joins lines and encodes them in the ANSI code page; writeFileReplacing turns any open or write
 * failure into a FileError.
 */
#include "TextFile.h"

#include <QDir>
#include <QSaveFile>

#include "CodePage.h"
#include "Errors.h"
#include "TextRules.h"

QByteArray ansiText(const QStringList& lines)
{
    return encodeAnsi(joinLines(lines));
}

void writeFileReplacing(const QString& path, const QByteArray& bytes)
{
    // QSaveFile replaces the file only at commit, so a failed write leaves the old file as it was.
    QSaveFile file(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(shown, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, file.errorString()));
}
