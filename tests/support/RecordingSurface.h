#pragma once
#include <QList>
#include <QStringList>
#include <functional>

#include "run/MemorySurface.h"

// An in-memory Surface for the tests and benchmarks: the state a window would show,
// plus a log of what the engine asked of it.
class RecordingSurface : public MemorySurface {
public:
    void pumpMessages() override { ++pumps; if (onPump) onPump(); }
    void showMessage(const QString& text) override { messages << text; }
    bool askOkCancel(const QString& text) override { messages << text; return answerOk; }
    void openFolder(const QString& path) override { openedFolders << path; }

    QString pictureCacheFolder() const override { return cache; }
    bool stopRequested() const override { return stop; }

    // Recorded state and inputs.
    QStringList messages;
    QStringList openedFolders;
    int pumps = 0;
    bool answerOk = true;
    QString cache;
    bool stop = false;
    std::function<void()> onPump;
};
