#pragma once
#include <QList>
#include <QString>

#include "config/SettingsFile.h"
#include "marketplaces/CollectorSettings.h"
#include "settings/MailSettings.h"
#include "update/UpdateQuery.h"

// [addresses] of the settings file: the program's own pages.
struct AddressSettings {
    QString announcement;   // none: the local announcement page shipped with the program
    QString home = QStringLiteral("http://www.korvane.com/");
    QString download = QStringLiteral("http://down.korvane.com/");
    QString shop = QStringLiteral("https://korvane.taobao.com/search.htm");

    static const SettingsTable<AddressSettings>& table();
};

// Every section of the settings file the window reads, and what could not be used of it.
struct WindowSettings : CollectorSettings {
    AddressSettings addresses;
    MailSettings mail;
    UpdateDatabase update;
    QList<SettingsWarning> warnings;

    static WindowSettings load(const QString& path);   // never blocks, never throws
    // What the window starts with: load(), each warning written on stderr.
    static WindowSettings loadForStart(const QString& path);
    // The sample settings file, every section at its defaults, as korvane.sample.ini holds it.
    static QString sampleFile();
};
