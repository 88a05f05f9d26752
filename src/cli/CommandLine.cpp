#include "CommandLine.h"

#include <QTextStream>
#include <exception>

#include "Errors.h"
#include "KorvaneVersion.h"
#include "MarketRules.h"
#include "StopSignals.h"
#include "Transfer.h"

namespace {

const QString kProgram = QStringLiteral("korvane-cli");

QCommandLineOption flag(const QStringList& names, const QString& text)
{
    return QCommandLineOption(names, text);
}

QCommandLineOption valued(const QStringList& names, const QString& valueName, const QString& text,
                          const QString& defaultValue = {})
{
    return QCommandLineOption(names, text, valueName, defaultValue);
}

const QCommandLineOption kHelp = flag({"h", "help"}, "show this help and exit");

QCommandLineOption parallelOption()
{
    return valued({"parallel"}, "N", "transfers at once, at least 1 (default: the settings' value)");
}

QCommandLineOption quietOption()
{
    return flag({"q", "quiet"}, "print no progress");
}

QCommandLineOption jsonSummaryOption()
{
    return flag({"json"}, "print a JSON summary of the run on standard output");
}

QString marketKeys()
{
    QStringList keys;
    for (const MarketRules& rules : allMarketRules()) keys << rules.key;
    return keys.join(QLatin1Char(' '));
}

QList<CommandSpec> buildSpecs()
{
    return {
        {"collect", "MARKET URL...", "download the pictures of product pages, one folder per product",
         {valued({"save-root"}, "DIR", "put the product folders in DIR (default: the Pictures folder)"),
          flag({"main"}, "tick the main-picture box (default)"),
          flag({"no-main"}, "untick the main-picture box"),
          flag({"desc"}, "tick the description box"),
          flag({"no-desc"}, "untick the description box (default)"),
          valued({"i", "input"}, "FILE", "read product addresses from FILE, one a line (repeatable)"),
          parallelOption(), quietOption(), jsonSummaryOption()},
         {{"MARKET", "one of: " + marketKeys()},
          {"URL", "a product page address; with -i, addresses from the command line come first"}}},
        {"save", "[FILE]", "save image-list rows into one folder",
         {valued({"folder"}, "NAME", "the folder under the save root to save into (required)"),
          valued({"save-root"}, "DIR", "the save root (default: the Pictures folder)"),
          parallelOption(), quietOption(), jsonSummaryOption()},
         {{"FILE", "rows \"caption<TAB>address\", one a line (default or -: standard input)"}}},
        {"static", "URL", "list the pictures of a web page from its text",
         {valued({"formats"}, "LIST", "picture extensions to list, of jpg,jpeg,gif,png (default: jpg)", "jpg"),
          flag({"measure"}, "download the listed pictures to give each row its width and height"),
          flag({"json"}, "print one JSON object"), quietOption()},
         {{"URL", "the web page's address"}}},
        {"page", "URL", "list the pictures of a web page in the browser, after scrolling it",
         {valued({"threshold"}, "KB", "list pictures larger than KB kilobytes (default: 50)", "50"),
          valued({"min-width"}, "W", "and at least W pixels wide (default: 0, any width)", "0"),
          valued({"min-height"}, "H", "and at least H pixels high (default: 0, any height)", "0"),
          valued({"scroll"}, "PX", "scroll by PX pixels a step (default: 500)", "500"),
          valued({"period"}, "MS", "wait MS milliseconds between steps (default: 200)", "200"),
          flag({"json"}, "print one JSON object"), quietOption()},
         {{"URL", "the web page's address"}}},
    };
}

QString optionLabel(const QCommandLineOption& option)
{
    QStringList names;
    for (const QString& name : option.names())
        names << (name.size() == 1 ? "-" : "--") + name;
    QString label = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty()) label += QLatin1Char(' ') + option.valueName();
    return label;
}

// Two-column lines "  label  text", the texts aligned.
QString table(const QList<std::pair<QString, QString>>& rows)
{
    qsizetype width = 0;
    for (const auto& row : rows) width = std::max(width, row.first.size());
    QString text;
    for (const auto& row : rows)
        text += QStringLiteral("  ") + row.first.leftJustified(width + 2) + row.second + QLatin1Char('\n');
    return text;
}

} // namespace

const QList<CommandSpec>& commandSpecs()
{
    static const QList<CommandSpec> specs = buildSpecs();
    return specs;
}

const CommandSpec* commandSpec(const QString& name)
{
    for (const CommandSpec& spec : commandSpecs())
        if (spec.name == name) return &spec;
    return nullptr;
}

QString versionText()
{
    return kProgram + QLatin1Char(' ') + QStringLiteral(KORVANE_VERSION);
}

QString programHelp()
{
    QList<std::pair<QString, QString>> commands;
    for (const CommandSpec& spec : commandSpecs())
        commands.append({spec.name + QLatin1Char(' ') + spec.arguments, spec.summary});
    return QStringLiteral("Usage: korvane-cli COMMAND [OPTIONS] [ARGUMENTS]\n"
                          "Collects pictures from marketplace product pages and web pages without a window.\n"
                          "\nCommands:\n")
        + table(commands)
        + QStringLiteral("\nOptions:\n")
        + table({{"-h, --help", "show this help and exit"}, {"-v, --version", "show the version and exit"}})
        + QStringLiteral("\nRun 'korvane-cli COMMAND --help' for the options of a command.\n"
                         "Exit status: 0 done, 1 an error ended the run, 2 bad arguments, 3 some pictures\n"
                         "failed, 130 stopped by SIGINT or SIGTERM.\n");
}

QString commandHelp(const CommandSpec& spec)
{
    QList<std::pair<QString, QString>> options{{optionLabel(kHelp), kHelp.description()}};
    for (const QCommandLineOption& option : spec.options) options.append({optionLabel(option), option.description()});
    QList<std::pair<QString, QString>> arguments;
    for (const ArgumentHelp& argument : spec.argumentHelp) arguments.append({argument.name, argument.text});
    return QStringLiteral("Usage: korvane-cli %1 [OPTIONS] %2\n").arg(spec.name, spec.arguments)
        + spec.summary.left(1).toUpper() + spec.summary.mid(1) + QStringLiteral(".\n")
        + QStringLiteral("\nOptions:\n") + table(options)
        + QStringLiteral("\nArguments:\n") + table(arguments);
}

std::optional<int> parseArguments(const CommandSpec& spec, const QStringList& args, QCommandLineParser& parser)
{
    parser.addOption(kHelp);
    parser.addOptions(spec.options);
    if (!parser.parse(QStringList{kProgram + QLatin1Char(' ') + spec.name} + args))
        return badArguments(spec.name, parser.errorText());
    if (parser.isSet(kHelp)) {
        QTextStream(stdout) << commandHelp(spec);
        return ExitDone;
    }
    return std::nullopt;
}

int badArguments(const QString& command, const QString& why)
{
    const QString program = command.isEmpty() ? kProgram : kProgram + QLatin1Char(' ') + command;
    QTextStream(stderr) << program << ": " << why << '\n'
                        << "Try '" << program << " --help' for more information.\n";
    return ExitBadArguments;
}

std::optional<int> wholeNumber(const QString& text, int minimum)
{
    try {
        const int value = StrToInt(text);
        if (value >= minimum) return value;
    } catch (const ConvertError&) {
    }
    return std::nullopt;
}

std::optional<int> parallelValue(const QString& command, const QCommandLineParser& parser)
{
    if (!parser.isSet(QStringLiteral("parallel"))) return 0;
    const std::optional<int> value = wholeNumber(parser.value(QStringLiteral("parallel")), 1);
    if (!value) badArguments(command, QStringLiteral("--parallel takes a whole number of at least 1"));
    return value;
}

int runGuarded(const QString& command, const std::function<int()>& body)
{
    installStopSignals();
    QString text;
    try {
        return body();
    } catch (const RunStopped& stopped) {
        QTextStream(stderr) << stopped.text() << '\n';
        return ExitStopped;
    } catch (const KorvaneError& error) {
        text = error.text();
    } catch (const std::exception& error) {
        text = QString::fromLocal8Bit(error.what());
    } catch (...) {
        text = QStringLiteral("unexpected error");
    }
    QTextStream(stderr) << kProgram << QLatin1Char(' ') << command << ": " << text << '\n';
    return ExitError;
}
