#pragma once
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "cli/CliTranslation.h"
#include "net/NetworkLimits.h"
#include "marketplaces/CollectorSettings.h"
#include "run/Outcome.h"
#include "text/Errors.h"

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
    QList<QCommandLineOption> options;  // its own; help and --config come with every command
    QList<ArgumentHelp> argumentHelp;
};

// The commands, in the order the program's help lists them.
const QList<CommandForm>& commandForms();
const CommandForm* commandForm(const QString& name);
// Every option a command takes, in the order its help lists them.
QList<QCommandLineOption> commandOptions(const CommandForm& form);
// The words an argument or option value named `valueName` takes ("MARKET": the
// marketplaces' keys); empty when it is free.
QStringList valueChoices(const QString& valueName);

QString programHelp();
QString commandHelp(const CommandForm& form);
// "korvane-cli 6.0.0.5"
QString versionText();

// Parses `args` (those after the command name) into `parser`. Returns the exit status
// when the command ends here — its help printed (0), or bad arguments reported (2) —
// and nothing when it should run. A --config file named must exist.
std::optional<int> parseArguments(const CommandForm& form, const QStringList& args,
                                  QCommandLineParser& parser);

// The settings the command runs with, read once: the --config file, else
// $KORVANE_CONFIG's or the user's korvane.ini. What could not be used is warned about on
// stderr.
CollectorSettings commandSettings(const QCommandLineParser& parser);

// Reports bad arguments of `command` (empty: of the program) with a one-line hint to
// its --help on stderr; returns 2.
int badArguments(const QString& command, const QString& why);

// Whether `text` is an http or https address with a host.
bool isWebAddress(const QString& text);
// Reports `text` as a bad argument of `command` (exit 2) unless it is a web address.
std::optional<int> refuseNonWebAddress(const QString& command, const QString& text);

// Opens `name` for reading; "-" (and, where `emptyIsStdin`, no name) is standard input.
bool openInput(QFile& file, const QString& name, bool emptyIsStdin = false);

// The command line's overrides of the settings' [network]: unset values leave the
// settings' own.
struct NetworkOverrides {
    int parallel = 0;                   // transfers at once; 0: the settings' value
    std::optional<int> retries;
    std::optional<int> stallSeconds;    // --timeout
    qint64 receiveRate = 0;             // bytes a second, each transfer; 0: no limit
    QByteArray userAgent;

    NetworkLimits appliedTo(NetworkLimits limits) const;
};
// Reads those of --parallel, --retries, --timeout, --limit-rate and --user-agent that the
// command has. A bad value is reported as bad arguments of `command`, and nothing returned.
std::optional<NetworkOverrides> networkOverrides(const QString& command, const QCommandLineParser& parser);

// "200k" → 204800: bytes, or with a k, m or g after it 1024, 1024² or 1024³ of them,
// as curl reads a rate; nothing unless it comes to at least one byte.
std::optional<qint64> byteRate(const QString& text);

// What collect and save share: where to save, the transfers' overrides, whether progress
// is silenced, each picture named, and whether the outcome goes to stdout as JSON.
struct BatchOptions {
    QString saveRoot;
    NetworkOverrides network;
    bool quiet = false;
    bool verbose = false;
    bool json = false;
};
// Reads --save-root (the default save root without it), the network overrides, --quiet,
// --verbose and --json. A bad value is reported as bad arguments of `command`, and nothing
// returned.
std::optional<BatchOptions> batchOptions(const QString& command, const QCommandLineParser& parser);

// An error korvane-cli raises itself: shown() in the user's language, for standard error;
// text() in Chinese, for --json, the same in every locale as the engine's reasons are.
class CommandError : public KorvaneError {
public:
    CommandError(const Cli::Text& text, const QString& word) : KorvaneError(text.chinese, word), m_shown(text.shown) {}
    QString shown() const { return m_shown; }

private:
    QString m_shown;
};

// Throws CommandError naming `folder` unless it is a folder pictures can be written into
// (created when missing): checked once, before a run asks for anything.
void requireWritableFolder(const QString& folder);

// `text` as a whole number of at least `minimum`, or nothing.
std::optional<int> wholeNumber(const QString& text, int minimum);

// Loads the cookies the command line names into the transfers' cookie store: the window
// browser's with --browser-cookies, a cookie file with --cookies FILE. A missing file, or
// one others may read, throws CommandError naming it, with the cookie file's word.
void useCookies(const QCommandLineParser& parser);

// The one JSON object a command prints on standard output with --json, on every exit but
// bad arguments: the command's own keys, filled in as it goes (from the start, what it
// says when nothing was done), "stopped", and, when an error ended it, "error":
// {"error": its stable word, "reason": its reason in Chinese}. The same in every locale.
struct JsonAnswer {
    bool wanted = false;
    QJsonObject keys;
    bool stopped = false;
    std::optional<RunError> error;

    // How a run ended: stopped, or by an error; a run that ran to its end changes nothing.
    void endedAs(const RunOutcome& outcome);
    QJsonObject object() const;
};

// Runs a command: a stop before its run, or any exception escaping it, ends the command
// (its text on stderr, exit status 130 or 1), so no command needs a catch of its own. Then
// the command's JSON answer is printed, when it was asked for.
int runGuarded(const QString& command, const std::function<int(JsonAnswer&)>& body);
