/*
 * Encodes lines for the program's text files and writes bytes in place through ReplacingFile,
 * without a sync.
 */
#include "files/TextFile.h"

#include "files/ReplacingFile.h"
#include "text/CodePage.h"
#include "text/TextRules.h"

QByteArray ansiText(const QStringList& lines, int codePage)
{
    return encodeAnsi(joinLines(lines), codePage);
}

Error writeFileReplacing(const QString& path, const QByteArray& bytes)
{
    ReplacingFile file(path);
    // The first step that fails stops the rest.
    if (file.open() && file.write(bytes) && file.commit()) return {};
    return file.error();
}
