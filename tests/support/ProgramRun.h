#pragma once
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The programs a test starts, run to their end.

struct ProgramRun {
    int exitCode = -1;   // -1: it did not start, crashed, or was killed when its time was up
    QString out;
    QString err;
};

// This process's environment under an English locale, so the texts the programs
// translate read the same on every machine.
QProcessEnvironment englishEnvironment();

struct ProgramOptions {
    QProcessEnvironment environment = englishEnvironment();
    QByteArray input;   // its standard input, closed after this
    int timeoutMs = 60000;
};

ProgramRun runProgram(const QString& program, const QStringList& args, const ProgramOptions& options = {});
