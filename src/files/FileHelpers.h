#pragma once
#include <QString>

// The file's size as short text: "512B", "38K", "1.50M", "2.25G"; "-1B" when missing.
QString GetFileSizeStr(const QString& fName);

// Moves the file or folder to the trash, silently; the outcome is not reported.
void DeleteDir(const QString& fn);

// Whether a file error's text says its file system is full. Qt words a full disk this
// way in every locale (its file errors are not translated).
bool saysNoSpace(const QString& text);

// The nearest folder that exists at or above `path`, absolute; empty when none does (or
// `path` is empty).
QString nearestExistingFolder(const QString& path);
