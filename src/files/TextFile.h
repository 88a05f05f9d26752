#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "files/Error.h"

// The program's text files ("Preview.html", "[源描述].txt"): the lines in the ANSI code
// page, without byte-order mark, CR LF after every line, the last one included.
QByteArray ansiText(const QStringList& lines, int codePage);

// Replaces the file in one step: when anything fails the earlier file stays as it was, and
// the error says why (the file could not be made, or written).
Error writeFileReplacing(const QString& path, const QByteArray& bytes);
