#pragma once
#include <QList>
#include <QString>
#include <functional>

#include "cli/CommandLine.h"
#include "cli/ProgressLine.h"
#include "run/MemorySurface.h"

// The terminal as the collector window: the image list, gauge and counter in memory,
// messages printed (the closing ones on standard output, or standard error when that
// carries a result), each failed picture on standard error with a summary line (none
// when quiet), the transfers bounded by the settings and the command line's overrides,
// and a stop request when SIGINT or SIGTERM arrives.
class TerminalSurface : public MemorySurface {
public:
    enum class Messages { ToStdout, ToStderr };
    // Transfers bounded as `settings` say until `limits` is changed.
    TerminalSurface(Messages messages, const BuildSettings& settings);
    // For collect and save: saving under the options' root with their network overrides,
    // quiet and verbose; closing messages on stderr when stdout carries the JSON outcome.
    TerminalSurface(const BatchOptions& options, const BuildSettings& settings);
    // Runs a collect or save that counts into the outcome it is handed; returns the exit
    // status. With --json the outcome goes to stdout, also when the run is stopped
    // ("stopped": true; RunStopped goes on to the caller).
    int runBatch(const std::function<void(RunOutcome&)>& run);

    void pumpMessages() override {}
    void keepResponsive() override { progress.refresh(); }
    bool stopRequested() const override;
    void bytesReceived(qint64 bytes) override { progress.received(bytes); }
    void showMessage(const QString& text) override;
    bool askOkCancel(const QString& text) override;
    void showClosingMessage(const QString& text, const RunOutcome& outcome) override;
    void openFolder(const QString&) override {}
    // Each failure of `outcome` on standard error, one a line.
    void reportFailures(const RunOutcome& outcome);

    void gaugeChanged() override { progress.pictures(m_gauge.position(), m_gauge.maximum()); }
    // With --verbose, each picture on a line of its own.
    void pictureHandled(const QString& address, const QString& file, const QString& reason) override;

    ProgressLine progress;

private:
    void print(const QString& text);

    Messages m_messages;
    bool m_json = false;
    bool m_verbose = false;
};
