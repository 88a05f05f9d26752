#pragma once
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "CliTranslation.h"

// How korvane-cli's commands declare, parse and explain their arguments, and the one
// place where a command's errors become its exit status. Shared by korvane-cli and
// korvane-page, which runs `korvane-cli page`.

enum ExitStatus { ExitDone = 0, ExitError = 1, ExitBadArguments = 2, ExitSomeFailed = 3, ExitStopped = 130 };

struct ArgumentHelp {
    QString name;   // "MARKET"
    QString text;   // one line
};

struct CommandForm {
    QString name;                       // "collect"
    QString arguments;                  // "MARKET URL...", as the usage line shows them
    QString summary;                    // its line in the program's help
    QList<QCommandLineOption> options;  // besides -h/--help; one help line each
    QList<ArgumentHelp> argumentHelp;
};

// The commands, in the order the program's help lists them.
const QList<CommandForm>& commandForms();
const CommandForm* commandForm(const QString& name);

QString programHelp();
QString commandHelp(const CommandForm& form);
// "korvane-cli 6.0.0.5"
QString versionText();

// Parses `args` (those after the command name) into `parser`. Returns the exit status
// when the command ends here — its help printed (0), or bad arguments reported (2) —
// and nothing when it should run.
std::optional<int> parseArguments(const CommandForm& form, const QStringList& args,
                                  QCommandLineParser& parser);

// Reports bad arguments of `command` (empty: of the program) with a one-line hint to
// its --help on stderr; returns 2.
int badArguments(const QString& command, const QString& why);

// What collect and save share: where to save, how many transfers at once, whether
// progress is silenced and whether the outcome goes to stdout as JSON.
struct BatchOptions {
    QString saveRoot;
    int parallel = 0;   // transfers at once; 0: the settings' value
    bool quiet = false;
    bool json = false;
};
// Reads --save-root (the default save root without it), --parallel (a whole number of at
// least 1), --quiet and --json. A bad --parallel is reported as bad arguments of
// `command`, and nothing returned.
std::optional<BatchOptions> batchOptions(const QString& command, const QCommandLineParser& parser);

// `text` as a whole number of at least `minimum`, or nothing.
std::optional<int> wholeNumber(const QString& text, int minimum);

// With --browser-cookies, loads the window's cookie file into the transfers' cookie store;
// a missing file, or one others may read, throws FileError naming it.
void useBrowserCookies(const QCommandLineParser& parser);

// Runs a command: any exception escaping it ends the command with its text on stderr
// and exit status 1, so no command needs a catch of its own.
int runGuarded(const QString& command, const std::function<int()>& body);
