#pragma once
// The tests as front ends of the engine's runs: a run driven to its end on a local event
// loop, and what it reported, recorded as a window would show it.
#include <QDateTime>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <optional>

#include "TransferHarness.h"
#include "run/Job.h"

// A run to its end.
inline const RunOutcome& runToEnd(Job& job)
{
    QEventLoop loop;
    QObject::connect(&job, &Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();   // `finished` always comes from the event loop
    return job.outcome();
}

// What a run reported, kept as the window would show it: the boxes (those on its way,
// then the closing one with its failure lines), the folders handed to the file manager, the
// image list, the gauge and counter, and each picture as it settled.
template <typename Observer> class Recording : public Observer {
public:
    void gaugeChanged(const GaugeState& state) override
    {
        gauge = state;
        onGauge();
    }
    void counterChanged(const QString& text) override { counter = text; }
    void rowsCleared() override { rows.clear(); }
    void rowAdded(const ImageRow& row) override { rows << row; }
    void pictureSettled(const QString& address, const QString& file, const QString& reason) override
    {
        settled << (file.isEmpty() ? address + QStringLiteral(" ✗ ") + reason : address + QStringLiteral(" → ") + file);
        settledMs << QDateTime::currentMSecsSinceEpoch();
        if (onSettled) onSettled();
    }
    void note(const QString& text) override { messages << text; }

    // Runs `job` to its end and shows its outcome: the closing box and the folder to open
    // when it ran to its end.
    const RunOutcome& finish(Job& job)
    {
        const RunOutcome& outcome = runToEnd(job);
        if (outcome.completed()) {
            if (!outcome.closingMessage.isEmpty()) messages << outcome.closingText(outcome.closingMessage);
            if (!outcome.folderToOpen.isEmpty()) openedFolders << outcome.folderToOpen;
        }
        return outcome;
    }

    QStringList messages;
    QStringList openedFolders;
    QList<ImageRow> rows;
    GaugeState gauge;
    QString counter = QStringLiteral("0");
    QStringList settled;
    QList<qint64> settledMs;   // when each settled, milliseconds since the epoch
    std::function<void()> onGauge = [] {};
    std::function<void()> onSettled;
};
