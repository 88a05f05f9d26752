/*
 * Describes korvane-cli's commands and turns their arguments into values. buildForms lists the
 * options, arguments and notes of each command, built once and used for both help and parsing. A
 * command calls parseArguments with its form, then batchOptions or networkOverrides, useCookies
 * and commandSettings. Bad input is reported through badArguments, which returns status 2. Errors
 * met while running are thrown as CommandError, and runGuarded turns them into status 1 and the
 * JSON error object.
 */
#include "cli/CommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <exception>

#include "KorvaneVersion.h"
#include "cli/EngineWords.h"
#include "cli/RowOutput.h"
#include "cli/StopSignals.h"
#include "files/FileHelpers.h"
#include "files/SaveRoot.h"
#include "marketplaces/MarketRules.h"
#include "net/CookieJar.h"
#include "net/NetworkSettings.h"
#include "net/Transfer.h"
#include "run/ErrorWords.h"

namespace {

// This name starts every usage line and error, the version text, and the program name given to the
// parser.
const QString kProgram = QStringLiteral("korvane-cli");

QCommandLineOption flag(const QStringList& names, const QString& text)
{
    return QCommandLineOption(names, text);
}

// With an empty defaultValue the option has no default, so parser.value() returns an empty text
// when the option is absent.
QCommandLineOption valued(const QStringList& names, const QString& valueName, const QString& text,
                          const QString& defaultValue = {})
{
    return QCommandLineOption(names, text, valueName, defaultValue);
}

QCommandLineOption helpOption()
{
    return flag({"h", "help"}, Cli::tr("show this help and exit"));
}

// Shared by collect and save; networkOverrides accepts only whole numbers of 1 or more.
QCommandLineOption parallelOption()
{
    return valued({"parallel"}, "N", Cli::tr("transfers at once, at least 1 (default: the settings' value)"));
}

QCommandLineOption quietOption()
{
    return flag({"q", "quiet"}, Cli::tr("print nothing on standard error but failures and errors"));
}

// commandOptions appends this to every command, and parseArguments checks that the named file
// exists.
QCommandLineOption configOption()
{
    return valued({"config"}, "FILE", Cli::tr("read the settings from FILE (as $KORVANE_CONFIG would)"));
}

// Read by useCookies, which loads the browser's cookie file before the file named by --cookies.
QCommandLineOption browserCookiesOption()
{
    return flag({"browser-cookies"}, Cli::tr("send the window browser's cookies (its logins) to the sites that set them"));
}

QCommandLineOption cookiesOption()
{
    return valued({"cookies"}, "FILE",
                  Cli::tr("send the cookies of FILE (Netscape format, readable by its owner alone) to their sites"));
}

QCommandLineOption verboseOption()
{
    return flag({"verbose"}, Cli::tr("name each picture on standard error: where it was saved, or why not"));
}

// The overrides of the settings' [network].
QList<QCommandLineOption> networkOptions()
{
    // networkOverrides checks each of these; --limit-rate is read by byteRate, so "500k" means
    // 512000 bytes a second.
    return {valued({"retries"}, "N", Cli::tr("try a failed transfer again up to N times (default: the settings' value)")),
            valued({"timeout"}, "SECONDS",
                   Cli::tr("give up on a transfer that receives less than min_rate a second for SECONDS (default: the settings' value)")),
            valued({"limit-rate"}, "RATE", Cli::tr("receive at most RATE bytes a second a transfer, on average (k, m, g: 1024s)")),
            valued({"user-agent"}, "TEXT", Cli::tr("send TEXT as the User-Agent of every request"))};
}

QCommandLineOption originalsOption()
{
    return flag({"originals"}, Cli::tr("list each thumbnail's original (the full picture) where it can be fetched"));
}

// Both JSON options are named "json" and differ only in their help text, so a command takes one of
// them.
QCommandLineOption jsonSummaryOption()
{
    return flag({"json"}, Cli::tr("print a JSON summary of the run on standard output"));
}

QCommandLineOption jsonObjectOption()
{
    return flag({"json"}, Cli::tr("print one JSON object"));
}

QStringList marketKeys()
{
    QStringList keys;
    // Keys come in the order of allMarketRules; this order is used in collect's help and in
    // valueChoices.
    for (const MarketRules& rules : allMarketRules()) keys << rules.key;
    return keys;
}

// Built on first use, after the language is known: every text is in the user's language.
QList<CommandForm> buildForms()
{
    const ArgumentHelp pageUrl{"URL", Cli::tr("the web page's address")};
    // Four commands, listed in help in this order. collect and save share --parallel and the
    // network options. page has none of the network options. An option given a default here ("0",
    // "50", "500", "200", "jpg") returns that default from parser.value() when it is not typed.
    return {
        {"collect", "MARKET URL...", Cli::tr("download the pictures of product pages, one folder per product"),
         QList<QCommandLineOption>{
             valued({"save-root"}, "DIR", Cli::tr("put the product folders in DIR (default: the Pictures folder)")),
             flag({"main"}, Cli::tr("tick the main-picture box (default)")),
             flag({"no-main"}, Cli::tr("untick the main-picture box")),
             flag({"desc"}, Cli::tr("tick the description box")),
             flag({"no-desc"}, Cli::tr("untick the description box (default)")),
             valued({"i", "input"}, "FILE",
                    Cli::tr("read product addresses from FILE, one a line; - reads standard input (repeatable)")),
             valued({"min-width"}, "W",
                    Cli::tr("keep the description pictures of a page whose markers are missing only if at least "
                            "W pixels wide (default: 0, any width)"), "0"),
             valued({"min-height"}, "H",
                    Cli::tr("and at least H pixels high (default: 0, any height)"), "0"),
             parallelOption()}
             + networkOptions()
             + QList<QCommandLineOption>{browserCookiesOption(), cookiesOption(), quietOption(), verboseOption(),
                                         jsonSummaryOption()},
         {{"MARKET", Cli::tr("one of: %1").arg(marketKeys().join(QLatin1Char(' ')))},
          {"URL", Cli::tr("a product page address; with -i, addresses from the command line come first")}},
         Cli::tr("A page on which the marketplace's markers find no picture is collected from what it states for\n"
                 "search engines (schema.org Product in JSON-LD, else og:image); a page built by script is opened\n"
                 "in the browser first (korvane-page, started only for such a page), as are the pages whose\n"
                 "description pictures --desc asks for. A page that names no picture either is a failure\n"
                 "(no_pictures): nothing is made for it, and the exit status is 3.\n")},
        {"save", "[FILE]", Cli::tr("save image-list rows into one folder"),
         QList<QCommandLineOption>{
             valued({"folder"}, "NAME", Cli::tr("the folder under the save root to save into (required)")),
             valued({"save-root"}, "DIR", Cli::tr("the save root (default: the Pictures folder)")), parallelOption()}
             + networkOptions() + QList<QCommandLineOption>{quietOption(), verboseOption(), jsonSummaryOption()},
         {{"FILE", Cli::tr("rows \"caption<TAB>address\", one a line (default or -: standard input)")}}},
        {"static", "URL", Cli::tr("list the pictures of a web page from its text"),
         QList<QCommandLineOption>{
             valued({"formats"}, "LIST", Cli::tr("picture extensions to list, of jpg,jpeg,gif,png (default: jpg)"), "jpg"),
             flag({"measure"}, Cli::tr("download the listed pictures to give each row its width and height")),
             valued({"site-root"}, "ROOT",
                    Cli::tr("make the rows' addresses from ROOT, the host and folder the page's paths are relative to "
                            "(default: the page's address without its scheme and /index.html)")),
             originalsOption()}
             + networkOptions()
             + QList<QCommandLineOption>{browserCookiesOption(), cookiesOption(), jsonObjectOption(), quietOption(),
                                         flag({"verbose"}, Cli::tr("say on standard error why a piece made no row"))},
         {pageUrl}},
        {"page", "URL", Cli::tr("list the pictures of a web page in the browser, after scrolling it"),
         {valued({"threshold"}, "KB", Cli::tr("list pictures larger than KB kilobytes (default: 50)"), "50"),
          valued({"min-width"}, "W", Cli::tr("and at least W pixels wide (default: 0, any width)"), "0"),
          valued({"min-height"}, "H", Cli::tr("and at least H pixels high (default: 0, any height)"), "0"),
          valued({"scroll"}, "PX", Cli::tr("scroll by PX pixels a step (default: 500)"), "500"),
          valued({"period"}, "MS", Cli::tr("wait at most MS milliseconds a step, less once its pictures have loaded (default: 200)"), "200"),
          originalsOption(),
          flag({"more-sources"},
               Cli::tr("also list CSS backgrounds, links to pictures, og:image and pictures loaded by scripts")),
          jsonObjectOption(), quietOption(),
          flag({"verbose"}, Cli::tr("also show the browser engine's own diagnostics on standard error"))},
         {pageUrl}},
    };
}

QString optionLabel(const QCommandLineOption& option)
{
    QStringList names;
    // One-letter names take a single dash and longer ones two, so {"i","input"} with FILE gives
    // "-i, --input FILE".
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
    // The widest label sets the column: for labels "a" and "abc", every label is padded to 5
    // characters, so all texts start in the same column.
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

// The report of a parse that failed, naming unknown options as they were typed
// ("--bogus", not the parser's "bogus").
QString parseError(const QCommandLineParser& parser, const QStringList& args)
{
    // The parser reports unknown names without dashes. The typed arguments are searched for
    // "--name" or "--name=", so a one-letter name typed long, such as "--z", is shown as typed
    // instead of as "-z".
    const QStringList unknown = parser.unknownOptionNames();
    // Without unknown names, the error is something else, such as a missing value, and parserError
    // rewrites it.
    if (unknown.isEmpty()) return Cli::parserError(parser.errorText());
    QStringList typed;
    for (const QString& name : unknown) {
        const QString longForm = QStringLiteral("--") + name;
        const bool typedLong = std::any_of(args.begin(), args.end(), [&](const QString& arg) {
            return arg == longForm || arg.startsWith(longForm + QLatin1Char('='));
        });
        // A name longer than one letter can only have been typed with two dashes.
        typed << (typedLong || name.size() > 1 ? longForm : QStringLiteral("-") + name);
    }
    return typed.size() == 1 ? Cli::tr("unknown option '%1'").arg(typed.first())
                             : Cli::tr("unknown options: %1").arg(typed.join(QStringLiteral(", ")));
}

} // namespace

const QList<CommandForm>& commandForms()
{
    // Built on the first call and kept for the whole run, so the help texts stay in the language
    // chosen at that moment.
    static const QList<CommandForm> forms = buildForms();
    return forms;
}

// Returns null for a name that no command has.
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
                  "or pages failed, 130 stopped by SIGINT or SIGTERM.\n");
}

QList<QCommandLineOption> commandOptions(const CommandForm& form)
{
    // Help comes first and --config last, around the command's own options, both in parsing and in
    // the help list.
    return QList<QCommandLineOption>{helpOption()} + form.options + QList<QCommandLineOption>{configOption()};
}

QStringList valueChoices(const QString& valueName)
{
    // MARKET is the only value name with a fixed set of choices; every other name gets an empty
    // list.
    if (valueName == QLatin1String("MARKET")) return marketKeys();
    return {};
}

QString commandHelp(const CommandForm& form)
{
    QList<std::pair<QString, QString>> options;
    for (const QCommandLineOption& option : commandOptions(form)) options.append({optionLabel(option), option.description()});
    QList<std::pair<QString, QString>> arguments;
    for (const ArgumentHelp& argument : form.argumentHelp) arguments.append({argument.name, argument.text});
    return Cli::tr("Usage: korvane-cli %1 [OPTIONS] %2").arg(form.name, form.arguments) + QLatin1Char('\n')
        + Cli::tr("%1.", "a command's summary as a sentence").arg(form.summary.left(1).toUpper() + form.summary.mid(1))
        + QLatin1Char('\n') + section(Cli::tr("Options:"), table(options))
        + section(Cli::tr("Arguments:"), table(arguments))
        + (form.notes.isEmpty() ? QString() : QLatin1Char('\n') + form.notes);
}

std::optional<int> parseArguments(const CommandForm& form, const QStringList& args, QCommandLineParser& parser)
{
    parser.addOptions(commandOptions(form));
    // QCommandLineParser takes the first entry as the program name, so "korvane-cli collect" goes
    // first and the user's arguments follow.
    if (!parser.parse(QStringList{kProgram + QLatin1Char(' ') + form.name} + args))
        return badArguments(form.name, parseError(parser, args));
    // Help is checked before --config, so --help together with a missing settings file still
    // prints the help and exits 0.
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << commandHelp(form);
        return ExitDone;
    }
    if (parser.isSet(QStringLiteral("config"))) {
        // Named on purpose, a file that is not there is a mistake, not "no settings".
        const QString file = parser.value(QStringLiteral("config"));
        if (!QFileInfo::exists(file)) return badArguments(form.name, Cli::tr("no settings file %1").arg(file));
        if (QFileInfo(file).isDir()) return badArguments(form.name, Cli::tr("%1 is a folder, not a settings file").arg(file));
    }
    // No value means the command should go on; any value is the exit status it must return at
    // once.
    return std::nullopt;
}

CollectorSettings commandSettings(const QCommandLineParser& parser)
{
    const QString named = parser.value(QStringLiteral("config"));
    // Without --config the default path is used; a --config file was already checked to exist in
    // parseArguments.
    SettingsFile file(named.isEmpty() ? SettingsFile::defaultPath() : named);
    CollectorSettings settings;
    settings.readFrom(file);
    QTextStream err(stderr);
    // Problems in the settings file are warnings only: each one is printed, and the command goes
    // on with what could be read.
    for (const SettingsWarning& warning : file.warnings()) err << settingsWarningText(warning) << '\n';
    return settings;
}

int badArguments(const QString& command, const QString& why)
{
    // With no command name the prefix is just "korvane-cli"; otherwise, for example, "korvane-cli
    // collect: why".
    const QString program = command.isEmpty() ? kProgram : kProgram + QLatin1Char(' ') + command;
    QTextStream(stderr) << program << ": " << why << '\n'
                        << Cli::tr("Try '%1 --help' for more information.").arg(program) << '\n';
    // Always ExitBadArguments, so callers can return this call directly.
    return ExitBadArguments;
}

std::optional<int> wholeNumber(const QString& text, int minimum)
{
    try {
        // Text that wholeNumberOf cannot convert, or a value below minimum, both give no value.
        const int value = wholeNumberOf(text);
        if (value >= minimum) return value;
    } catch (const ConvertError&) {
    }
    return std::nullopt;
}

bool isWebAddress(const QString& text)
{
    // The text is trimmed and parsed strictly; it needs an http or https scheme and a non-empty
    // host.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}

std::optional<int> refuseNonWebAddress(const QString& command, const QString& text)
{
    if (isWebAddress(text)) return std::nullopt;
    return badArguments(command, Cli::tr("not an http or https address: %1").arg(text));
}

bool openInput(QFile& file, const QString& name, bool emptyIsStdin)
{
    // "-", or an empty name when emptyIsStdin is set, reads standard input instead of a file.
    if (name == QLatin1String("-") || (emptyIsStdin && name.isEmpty())) return file.open(stdin, QIODevice::ReadOnly);
    file.setFileName(name);
    return file.open(QIODevice::ReadOnly);
}

NetworkLimits NetworkOverrides::appliedTo(NetworkLimits limits) const
{
    // --parallel goes through withParallel every time. Each other override replaces the setting
    // only when given: a retries value that is present (0 included), a rate above 0, a non-empty
    // user agent.
    limits = limits.withParallel(parallel);
    if (retries) limits.retries = *retries;
    if (stallSeconds) limits.stallSeconds = *stallSeconds;
    if (receiveRate > 0) limits.maxReceiveRate = receiveRate;
    if (!userAgent.isEmpty()) limits.userAgent = userAgent;
    return limits;
}

std::optional<qint64> byteRate(const QString& text)
{
    // A number with an optional fraction, then an optional k, m or g in either case; no sign and
    // no inner spaces.
    static const QRegularExpression rate(QStringLiteral("^(\\d+(?:\\.\\d+)?)([kKmMgG]?)$"));
    const QRegularExpressionMatch match = rate.match(text.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    const QString suffix = match.captured(2).toLower();
    // The exponent is the suffix's place in "kmg" plus one: k gives 1, m 2, g 3, and no suffix 0.
    const int power = suffix.isEmpty() ? 0 : int(QStringLiteral("kmg").indexOf(suffix)) + 1;
    // For example, "1.5k" is 1.5 × 1024 = 1536 and "2m" is 2 × 1048576 = 2097152. The cast below
    // drops any fraction of a byte.
    const double bytes = match.captured(1).toDouble() * double(1LL << (10 * power));
    // A rate under one byte, such as "0.5", or above 1e15 is refused.
    if (bytes < 1 || bytes > 1e15) return std::nullopt;
    return qint64(bytes);
}

std::optional<NetworkOverrides> networkOverrides(const QString& command, const QCommandLineParser& parser)
{
    // Only options the command has are looked at: asking the parser about others warns.
    const QStringList given = parser.optionNames();
    const auto valueOf = [&](const char* name) -> std::optional<QString> {
        if (!given.contains(QLatin1String(name))) return std::nullopt;
        return parser.value(QLatin1String(name));
    };
    // Prints the reason and gives nullopt, so the first bad option ends the check and later
    // options are not looked at.
    const auto bad = [&](const QString& why) {
        badArguments(command, why);
        return std::nullopt;
    };
    NetworkOverrides overrides;
    if (const auto text = valueOf("parallel")) {
        const std::optional<int> value = wholeNumber(*text, 1);
        if (!value) return bad(Cli::tr("--parallel takes a whole number of at least 1"));
        overrides.parallel = *value;
    }
    if (const auto text = valueOf("retries")) {
        overrides.retries = wholeNumber(*text, 0);
        // A retries value of 0 is allowed, while the timeout below must be at least 1.
        if (!overrides.retries) return bad(Cli::tr("--retries takes a whole number of at least 0"));
    }
    if (const auto text = valueOf("timeout")) {
        overrides.stallSeconds = wholeNumber(*text, 1);
        if (!overrides.stallSeconds) return bad(Cli::tr("--timeout takes whole seconds, at least 1"));
    }
    if (const auto text = valueOf("limit-rate")) {
        const std::optional<qint64> rate = byteRate(*text);
        if (!rate) return bad(Cli::tr("--limit-rate takes bytes a second, such as 500k or 2m"));
        overrides.receiveRate = *rate;
    }
    if (const auto text = valueOf("user-agent")) {
        // A blank text or a control character, such as a line break, is refused; the value is sent
        // trimmed.
        if (text->trimmed().isEmpty() || hasControlCharacter(*text))
            return bad(Cli::tr("--user-agent takes a text on one line"));
        overrides.userAgent = text->trimmed().toUtf8();
    }
    return overrides;
}

std::optional<BatchOptions> batchOptions(const QString& command, const QCommandLineParser& parser)
{
    BatchOptions options;
    const std::optional<NetworkOverrides> network = networkOverrides(command, parser);
    if (!network) return std::nullopt;
    options.network = *network;
    // --save-root given with an empty value is refused, so an empty saveRoot only comes from
    // defaultSaveRoot.
    if (parser.isSet(QStringLiteral("save-root")) && parser.value(QStringLiteral("save-root")).isEmpty()) {
        badArguments(command, Cli::tr("--save-root takes a folder"));
        return std::nullopt;
    }
    options.saveRoot = parser.isSet(QStringLiteral("save-root")) ? saveRootArgument(parser.value(QStringLiteral("save-root")))
                                                                 : defaultSaveRoot();
    options.quiet = parser.isSet(QStringLiteral("quiet"));
    options.verbose = parser.isSet(QStringLiteral("verbose"));
    options.json = parser.isSet(QStringLiteral("json"));
    return options;
}

void requireWritableFolder(const QString& folder)
{
    // An empty folder means the current directory.
    const QString path = folder.isEmpty() ? QDir::currentPath() : folder;
    const Error refused = makeWritableFolder(path);
    if (!refused.isError()) return;
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(path));
    // An error number of 0 gives the "cannot be created" message; any other number gives the
    // system's message for that number.
    const Cli::Text text = refused.number == 0
        ? Cli::trBoth("cannot save into %1: the folder cannot be created").arg(shown)
        : Cli::trBoth("cannot save into %1: %2").arg(shown, QString::fromLocal8Bit(std::strerror(refused.number)));
    // In JSON the engine's reason, whose words for the system's errors are the window's.
    throw CommandError({text.shown, reasonOf(refused)}, wordOf(refused));
}

void useCookies(const QCommandLineParser& parser)
{
    // Options are checked through optionNames, as in networkOverrides, so a command without cookie
    // options asks the parser nothing about them.
    const QStringList given = parser.optionNames();
    const auto load = [](const QString& file, CookieSource source) {
        try {
            CookieJar::load(file);
        } catch (const CookieFileError& error) {
            throw CommandError(cookieFileErrorText(error, source), error.word());
        }
    };
    if (given.contains(QLatin1String("browser-cookies"))) load(CookieJar::browserCookieFile(), CookieSource::BrowserCookies);
    if (given.contains(QLatin1String("cookies"))) load(parser.value(QStringLiteral("cookies")), CookieSource::CookiesOption);
}

void JsonAnswer::endedAs(const RunOutcome& outcome)
{
    // Once stopped, the answer stays stopped, and the first error recorded is kept over later
    // ones.
    stopped = stopped || outcome.stopped;
    if (outcome.error && !error) error = outcome.error;
}

QJsonObject JsonAnswer::object() const
{
    QJsonObject json = keys;
    // "stopped" is always present, while "error" appears only after an error, as {"error": word,
    // "reason": text}.
    json.insert(QStringLiteral("stopped"), stopped);
    if (error) json.insert(QStringLiteral("error"), QJsonObject{{"error", error->word}, {"reason", error->text}});
    return json;
}

int runGuarded(const QString& command, const std::function<int(JsonAnswer&)>& body)
{
    JsonAnswer answer;
    // Stays ExitError if body throws anything other than StoppedBeforeRun.
    int status = ExitError;
    std::optional<QString> shown;   // the text of the error that ended the command
    const auto endedBy = [&](const QString& text, const QString& chinese, const QString& word) {
        shown = text;
        // An error without a word is reported as "error". The JSON carries the Chinese text, while
        // standard error shows the user's own.
        answer.error = RunError{chinese, word.isEmpty() ? QStringLiteral("error") : word};
    };
    try {
        status = body(answer);
    } catch (const StoppedBeforeRun&) {
        QTextStream(stderr) << QStringLiteral("已停止采集") << '\n';
        answer.stopped = true;
        status = ExitStopped;
    } catch (const CommandError& error) {
        endedBy(error.shown(), error.text(), error.word());
    } catch (const KorvaneError& error) {
        endedBy(error.text(), error.text(), error.word());
    } catch (const std::exception& error) {
        endedBy(QString::fromLocal8Bit(error.what()), QString::fromLocal8Bit(error.what()), QStringLiteral("internal_error"));
    } catch (...) {
        const Cli::Text unexpected = Cli::trBoth("unexpected error");
        endedBy(unexpected.shown, unexpected.chinese, QStringLiteral("internal_error"));
    }
    if (shown) {
        QTextStream(stderr) << kProgram << QLatin1Char(' ') << command << ": " << *shown << '\n';
        status = ExitError;
    }
    // With bad arguments nothing is printed on standard output, even with --json; every other end,
    // stops included, prints the object.
    if (answer.wanted && status != ExitBadArguments) printJson(answer.object());
    return status;
}
