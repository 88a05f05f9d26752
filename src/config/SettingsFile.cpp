/*
 * Opens the INI settings file once and keeps a QSettings only when the path names a readable
 * regular file that parses; otherwise it records one warning and leaves every read at its default.
 * A SectionReader brackets beginGroup/endGroup on that shared QSettings for its lifetime, so two
 * readers alive at once on one file nest their groups. The typed reads change a value only when
 * the text parses. A bad value adds a warning that carries the current value as its fallback.
 */
#include "config/SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <qplatformdefs.h>

using Problem = SettingsWarning::Problem;

QString SettingsFile::defaultPath()
{
    // A set but empty variable counts as unset.
    const QString fromEnv = qEnvironmentVariable("KORVANE_CONFIG");
    if (!fromEnv.isEmpty()) return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Korvane/korvane.ini");
}

SettingsFile::SettingsFile(const QString& path) : m_shownPath(QDir::toNativeSeparators(path))
{
    // Only a regular file is opened: a FIFO would block the start, a directory reads as
    // nothing. No file at all is the usual case and gives the defaults without a word.
    const QFileInfo info(path);
    // exists() follows links, so a dangling symlink fails it; isSymLink() lets that case reach
    // stat and be warned about instead of silently ignored.
    if (path.isEmpty() || (!info.exists() && !info.isSymLink())) return;
    QT_STATBUF st;
    if (QT_STAT(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || !info.isReadable()) {
        m_warnings << SettingsWarning{Problem::FileUnusable, m_shownPath, {}, {}, {}, {}};
        return;
    }
    auto ini = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // sync() makes QSettings read the file now, so status() reports a read or format error here
    // rather than at the first value.
    ini->sync();
    if (ini->status() != QSettings::NoError) {
        m_warnings << SettingsWarning{Problem::FileUnreadable, m_shownPath, {}, {}, {}, {}};
        return;
    }
    // m_ini is set only after every check passes; when it is null, each reader returns null text.
    m_ini = std::move(ini);
}

SettingsFile::~SettingsFile() = default;

SectionReader::SectionReader(SettingsFile& file, const QString& section) : m_file(file), m_section(section)
{
    if (m_file.m_ini) m_file.m_ini->beginGroup(m_section);
}

SectionReader::~SectionReader()
{
    if (m_file.m_ini) m_file.m_ini->endGroup();
}

QString SectionReader::text(const QString& key) const
{
    if (!m_file.m_ini) return {};
    const QVariant value = m_file.m_ini->value(key);
    if (!value.isValid()) return {};
    // A value with a comma comes back from the INI reader as a list.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(u',');
    const QString written = value.toString();
    // Turning a null result into an empty one lets callers tell a key written as "key =" apart
    // from a missing key.
    return written.isNull() ? QStringLiteral("") : written;   // blank, yet written
}

QStringList SectionReader::keys() const { return m_file.m_ini ? m_file.m_ini->childKeys() : QStringList(); }

void SectionReader::read(const QString& key, QString& value)
{
    const QString written = text(key);
    // Only a missing key keeps the default; a blank key sets the value to empty.
    if (!written.isNull()) value = written;
}

void SectionReader::read(const QString& key, int& value)
{
    // For example, " 42 " reads as 42, while blank or missing text leaves the value silently. Text
    // such as "4x" keeps the value and warns, giving it as the fallback.
    const QString raw = text(key).trimmed();
    bool ok = false;
    const int number = raw.toInt(&ok);
    if (ok)
        value = number;
    else if (!raw.isEmpty())
        warn(key, raw, Problem::NotWholeNumber, QString::number(value));
}

void SectionReader::read(const QString& key, bool& value)
{
    // The choice read compares case-insensitively, so "Yes" and "OFF" are accepted too.
    static const SettingChoice<bool> kNames[] = {{u"true", true},  {u"yes", true},  {u"on", true},  {u"1", true},
                                                 {u"false", false}, {u"no", false}, {u"off", false}, {u"0", false}};
    read(key, value, std::span<const SettingChoice<bool>>(kNames), Problem::NotTrueOrFalse);
}

void SectionReader::warn(const QString& key, const QString& raw, Problem problem, const QString& fallback)
{
    m_file.m_warnings << SettingsWarning{problem, m_file.m_shownPath, m_section, key, raw, fallback};
}

QStringList commentLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines << (line.isEmpty() ? QStringLiteral(";") : QStringLiteral("; ") + line);
    return lines;
}

QString sampleSettingsFile(const QStringList& sectionSamples)
{
    static const char kOpening[] =
        "Korvane build settings: the fixed values of an installation that are not user choices.\n"
        "\n"
        "Korvane reads this file from $KORVANE_CONFIG when that is set, otherwise from\n"
        "<user config folder>/Korvane/korvane.ini (usually ~/.config/Korvane/korvane.ini).\n"
        "Every key is optional: a missing file or key gives the built-in default shown here.\n"
        "Copy the file, uncomment what you need and fill in your own values.\n"
        "Passwords are read from here only; Korvane never logs or shows them. Keep the file\n"
        "readable by its owner alone (chmod 600).";
    return commentLines(QString::fromUtf8(kOpening)).join(QLatin1Char('\n')) + QStringLiteral("\n\n")
        + sectionSamples.join(QLatin1Char('\n'));
}
