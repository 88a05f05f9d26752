/*
 * Reads the program's INI settings into a BuildSettings value, group by group, and keeps one copy
 * for the whole process. Helpers turn each key into text, a number or a flag, and the field keeps
 * its default when the key is missing or does not parse. current loads from filePath once, on its
 * first call, unless setCurrent has already stored a value. setCurrent also passes the code page
 * on to setAnsiCodePage.
 */
#include "BuildSettings.h"

#include "CodePage.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <mutex>
#include <optional>

namespace {

// A value with a comma comes back from the INI reader as a list: join it again.
QString text(const QSettings& ini, const char* key, const QString& fallback)
{
    const QVariant value = ini.value(QLatin1String(key));
    if (!value.isValid())
        return fallback;
    // An unquoted "a,b" comes back as two items and is joined to "a,b" again.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

int number(const QSettings& ini, const char* key, int fallback)
{
    bool ok = false;
    // A missing key gives empty text, which fails toInt, so the fallback stays; " 5 " trims to 5.
    const int value = text(ini, key, QString()).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

bool flag(const QSettings& ini, const char* key, bool fallback)
{
    // Case and blanks at the ends are ignored, so " Yes " is true; a word outside both sets, such
    // as "maybe", keeps the fallback.
    const QString value = text(ini, key, QString()).trimmed().toLower();
    if (value == u"true" || value == u"yes" || value == u"on" || value == u"1")
        return true;
    if (value == u"false" || value == u"no" || value == u"off" || value == u"0")
        return false;
    return fallback;
}

// Reads `key` into `value`, which keeps its default when the key is missing or unreadable.
void read(const QSettings& ini, const char* key, QString& value) { value = text(ini, key, value); }
void read(const QSettings& ini, const char* key, int& value) { value = number(ini, key, value); }
void read(const QSettings& ini, const char* key, bool& value) { value = flag(ini, key, value); }

std::optional<BuildSettings>& stored()
{
    // Empty until setCurrent, or the first call of current, fills it.
    static std::optional<BuildSettings> settings;
    return settings;
}

} // namespace

QString BuildSettings::filePath()
{
    // KORVANE_CONFIG overrides the standard config location when it is set and not empty.
    const QString fromEnv = qEnvironmentVariable("KORVANE_CONFIG");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Korvane/korvane.ini");
}

BuildSettings BuildSettings::load(const QString& path)
{
    BuildSettings s;
    // A missing file has no keys, so every field keeps its default.
    QSettings ini(path, QSettings::IniFormat);

    ini.beginGroup(QStringLiteral("addresses"));
    read(ini, "announcement", s.announcementUrl);
    read(ini, "home", s.homeUrl);
    read(ini, "download", s.downloadUrl);
    read(ini, "shop", s.shopUrl);
    ini.endGroup();

    ini.beginGroup(QStringLiteral("system"));
    read(ini, "code_page", s.codePage);
    ini.endGroup();

    ini.beginGroup(QStringLiteral("network"));
    read(ini, "per_host", s.networkPerHost);
    read(ini, "total", s.networkTotal);
    read(ini, "connect_timeout_s", s.networkConnectTimeoutSeconds);
    read(ini, "stall_timeout_s", s.networkStallSeconds);
    read(ini, "max_page_mb", s.networkMaxPageMb);
    read(ini, "max_picture_mb", s.networkMaxPictureMb);
    read(ini, "retries", s.networkRetries);
    read(ini, "retry_delay_ms", s.networkRetryDelayMs);
    ini.endGroup();

    ini.beginGroup(QStringLiteral("marketplaces"));
    read(ini, "taobao_domain", s.taobaoDomain);
    read(ini, "tmall_domain", s.tmallDomain);
    read(ini, "jd_domain", s.jdDomain);
    read(ini, "alibaba_domain", s.alibabaDomain);
    read(ini, "gome_desc_host", s.gomeDescHost);
    ini.endGroup();

    ini.beginGroup(QStringLiteral("mail"));
    read(ini, "host", s.smtpHost);
    read(ini, "port", s.smtpPort);
    read(ini, "user", s.smtpUser);
    read(ini, "password", s.smtpPassword);
    // Sender and receiver default to the account itself, also when left blank.
    s.mailFrom = text(ini, "from", QString());
    s.mailTo = text(ini, "to", QString());
    if (s.mailFrom.trimmed().isEmpty())
        s.mailFrom = s.smtpUser;
    if (s.mailTo.trimmed().isEmpty())
        s.mailTo = s.smtpUser;
    read(ini, "require_tls", s.smtpRequireTls);
    read(ini, "ca_file", s.smtpCaFile);
    ini.endGroup();

    ini.beginGroup(QStringLiteral("update"));
    read(ini, "server", s.dbServer);
    // The same key names as under [mail] are read here under [update]; the group keeps them apart.
    read(ini, "port", s.dbPort);
    read(ini, "database", s.dbName);
    read(ini, "user", s.dbUser);
    read(ini, "password", s.dbPassword);
    read(ini, "login_timeout_s", s.dbLoginTimeoutSeconds);
    read(ini, "query_timeout_s", s.dbQueryTimeoutSeconds);
    ini.endGroup();

    return s;
}

const BuildSettings& BuildSettings::current()
{
    static std::once_flag loaded;
    // call_once runs the first load only once, even when several threads call; a value already
    // stored by setCurrent is kept, not replaced by the file's.
    std::call_once(loaded, [] {
        if (!stored())
            setCurrent(load(filePath()));
    });
    return *stored();
}

void BuildSettings::setCurrent(const BuildSettings& settings)
{
    // Assigns into the same stored object, so references already taken from current see the new
    // values.
    stored() = settings;
    setAnsiCodePage(settings.codePage);
}
