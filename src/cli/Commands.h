#pragma once
#include <QCoreApplication>
#include <QStringList>
#include <memory>

// One function per korvane-cli command; each takes the arguments after the command
// name and returns the exit status (0 done, 1 the run ended with an error, 2 bad arguments).
int runCollect(const QStringList& args);
int runSave(const QStringList& args);
int runStatic(const QStringList& args);
int runPage(const QStringList& args);

// The application object of the `page` command: WebEngine needs a GUI application
// (offscreen when there is no display).
std::unique_ptr<QCoreApplication> createPageApplication(int& argc, char** argv);

// The usage text of the whole program.
QString cliUsage();

// Reports bad arguments of `command` with the usage text on stderr; returns the exit
// status for them, 2.
int badArguments(const QString& command, const QString& why);
