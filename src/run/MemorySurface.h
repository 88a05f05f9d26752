#pragma once
#include <QList>
#include <QString>

#include "run/Surface.h"

// The state a window would show, kept in memory: the image list, gauge and counter,
// save root, current path, settings and transfer limits. The front ends without a
// window (and the tests) build on it and add how they talk to the user.
class MemorySurface : public Surface {
public:
    GaugeState& gauge() override { return m_gauge; }
    QString counter() const override { return m_counter; }
    void setCounter(const QString& text) override { m_counter = text; }

    void clearRows() override { rows.clear(); }
    void addRow(const ImageRow& row) override { rows << row; }
    int rowCount() const override { return int(rows.size()); }
    ImageRow rowAt(int index) const override { return rows.at(index); }
    int selectedRow() const override { return selected; }

    QString saveRoot() const override { return root; }
    QString sizeThreshold() const override { return threshold; }
    QString currentPath() const override { return path; }
    const BuildSettings& settings() const override { return buildSettings; }
    NetworkLimits networkLimits() const override { return limits; }

    QList<ImageRow> rows;
    int selected = -1;
    QString root;
    QString threshold = QStringLiteral("50");
    QString path;
    BuildSettings buildSettings;   // the defaults unless set otherwise
    NetworkLimits limits;

protected:
    GaugeState m_gauge;
    QString m_counter = QStringLiteral("0");
};
