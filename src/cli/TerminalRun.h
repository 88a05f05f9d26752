#pragma once
#include <QString>

#include "cli/ProgressLine.h"
#include "run/Job.h"

// How korvane-cli shows a run on the terminal: the progress line on standard error, a line
// per picture with --verbose, the messages the run shows on its way, and at its end the
// closing message, each failure and a summary.

struct JsonAnswer;

struct TerminalOptions {
    bool quiet = false;                // standard error carries failures and errors alone
    bool verbose = false;
    JsonAnswer* json = nullptr;        // learns how each run ended; null: nobody asks
    bool messagesToStderr = false;     // standard output carries a result: messages go to stderr
    bool summary = true;               // the "N saved, …" line after the failures
    bool closingMessage = true;        // the window's closing message (page and static say their own)
};

struct BatchOptions;
// The terminal options of collect and save: the messages on stderr when stdout carries JSON.
TerminalOptions terminalOptions(const BatchOptions& batch, JsonAnswer& json);

// The progress and messages of a run of kind `Observer` (a page adds what it must hear).
template <typename Observer> class TerminalReports : public Observer {
public:
    TerminalReports(ProgressLine& progress, const TerminalOptions& options) : m_progress(progress), m_options(options) {}

    // The window's gauge takes a stage's length with the stage's first picture; until then
    // its maximum is that of the stage before (or 100): no total is shown.
    void gaugeChanged(const GaugeState& gauge) override
    {
        m_progress.pictures(gauge.position(), gauge.position() > 0 ? gauge.maximum() : 0);
    }
    void bytesReceived(qint64 bytes) override { m_progress.received(bytes); }
    void pictureSettled(const QString& address, const QString& file, const QString& reason) override;
    void note(const QString& text) override;

protected:
    ProgressLine& m_progress;
    TerminalOptions m_options;
};

// Runs `job` to its end on this thread's event loop: the progress line is redrawn while
// it works, and SIGINT or SIGTERM stops it.
void runToEnd(Job& job, ProgressLine& progress);

// What the terminal shows of a run that is over, and the exit status: its warnings first
// (each once, on stderr); then a stopped run says so (130), a run an error ended names it
// (1), one that ran to its end shows its closing message with a line a kind of failure,
// each failure on its own line and the summary (3 when anything failed, else 0). The
// command's JSON answer learns how it ended.
int reportEnd(const QString& command, const RunOutcome& outcome, ProgressLine& progress, const TerminalOptions& options);

// Prints a run's message: on standard output, or standard error when that carries a
// result (not when quiet).
void printMessage(const QString& text, ProgressLine& progress, const TerminalOptions& options);

// Each failure of `outcome` on standard error, one a line.
void reportFailures(const RunOutcome& outcome, ProgressLine& progress);
