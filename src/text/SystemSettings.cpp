/*
 * Describes the [system] section: one code_page key, and a check that replaces a code page that is
 * not available with the default.
 */
#include "text/SystemSettings.h"

#include "text/CodePage.h"

const SettingsTable<SystemSettings>& SystemSettings::table()
{
    static const SettingsTable<SystemSettings> table{
        QStringLiteral("system"),
        {settingKey(QStringLiteral("code_page"), &SystemSettings::codePage,
                    QStringLiteral("The ANSI code page: fetched page text is decoded in it, \"Preview.html\" and\n"
                                   "\"[源描述].txt\" are written in it, and the preview browsers assume it for pages without\n"
                                   "a declared charset. 936 = GBK (Simplified Chinese)."))},
        [](SectionReader& reader, SystemSettings& s) {
            if (isCodePageAvailable(s.codePage)) return;
            // The default comes from a fresh SystemSettings (936), so the fallback and the
            // struct's initializer stay the same value; the warning carries both the value read
            // and that fallback.
            const int fallback = SystemSettings().codePage;
            reader.warn(QStringLiteral("code_page"), QString::number(s.codePage),
                        SettingsWarning::Problem::NoSuchCodePage, QString::number(fallback));
            s.codePage = fallback;
        }};
    return table;
}
