#pragma once
#include <QString>

#include "files/Error.h"

// The file's size as short text: "512B", "38K", "1.50M", "2.25G"; "-1B" when missing.
QString fileSizeText(const QString& path);
// The same for a count of bytes the caller knows.
QString byteSizeText(qint64 bytes);

// Moves the file or folder to the trash, silently; the outcome is not reported.
void moveToTrash(const QString& path);

// Makes the folder and any missing parents; an error (with the errno of the step that
// failed) when it is not there afterwards.
Error makeFolder(const QString& path);

// Makes the folder as makeFolder() does, then makes and removes a file in it: an error
// (with the errno of the step that failed) when nothing can be saved there.
Error makeWritableFolder(const QString& path);

// The nearest folder that exists at or above `path`, absolute; empty when none does (or
// `path` is empty).
QString nearestExistingFolder(const QString& path);
