#pragma once
#include <QColor>
#include <QIcon>
#include <QString>

// The program's pictures, drawn at run time (no image plugins needed).
QIcon appIcon();
// The function tree's node picture: one for every node, another when selected.
QIcon treeNodeIcon();
// A rounded tile in `colour` carrying `mark`: the start buttons' pictures.
QIcon markIcon(const QString& mark, QColor colour);
