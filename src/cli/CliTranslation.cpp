/*
 * Chooses the text language of the command-line programs without an application object. The system
 * locale is checked once, and the Chinese catalogue is loaded once, only when a text needs it.
 * Lookups fall back to the English source text if there is no catalogue or no translation. Qt's
 * parser errors are matched against known English patterns and rewritten as the program's own
 * texts.
 */
#include "cli/CliTranslation.h"

#include <QLocale>
#include <QTranslator>
#include <memory>

namespace {

constexpr const char* kContext = "Cli";

// The Chinese catalogue, loaded once, on the first text that needs it.
const QTranslator* chineseCatalogue()
{
    // If the resource fails to load, this stays null, so every lookup keeps the English text.
    static const std::unique_ptr<QTranslator> loaded = []() -> std::unique_ptr<QTranslator> {
        auto catalogue = std::make_unique<QTranslator>();
        if (!catalogue->load(QStringLiteral(":/korvane/cli/korvane-cli_zh_CN.qm"))) return nullptr;
        return catalogue;
    }();
    return loaded.get();
}

// The user's catalogue; null when the texts stay English.
const QTranslator* translator()
{
    static const bool chinese = QLocale::system().language() == QLocale::Chinese;
    return chinese ? chineseCatalogue() : nullptr;
}

// QCommandLineParser's messages, each with "%1" where it names the argument, and ours.
struct ParserMessage {
    const char* qt;
    const char* ours;
};
constexpr ParserMessage kParserMessages[] = {
    {"Unknown option '%1'.", QT_TRANSLATE_NOOP("Cli", "unknown option '%1'")},
    {"Unknown options: %1.", QT_TRANSLATE_NOOP("Cli", "unknown options: %1")},
    {"Missing value after '%1'.", QT_TRANSLATE_NOOP("Cli", "missing value after '%1'")},
    {"Unexpected value after '%1'.", QT_TRANSLATE_NOOP("Cli", "unexpected value after '%1'")},
};

QString lookUp(const char* sourceText, const char* disambiguation = nullptr,
               const QTranslator* catalogue = translator())
{
    // An empty translation means the entry is missing, so the English source text is used instead.
    if (catalogue) {
        const QString text = catalogue->translate(kContext, sourceText, disambiguation);
        if (!text.isEmpty()) return text;
    }
    return QString::fromUtf8(sourceText);
}

} // namespace

namespace Cli {

QString tr(const char* sourceText, const char* disambiguation) { return lookUp(sourceText, disambiguation); }

Text trBoth(const char* sourceText, const char* disambiguation)
{
    // The second text always comes from the Chinese catalogue, whatever the locale, and falls back
    // to English only if the catalogue cannot load.
    return {lookUp(sourceText, disambiguation), lookUp(sourceText, disambiguation, chineseCatalogue())};
}

QString parserError(const QString& errorText)
{
    for (const ParserMessage& message : kParserMessages) {
        const QString pattern = QString::fromLatin1(message.qt);
        const qsizetype at = pattern.indexOf(QLatin1String("%1"));
        const QString before = pattern.left(at);
        const QString after = pattern.mid(at + 2);
        // For "Unknown option '%1'.", before is "Unknown option '" and after is "'.". The size
        // check stops them from overlapping, so "Unknown option 'bogus'." yields "bogus" for the
        // program's own text.
        if (errorText.size() >= pattern.size() - 2 && errorText.startsWith(before) && errorText.endsWith(after))
            return lookUp(message.ours).arg(errorText.mid(before.size(), errorText.size() - before.size() - after.size()));
    }
    return errorText;
}

} // namespace Cli
