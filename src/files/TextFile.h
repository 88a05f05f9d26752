#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// The program's text files ("Preview.html", "[源描述].txt"): the lines in the ANSI code
// page, without byte-order mark, CR LF after every line, the last one included.
QByteArray ansiText(const QStringList& lines, int codePage);

// Replaces the file in one step: when anything fails the earlier file stays as it was.
// Throws FileError ("无法创建文件“…”：…" / "无法写入文件“…”：…").
void writeFileReplacing(const QString& path, const QByteArray& bytes);
