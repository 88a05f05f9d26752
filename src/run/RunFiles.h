#pragma once
#include <QByteArray>
#include <QString>

// Writes a file a run's step needs ("[源描述].txt", "Preview.html"), replacing it in one
// step. When it cannot, the step ends the run there: FileError with the error box's text,
// "无法创建文件“…”：…" or "无法写入文件“…”：…", and the word no_space or cannot_write.
void writeRunFile(const QString& path, const QByteArray& bytes);

// Makes `folder` (and its missing parents) and checks that a file can be made in it, before
// a run that saves into it asks for anything. When not, the run ends there: FileError
// "无法保存到“…”：<why>。没有保存任何图片。", the word no_space or cannot_write.
void requireSaveFolder(const QString& folder);
