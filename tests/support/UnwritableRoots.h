#pragma once
// Save roots that cannot be written, for tests that a run refuses them before it asks for
// anything.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The rows: "root", where %1 stands for a file in a scratch folder.
inline void addUnwritableRootRows()
{
    QTest::addColumn<QString>("root");
    QTest::newRow("a file in its place") << "%1";
    QTest::newRow("beneath a file") << "%1/pictures";
    QTest::newRow("a place nothing is written to") << "/proc/korvane-pictures";
}

// `root` with its %1 made a real file in `dir`.
inline QString unwritableRootIn(const QTemporaryDir& dir, QString root)
{
    const QString file = dir.filePath("taken");
    QFile taken(file);
    if (!taken.open(QIODevice::WriteOnly)) qFatal("cannot make %s", qPrintable(file));
    return root.replace("%1", file);
}
