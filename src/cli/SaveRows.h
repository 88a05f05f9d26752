#pragma once
#include <QIODevice>
#include <QList>
#include <QString>
#include <optional>

#include "run/Surface.h"

// The rows `save` reads from `input` (named `name` in reports): "caption<TAB>address", one
// a line, blank lines left out. Nothing, with `why` naming the line, when a row has no tab,
// no caption or one that would lead out of the folder, or an address that is not an http
// or https address: a bad row is a bad argument, found before anything is fetched.
std::optional<QList<ImageRow>> readSaveRows(QIODevice& input, const QString& name, QString* why);

// Why `--folder NAME` cannot be saved into, or nothing when it can.
std::optional<QString> refuseSaveFolder(const QString& folder);
