/*
 * Runs a child program to completion with a given environment, standard input and timeout, and
 * returns its exit code and decoded output.
 */
#include "ProgramRun.h"

#include <QProcess>

QProcessEnvironment englishEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // gettext consults LANGUAGE ahead of LC_ALL for translations, so it is removed rather than
    // overridden.
    environment.remove(QStringLiteral("LANGUAGE"));
    return environment;
}

ProgramRun runProgram(const QString& program, const QStringList& args, const ProgramOptions& options)
{
    QProcess process;
    process.setProcessEnvironment(options.environment);
    process.start(program, args);
    // A program that never starts reports -1, with QProcess's error text as its stderr.
    if (!process.waitForStarted()) return {-1, {}, process.errorString()};
    process.write(options.input);
    process.closeWriteChannel();
    // On timeout the child is killed; the kill makes exitStatus a crash, so the code becomes -1.
    if (!process.waitForFinished(options.timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}
