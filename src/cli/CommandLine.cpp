#include "CommandLine.h"

#include <QTextStream>
#include <exception>

#include "CookieJar.h"
#include "Errors.h"
#include "KorvaneVersion.h"
#include "MarketRules.h"
#include "SaveRoot.h"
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

QCommandLineOption helpOption()
{
    return flag({"h", "help"}, Cli::tr("show this help and exit"));
}

QCommandLineOption parallelOption()
{
    return valued({"parallel"}, "N", Cli::tr("transfers at once, at least 1 (default: the settings' value)"));
}

QCommandLineOption quietOption()
{
    return flag({"q", "quiet"}, Cli::tr("print no progress"));
}

QCommandLineOption browserCookiesOption()
{
    return flag({"browser-cookies"}, Cli::tr("send the window browser's cookies (its logins) to the sites that set them"));
}

QCommandLineOption originalsOption()
{
    return flag({"originals"}, Cli::tr("list each thumbnail's original (the full picture) where it can be fetched"));
}

QCommandLineOption jsonSummaryOption()
{
    return flag({"json"}, Cli::tr("print a JSON summary of the run on standard output"));
}

QCommandLineOption jsonObjectOption()
{
    return flag({"json"}, Cli::tr("print one JSON object"));
}

QString marketKeys()
{
    QStringList keys;
    for (const MarketRules& rules : allMarketRules()) keys << rules.key;
    return keys.join(QLatin1Char(' '));
}

// Built on first use, after the language is known: every text is in the user's language.
QList<CommandForm> buildForms()
{
    const ArgumentHelp pageUrl{"URL", Cli::tr("the web page's address")};
    return {
        {"collect", "MARKET URL...", Cli::tr("download the pictures of product pages, one folder per product"),
         {valued({"save-root"}, "DIR", Cli::tr("put the product folders in DIR (default: the Pictures folder)")),
          flag({"main"}, Cli::tr("tick the main-picture box (default)")),
          flag({"no-main"}, Cli::tr("untick the main-picture box")),
          flag({"desc"}, Cli::tr("tick the description box")),
          flag({"no-desc"}, Cli::tr("untick the description box (default)")),
          valued({"i", "input"}, "FILE", Cli::tr("read product addresses from FILE, one a line (repeatable)")),
          parallelOption(), browserCookiesOption(), quietOption(), jsonSummaryOption()},
         {{"MARKET", Cli::tr("one of: %1").arg(marketKeys())},
          {"URL", Cli::tr("a product page address; with -i, addresses from the command line come first")}}},
        {"save", "[FILE]", Cli::tr("save image-list rows into one folder"),
         {valued({"folder"}, "NAME", Cli::tr("the folder under the save root to save into (required)")),
          valued({"save-root"}, "DIR", Cli::tr("the save root (default: the Pictures folder)")),
          parallelOption(), quietOption(), jsonSummaryOption()},
         {{"FILE", Cli::tr("rows \"caption<TAB>address\", one a line (default or -: standard input)")}}},
        {"static", "URL", Cli::tr("list the pictures of a web page from its text"),
         {valued({"formats"}, "LIST", Cli::tr("picture extensions to list, of jpg,jpeg,gif,png (default: jpg)"), "jpg"),
          flag({"measure"}, Cli::tr("download the listed pictures to give each row its width and height")),
          originalsOption(), browserCookiesOption(), jsonObjectOption(), quietOption()},
         {pageUrl}},
        {"page", "URL", Cli::tr("list the pictures of a web page in the browser, after scrolling it"),
         {valued({"threshold"}, "KB", Cli::tr("list pictures larger than KB kilobytes (default: 50)"), "50"),
          valued({"min-width"}, "W", Cli::tr("and at least W pixels wide (default: 0, any width)"), "0"),
          valued({"min-height"}, "H", Cli::tr("and at least H pixels high (default: 0, any height)"), "0"),
          valued({"scroll"}, "PX", Cli::tr("scroll by PX pixels a step (default: 500)"), "500"),
          valued({"period"}, "MS", Cli::tr("wait MS milliseconds between steps (default: 200)"), "200"),
          originalsOption(), jsonObjectOption(), quietOption()},
         {pageUrl}},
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

// A block of the help: an empty line, its heading, its lines.
QString section(const QString& heading, const QString& lines)
{
    return QLatin1Char('\n') + heading + QLatin1Char('\n') + lines;
}

} // namespace

const QList<CommandForm>& commandForms()
{
    static const QList<CommandForm> forms = buildForms();
    return forms;
}

const CommandForm* commandForm(const QString& name)
{
    for (const CommandForm& form : commandForms())
        if (form.name == name) return &form;
    return nullptr;
}

QString versionText()
{
    return kProgram + QLatin1Char(' ') + QStringLiteral(KORVANE_VERSION);
}

QString programHelp()
{
    QList<std::pair<QString, QString>> commands;
    for (const CommandForm& form : commandForms())
        commands.append({form.name + QLatin1Char(' ') + form.arguments, form.summary});
    const QCommandLineOption help = helpOption();
    return Cli::tr("Usage: korvane-cli COMMAND [OPTIONS] [ARGUMENTS]\n"
                   "Collects pictures from marketplace product pages and web pages without a window.\n")
        + section(Cli::tr("Commands:"), table(commands))
        + section(Cli::tr("Options:"), table({{optionLabel(help), help.description()},
                                              {"-v, --version", Cli::tr("show the version and exit")}}))
        + QLatin1Char('\n')
        + Cli::tr("Run 'korvane-cli COMMAND --help' for the options of a command.\n"
                  "Exit status: 0 done, 1 an error ended the run, 2 bad arguments, 3 some pictures\n"
                  "failed, 130 stopped by SIGINT or SIGTERM.\n");
}

QString commandHelp(const CommandForm& form)
{
    const QCommandLineOption help = helpOption();
    QList<std::pair<QString, QString>> options{{optionLabel(help), help.description()}};
    for (const QCommandLineOption& option : form.options) options.append({optionLabel(option), option.description()});
    QList<std::pair<QString, QString>> arguments;
    for (const ArgumentHelp& argument : form.argumentHelp) arguments.append({argument.name, argument.text});
    return Cli::tr("Usage: korvane-cli %1 [OPTIONS] %2").arg(form.name, form.arguments) + QLatin1Char('\n')
        + Cli::tr("%1.", "a command's summary as a sentence").arg(form.summary.left(1).toUpper() + form.summary.mid(1))
        + QLatin1Char('\n') + section(Cli::tr("Options:"), table(options))
        + section(Cli::tr("Arguments:"), table(arguments));
}

std::optional<int> parseArguments(const CommandForm& form, const QStringList& args, QCommandLineParser& parser)
{
    const QCommandLineOption help = helpOption();
    parser.addOption(help);
    parser.addOptions(form.options);
    if (!parser.parse(QStringList{kProgram + QLatin1Char(' ') + form.name} + args))
        return badArguments(form.name, Cli::parserError(parser.errorText()));
    if (parser.isSet(help)) {
        QTextStream(stdout) << commandHelp(form);
        return ExitDone;
    }
    return std::nullopt;
}

int badArguments(const QString& command, const QString& why)
{
    const QString program = command.isEmpty() ? kProgram : kProgram + QLatin1Char(' ') + command;
    QTextStream(stderr) << program << ": " << why << '\n'
                        << Cli::tr("Try '%1 --help' for more information.").arg(program) << '\n';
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

std::optional<BatchOptions> batchOptions(const QString& command, const QCommandLineParser& parser)
{
    BatchOptions options;
    if (parser.isSet(QStringLiteral("parallel"))) {
        const std::optional<int> value = wholeNumber(parser.value(QStringLiteral("parallel")), 1);
        if (!value) {
            badArguments(command, Cli::tr("--parallel takes a whole number of at least 1"));
            return std::nullopt;
        }
        options.parallel = *value;
    }
    options.saveRoot = parser.isSet(QStringLiteral("save-root")) ? saveRootArgument(parser.value(QStringLiteral("save-root")))
                                                                 : defaultSaveRoot();
    options.quiet = parser.isSet(QStringLiteral("quiet"));
    options.json = parser.isSet(QStringLiteral("json"));
    return options;
}

void useBrowserCookies(const QCommandLineParser& parser)
{
    if (parser.isSet(QStringLiteral("browser-cookies"))) CookieJar::load(CookieJar::browserCookieFile());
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
        text = Cli::tr("unexpected error");
    }
    QTextStream(stderr) << kProgram << QLatin1Char(' ') << command << ": " << text << '\n';
    return ExitError;
}
