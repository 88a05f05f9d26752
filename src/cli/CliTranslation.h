#pragma once
#include <QString>

// The translation context of korvane-cli's and korvane-page's own texts: Chinese when the
// locale (LC_ALL, LC_MESSAGES, LANG) is a Chinese one, English otherwise. Unlike
// QCoreApplication::translate it needs no application object, because arguments are
// checked, and the page program is started, before there is one.
namespace Cli {

// `sourceText` (a literal, so lupdate finds it) in the user's language.
QString tr(const char* sourceText, const char* disambiguation = nullptr);

// A text of the program's as the user reads it and in Chinese, its arguments filled alike:
// standard error shows the one, --json carries the other, the same in every locale.
struct Text {
    QString shown;
    QString chinese;
    template <typename... Args> Text arg(const Args&... args) const { return {shown.arg(args...), chinese.arg(args...)}; }
};
// `sourceText` both ways; lupdate reads trBoth() as it reads tr().
Text trBoth(const char* sourceText, const char* disambiguation = nullptr);

// A QCommandLineParser error (always in Qt's English) as the same report in the user's
// language; a text it does not know comes back as it is.
QString parserError(const QString& errorText);

} // namespace Cli
