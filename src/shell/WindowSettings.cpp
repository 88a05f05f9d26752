/*
 * Builds the settings the window starts with. The [addresses] table ties that section's four keys
 * to AddressSettings. load reads every section from one SettingsFile and then takes that file's
 * warnings. sampleFile joins every section's sample into one text.
 */
#include "shell/WindowSettings.h"

#include <QTextStream>

const SettingsTable<AddressSettings>& AddressSettings::table()
{
    using S = AddressSettings;
    // Built on the first call and reused after it. Each key ties a name in the section to a member
    // and a help text; announcement also has an example.
    static const SettingsTable<S> table{
        QStringLiteral("addresses"),
        {
            settingKey(QStringLiteral("announcement"), &S::announcement,
                       QStringLiteral("Page shown in the announcement browser (\"首页公告\") at start-up. Empty: the local\n"
                                      "announcement page shipped inside the program, so the window is useful offline."))
                .withExample(QStringLiteral("http://down.korvane.com/zurn")),
            settingKey(QStringLiteral("home"), &S::home, QStringLiteral("Opened by the menu item \"官方首页\" (home page).")),
            settingKey(QStringLiteral("download"), &S::download,
                       QStringLiteral("Opened by the menu item \"软件更新\" and by the start-up update check (download site root).")),
            settingKey(QStringLiteral("shop"), &S::shop,
                       QStringLiteral("Opened by the menu item \"淘宝网店\" (the shop's search page on Taobao).")),
        },
        {}};
    return table;
}

WindowSettings WindowSettings::load(const QString& path)
{
    SettingsFile file(path);
    WindowSettings s;
    s.addresses = AddressSettings::table().read(file);
    // The sections inherited from CollectorSettings are read by its own readFrom, between the
    // addresses and the mail.
    s.readFrom(file);
    s.mail = MailSettings::table().read(file);
    s.update = UpdateDatabase::table().read(file);
    s.update.caFile = s.network.caFile;   // its certificate is checked as the transfers' are
    // Copied only after every section has been read from the file.
    s.warnings = file.warnings();
    return s;
}

WindowSettings WindowSettings::loadForStart(const QString& path)
{
    WindowSettings settings = load(path);
    QTextStream err(stderr);
    // Warnings are only printed. The settings come back as load read them, so the start goes on
    // with what could be used.
    for (const SettingsWarning& warning : std::as_const(settings.warnings)) err << warning.text() << '\n';
    return settings;
}

QString WindowSettings::sampleFile()
{
    // The sections appear in the sample in the order listed here.
    return sampleSettingsFile({AddressSettings::table().sample(), SystemSettings::table().sample(),
                               NetworkSettings::table().sample(), MarketSettings::table().sample(),
                               MailSettings::table().sample(), UpdateDatabase::table().sample()});
}
