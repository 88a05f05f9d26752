#pragma once
#include <QByteArray>
#include <QString>

// Writes a file a run's step needs ("[源描述].txt", "Preview.html"), replacing it in one
// step. When it cannot, the step ends the run there: FileError with the error box's text,
// "无法创建文件“…”：…" or "无法写入文件“…”：…", and the word no_space or cannot_write.
void writeRunFile(const QString& path, const QByteArray& bytes);
