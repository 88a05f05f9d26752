/*
 * Loads the program's settings from an INI file. The path comes from KORVANE_CONFIG or the user's
 * config folder. IniReader walks the groups in a fixed order and reads each key into a
 * BuildSettings field that already holds its default. A value that is bad, or a file that is bad,
 * leaves the defaults in place and adds a SettingsWarning; each warning's text names the group,
 * key, value and fallback. A few values are checked again after reading: the code page, the user
 * agent and the network CA file. networkLimits then clamps the raw numbers into the limits the
 * transfers use.
 */
#include "run/BuildSettings.h"

#include "net/ExtraCa.h"
#include "net/Transfer.h"
#include "text/CodePage.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>
#include <qplatformdefs.h>
#include <algorithm>

namespace {

using Problem = SettingsWarning::Problem;

void addWarning(BuildSettings& settings, const SettingsWarning& warning)
{
    // Causes and texts are appended together, so the same index refers to the same warning in both
    // lists.
    settings.warningCauses << warning;
    settings.warnings << warning.text();
}

// Reads the keys of one INI file into fields that hold their defaults. A key that is
// missing or blank keeps its default; a value that does not parse keeps it too, with a
// warning that names the file and the key.
class IniReader {
public:
    IniReader(const QString& path, BuildSettings& settings)
        : m_ini(path, QSettings::IniFormat), m_file(QDir::toNativeSeparators(path)), m_settings(settings) {}

    bool readable()
    {
        // sync makes status() report whether the file could be parsed, before any key is read.
        m_ini.sync();
        return m_ini.status() == QSettings::NoError;
    }

    void group(const char* name)
    {
        // Ends the previous group before starting the next, so groups never nest. The name is kept
        // so that warnings can report it.
        if (!m_group.isEmpty()) m_ini.endGroup();
        m_group = QLatin1String(name);
        m_ini.beginGroup(m_group);
    }

    // A value with a comma comes back from the INI reader as a list: join it again.
    QString text(const char* key, const QString& fallback) const { return text(QLatin1String(key), fallback); }
    QString text(const QString& key, const QString& fallback) const
    {
        const QVariant value = m_ini.value(key);
        // A missing key has no valid value and gives the fallback. A key that is present but blank
        // comes back as an empty string.
        if (!value.isValid())
            return fallback;
        // For example, agent=a,b comes back as the list ["a","b"] and is joined back into "a,b".
        if (value.typeId() == QMetaType::QStringList)
            return value.toStringList().join(u',');
        return value.toString();
    }

    void read(const char* key, QString& value) { value = text(key, value); }

    // The keys of the current group, as written.
    QStringList keys() const { return m_ini.childKeys(); }

    void read(const char* key, int& value)
    {
        const QString raw = text(key, QString()).trimmed();
        bool ok = false;
        // The text is trimmed before parsing, so " 8 " reads as 8. "8.5" fails to parse, leaves
        // the field unchanged, and warns with the current value as the fallback.
        const int number = raw.toInt(&ok);
        if (ok)
            value = number;
        else if (!raw.isEmpty())
            warn(key, raw, Problem::NotWholeNumber, QString::number(value));
    }

    void read(const char* key, bool& value)
    {
        const QString raw = text(key, QString()).trimmed();
        const QString lower = raw.toLower();
        // The comparison ignores case, so "Yes" and "ON" both read as true.
        if (lower == u"true" || lower == u"yes" || lower == u"on" || lower == u"1")
            value = true;
        else if (lower == u"false" || lower == u"no" || lower == u"off" || lower == u"0")
            value = false;
        else if (!raw.isEmpty())
            warn(key, raw, Problem::NotTrueOrFalse, value ? QStringLiteral("true") : QStringLiteral("false"));
    }

    void read(const char* key, MailTls& value)
    {
        static const std::pair<const char16_t*, MailTls> kNames[] = {
            {u"required", MailTls::Required}, {u"try", MailTls::Try}, {u"none", MailTls::None}};
        const QString raw = text(key, QString()).trimmed();
        if (raw.isEmpty()) return;
        for (const auto& [name, tls] : kNames) {
            if (raw.compare(QStringView(name), Qt::CaseInsensitive) != 0) continue;
            value = tls;
            return;
        }
        // The current value's name is looked up in the same table, so the warning can name the
        // mode that stays.
        QString fallback;
        for (const auto& [name, tls] : kNames)
            if (tls == value) fallback = QString::fromUtf16(name);
        warn(key, raw, Problem::NotTlsMode, fallback);
    }

    void warn(const char* key, const QString& raw, Problem problem, const QString& fallback = {})
    {
        // The fields are, in order: problem, file, group, key, raw value and fallback.
        addWarning(m_settings, {problem, m_file, m_group, QLatin1String(key), raw, fallback});
    }

private:
    QSettings m_ini;
    QString m_file;
    QString m_group;
    BuildSettings& m_settings;
};

// The window's words for what a value is not, and for the default of those whose default
// is none.
struct ValueWords {
    Problem problem;
    const char16_t* why;
    const char16_t* none;
};
// The first four problems always come with a fallback from their warn calls, so their `none` word
// is never shown.
constexpr ValueWords kValueWords[] = {
    {Problem::NotWholeNumber, u"不是整数", u""},
    {Problem::NotTrueOrFalse, u"不是 true 或 false", u""},
    {Problem::NotTlsMode, u"不是 required、try 或 none", u""},
    {Problem::NoSuchCodePage, u"不是可用的代码页", u""},
    {Problem::ControlCharacter, u"含有控制字符", u"（空）"},
    {Problem::CaFileMissing, u"不存在", u"（空：只信任系统的证书）"},
    {Problem::CaFileNotAFile, u"不是可读的普通文件", u"（空：只信任系统的证书）"},
    {Problem::CaFileUnreadable, u"无法读取", u"（空：只信任系统的证书）"},
    {Problem::CaFileNotPem, u"不是 PEM 格式的证书文件", u"（空：只信任系统的证书）"},
};

Problem caFileProblem(ExtraCa::Problem problem)
{
    switch (problem) {
    case ExtraCa::Problem::Missing: return Problem::CaFileMissing;
    case ExtraCa::Problem::NotAFile: return Problem::CaFileNotAFile;
    case ExtraCa::Problem::Unreadable: return Problem::CaFileUnreadable;
    // The default branch covers NotPem and any other ExtraCa problem, including None.
    default: return Problem::CaFileNotPem;
    }
}

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

} // namespace

QString SettingsWarning::text() const
{
    // These two problems concern the whole file, so they have no group, key or value to report.
    if (problem == Problem::FileUnusable)
        return QStringLiteral("设置文件“%1”不是可读的普通文件，已使用默认设置。").arg(file);
    if (problem == Problem::FileUnreadable)
        return QStringLiteral("设置文件“%1”无法读取或格式有误，已使用默认设置。").arg(file);
    // Every value problem that reaches this point has a row in kValueWords, because the two file
    // problems returned above.
    const auto words = std::find_if(std::begin(kValueWords), std::end(kValueWords),
                                    [this](const ValueWords& w) { return w.problem == problem; });
    // The key first: the status bar shows only the start of the line.
    return QStringLiteral("设置 [%1] %2 的值“%3”%4，已使用默认值 %5（设置文件“%6”）。")
        .arg(group, key, value, QString::fromUtf16(words->why),
             fallback.isEmpty() ? QString::fromUtf16(words->none) : fallback, file);
}

QString BuildSettings::filePath()
{
    const QString fromEnv = qEnvironmentVariable("KORVANE_CONFIG");
    // Any non-empty value of the variable is used as the path, without checks.
    if (!fromEnv.isEmpty())
        return fromEnv;
    // On Linux this is usually the ~/.config folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Korvane/korvane.ini");
}

BuildSettings BuildSettings::loadForStart(const QString& path)
{
    BuildSettings settings = load(path);
    QTextStream err(stderr);
    // Warnings go to stderr one per line, and the settings are returned whether or not there were
    // warnings.
    for (const QString& warning : settings.warnings) err << warning << '\n';
    return settings;
}

BuildSettings BuildSettings::load(const QString& path)
{
    BuildSettings s;
    // Only a regular file is opened: a FIFO would block the start, a directory reads as
    // nothing. No file at all is the usual case and gives the defaults without a word.
    const QFileInfo info(path);
    // exists() follows links, so a dangling symlink looks absent. isSymLink makes such a link warn
    // instead of silently giving the defaults.
    if (!info.exists() && !info.isSymLink())
        return s;
    const QString shown = QDir::toNativeSeparators(path);
    QT_STATBUF st;
    // The stat follows links. S_ISREG rejects directories, FIFOs and devices.
    if (QT_STAT(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || !info.isReadable()) {
        addWarning(s, {Problem::FileUnusable, shown, {}, {}, {}, {}});
        return s;
    }
    IniReader ini(path, s);
    if (!ini.readable()) {
        addWarning(s, {Problem::FileUnreadable, shown, {}, {}, {}, {}});
        return s;
    }

    ini.group("addresses");
    ini.read("announcement", s.announcementUrl);
    ini.read("home", s.homeUrl);
    ini.read("download", s.downloadUrl);
    ini.read("shop", s.shopUrl);

    ini.group("system");
    ini.read("code_page", s.codePage);
    // The number is read first and checked afterwards. An unavailable page warns with the number
    // read and falls back to a fresh default.
    if (!isCodePageAvailable(s.codePage)) {
        ini.warn("code_page", QString::number(s.codePage), Problem::NoSuchCodePage, QString::number(BuildSettings().codePage));
        s.codePage = BuildSettings().codePage;
    }

    ini.group("network");
    ini.read("per_host", s.networkPerHost);
    ini.read("total", s.networkTotal);
    ini.read("connect_timeout_s", s.networkConnectTimeoutSeconds);
    ini.read("stall_timeout_s", s.networkStallSeconds);
    ini.read("min_rate", s.networkMinRate);
    ini.read("max_transfer_s", s.networkMaxTransferSeconds);
    ini.read("max_page_mb", s.networkMaxPageMb);
    ini.read("max_picture_mb", s.networkMaxPictureMb);
    ini.read("retries", s.networkRetries);
    ini.read("retry_delay_ms", s.networkRetryDelayMs);
    ini.read("user_agent", s.networkUserAgent);
    // It goes into a request header as it stands: a line break would start another header.
    if (hasControlCharacter(s.networkUserAgent)) {
        // simplified() removes the line breaks from the value shown in the warning. The field
        // itself is cleared.
        ini.warn("user_agent", s.networkUserAgent.simplified(), Problem::ControlCharacter);
        s.networkUserAgent.clear();
    }
    ini.read("h2_streams", s.networkH2Streams);
    ini.read("ca_file", s.networkCaFile);
    // Trimming is used only to decide whether the value is blank; ExtraCa::load gets the path as
    // written. A path that fails is cleared, so only the system certificates are trusted.
    if (!s.networkCaFile.trimmed().isEmpty()) {
        ExtraCa::Problem problem = ExtraCa::Problem::None;
        if (!ExtraCa::load(s.networkCaFile, &problem)) {
            ini.warn("ca_file", s.networkCaFile, caFileProblem(problem));
            s.networkCaFile.clear();
        }
    }

    ini.group("marketplaces");
    // Every key of the group goes into the map as written, and that includes gome_desc_host.
    for (const QString& key : ini.keys()) s.marketplaces.insert(key, ini.text(key, QString()));
    ini.read("gome_desc_host", s.gomeDescHost);

    ini.group("mail");
    ini.read("host", s.smtpHost);
    ini.read("port", s.smtpPort);
    ini.read("user", s.smtpUser);
    ini.read("password", s.smtpPassword);
    // Sender and receiver default to the account itself, also when left blank.
    s.mailFrom = ini.text("from", QString());
    s.mailTo = ini.text("to", QString());
    if (s.mailFrom.trimmed().isEmpty())
        s.mailFrom = s.smtpUser;
    if (s.mailTo.trimmed().isEmpty())
        s.mailTo = s.smtpUser;
    // The older flag: true was "required", false sent in clear where the server offered no TLS.
    bool requireTls = true;
    // require_tls sets the starting mode, and a valid tls key overrides it. For example,
    // require_tls=false with no tls key gives Try, while tls=none wins over either.
    ini.read("require_tls", requireTls);
    s.smtpTls = requireTls ? MailTls::Required : MailTls::Try;
    ini.read("tls", s.smtpTls);
    // Unlike the network CA file, this path is not checked here.
    ini.read("ca_file", s.smtpCaFile);

    ini.group("update");
    ini.read("server", s.dbServer);
    ini.read("port", s.dbPort);
    ini.read("database", s.dbName);
    ini.read("user", s.dbUser);
    ini.read("password", s.dbPassword);
    ini.read("login_timeout_s", s.dbLoginTimeoutSeconds);
    ini.read("query_timeout_s", s.dbQueryTimeoutSeconds);

    return s;
}

NetworkLimits BuildSettings::networkLimits() const
{
    NetworkLimits limits;
    // Counts, timeouts and sizes are clamped to at least 1, so a zero or negative value cannot
    // switch a limit off. Retries and the retry delay may be 0.
    limits.perHost = std::max(1, networkPerHost);
    limits.h2Streams = std::max(1, networkH2Streams);
    limits.total = std::max(1, networkTotal);
    limits.connectTimeoutMs = std::max(1, networkConnectTimeoutSeconds) * 1000;
    limits.stallSeconds = std::max(1, networkStallSeconds);
    limits.minRate = std::max(1, networkMinRate);
    limits.maxTransferSeconds = std::max(1, networkMaxTransferSeconds);
    // Widened to 64 bits before shifting, so large values do not overflow int. For example, 8 MB
    // gives 8 << 20 = 8388608 bytes.
    limits.maxPageBytes = qint64(std::max(1, networkMaxPageMb)) << 20;
    limits.maxPictureBytes = qint64(std::max(1, networkMaxPictureMb)) << 20;
    limits.retries = std::max(0, networkRetries);
    limits.retryDelayMs = std::max(0, networkRetryDelayMs);
    // A user agent cleared above stays empty here.
    limits.userAgent = networkUserAgent.trimmed().toUtf8();
    limits.caFile = networkCaFile;
    return limits;
}
