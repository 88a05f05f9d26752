#pragma once
#include <QString>
#include <QStringList>

// The window's own options, read from what Qt left of its command line (Qt takes its own,
// such as -platform NAME, when the application is made); what follows --webEngineArgs is
// the browser engine's. --help and --version are answered before, without a display.
struct WindowOptions {
    QString config;               // --config FILE: the settings file, as $KORVANE_CONFIG names it
    bool scratchInCache = false;  // --scratch-in-cache
    QString error;                // why the command line cannot be used; empty when it can
};

// `arguments` as QCoreApplication::arguments() gives them, the program first.
WindowOptions windowOptions(const QStringList& arguments);
