#pragma once
#include <QString>

#include "cli/CliTranslation.h"
#include "net/CookieJar.h"
#include "config/SettingsWarning.h"

// korvane-cli's own words, in the user's language, for what the engine reports to the
// window in Chinese: the settings file's warnings and a refused cookie file (that one in
// Chinese too, for --json).

QString settingsWarningText(const SettingsWarning& warning);

// Which option named the cookie file: the advice for a missing one differs.
enum class CookieSource { BrowserCookies, CookiesOption };
Cli::Text cookieFileErrorText(const CookieFileError& error, CookieSource source);
