#pragma once
#include <QList>
#include <QStringList>
#include <functional>

#include "Surface.h"

// An in-memory Surface for the tests and benchmarks: the state a window would show,
// plus a log of what the engine asked of it.
class RecordingSurface : public Surface {
public:
    void pumpMessages() override { ++pumps; if (onPump) onPump(); }
    void showMessage(const QString& text) override { messages << text; }
    bool askOkCancel(const QString& text) override { messages << text; return answerOk; }
    void openFolder(const QString& path) override { openedFolders << path; }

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
    QString pictureCacheFolder() const override { return cache; }
    bool stopRequested() const override { return stop; }
    const BuildSettings& settings() const override { return buildSettings; }
    NetworkLimits networkLimits() const override { return limits; }

    // Recorded state and inputs.
    QStringList messages;
    QStringList openedFolders;
    QList<ImageRow> rows;
    int selected = -1;
    int pumps = 0;
    bool answerOk = true;
    QString root;
    QString threshold = QStringLiteral("50");
    QString path;
    QString cache;
    bool stop = false;
    BuildSettings buildSettings;   // the defaults unless a test sets others
    NetworkLimits limits;
    std::function<void()> onPump;

protected:
    GaugeState m_gauge;
    QString m_counter = QStringLiteral("0");
};
