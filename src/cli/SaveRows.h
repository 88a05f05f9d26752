#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "run/Job.h"

// The rows of `save`'s input `text` (named `name` in reports): "caption<TAB>address", one
// a line, blank lines left out. Nothing, with `why` naming the line, when a row has no tab,
// no caption or one that would lead out of the folder, or an address that is not an http
// or https address: a bad row is a bad argument, found before anything is fetched.
std::optional<QList<ImageRow>> readSaveRows(const QByteArray& text, const QString& name, QString* why);

// Why `--folder NAME` cannot be saved into, or nothing when it can.
std::optional<QString> refuseSaveFolder(const QString& folder);
