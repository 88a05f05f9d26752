/*
 * Turns the engine's settings warnings and refused cookie files into command-line messages through
 * Cli::tr and Cli::trBoth. settingsWarningText gives whole-file messages for two problems. For
 * every other problem it builds one line from the group, key and value, the phrase from
 * valueProblem, and either the warning's fallback or noneFallback. cookieFileErrorText maps each
 * cookie-file problem to a Cli::Text, and for a missing file its advice depends on which option
 * named the file.
 */
#include "cli/EngineWords.h"

#include "cli/CliTranslation.h"

namespace {

using Problem = SettingsWarning::Problem;

// What a value is not, and the default of those whose default is none.
QString valueProblem(Problem problem)
{
    // Problems without a case, such as FileUnusable and FileUnreadable, give an empty phrase;
    // settingsWarningText returns early for those two.
    switch (problem) {
    case Problem::NotWholeNumber: return Cli::tr("is not a whole number");
    case Problem::NotTrueOrFalse: return Cli::tr("is not true or false");
    case Problem::NotTlsMode: return Cli::tr("is not required, try or none");
    case Problem::NoSuchCodePage: return Cli::tr("is not a code page this system converts");
    case Problem::ControlCharacter: return Cli::tr("holds control characters");
    case Problem::CaFileMissing: return Cli::tr("does not exist");
    case Problem::CaFileNotAFile: return Cli::tr("is not a readable regular file");
    case Problem::CaFileUnreadable: return Cli::tr("cannot be read");
    case Problem::CaFileNotPem: return Cli::tr("is not a PEM certificate file");
    default: return {};
    }
}

// Used only when the warning carries no fallback of its own. ControlCharacter gets the per-request
// wording, and every other problem gets the system-certificates wording.
QString noneFallback(Problem problem)
{
    if (problem == Problem::ControlCharacter) return Cli::tr("none, each request's own");
    return Cli::tr("none, only the system's certificates are trusted");
}

} // namespace

QString settingsWarningText(const SettingsWarning& warning)
{
    if (warning.problem == Problem::FileUnusable)
        return Cli::tr("settings file %1 is not a readable regular file; using the defaults").arg(warning.file);
    if (warning.problem == Problem::FileUnreadable)
        return Cli::tr("settings file %1 cannot be read or is malformed; using the defaults").arg(warning.file);
    // With group G, key K, value "x", NotWholeNumber, fallback "3" and file F, this reads:
    // settings [G] K: the value 'x' is not a whole number; using the default (3) (settings file
    // F).
    return Cli::tr("settings [%1] %2: the value '%3' %4; using the default (%5) (settings file %6)")
        .arg(warning.group, warning.key, warning.value, valueProblem(warning.problem),
             warning.fallback.isEmpty() ? noneFallback(warning.problem) : warning.fallback, warning.file);
}

Cli::Text cookieFileErrorText(const CookieFileError& error, CookieSource source)
{
    using P = CookieFileError::Problem;
    switch (error.problem()) {
    case P::Missing:
        // A missing file named by --browser-cookies advises using the window's browser first. One
        // named by --cookies advises checking the name and the format.
        if (source == CookieSource::BrowserCookies)
            return Cli::trBoth("no cookie file %1: open a page or sign in in the Korvane window's browser first")
                .arg(error.path());
        return Cli::trBoth("cookie file %1 not found: check its name (a file in Netscape format, as curl or a browser "
                           "extension exports it)").arg(error.path());
    case P::Unreadable: return Cli::trBoth("cannot read cookie file %1: %2").arg(error.path(), error.detail());
    case P::NotAFile: return Cli::trBoth("cookie file %1 is not a regular file").arg(error.path());
    case P::NotPrivate:
        return Cli::trBoth("cookie file %1 is not private (mode %2): other users may read or change it; refused, "
                           "make it private with chmod 600").arg(error.path(), error.detail());
    case P::TooLarge: return Cli::trBoth("cookie file %1 is too large").arg(error.path());
    // The line number fills %2 through a second arg call after the path has filled %1.
    case P::NotACookie: return Cli::trBoth("cookie file %1, line %2: not a cookie").arg(error.path()).arg(error.line());
    }
    // Reached only for a problem value outside the cases above; the error's own text then serves
    // as both the shown and the Chinese text.
    return {error.text(), error.text()};
}
