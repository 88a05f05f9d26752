#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "config/SettingsWarning.h"

class QSettings;

// The settings file: the fixed values of an installation that are not user choices, read
// from $KORVANE_CONFIG, else <user config folder>/Korvane/korvane.ini. A missing file or
// key gives the built-in default; an unusable file or value too, with a warning. Opening
// it never blocks (a FIFO is not opened) and never throws. Secrets are never logged.
class SettingsFile {
public:
    static QString defaultPath();

    explicit SettingsFile(const QString& path);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // What could not be used so far, in the order it was read: the file itself, then each
    // value of the sections read from it.
    const QList<SettingsWarning>& warnings() const { return m_warnings; }

private:
    friend class SectionReader;
    std::unique_ptr<QSettings> m_ini;   // none: no file, or one that cannot be used
    QString m_shownPath;
    QList<SettingsWarning> m_warnings;
};

// A name a setting may be written as, and what it stands for.
template <typename Value> struct SettingChoice {
    const char16_t* name;
    Value value;
};

// One section of the file, as the reading of its keys sees it. A key that is missing or
// blank keeps its default; a value that does not parse keeps it too, with a warning that
// names the file and the key.
class SectionReader {
public:
    SectionReader(SettingsFile& file, const QString& section);
    ~SectionReader();

    // The value as written (a comma's list joined again); null when the key is missing.
    QString text(const QString& key) const;
    // The keys of the section, as written.
    QStringList keys() const;

    void read(const QString& key, QString& value);
    void read(const QString& key, int& value);
    void read(const QString& key, bool& value);
    template <typename Value>
    void read(const QString& key, Value& value, std::span<const SettingChoice<Value>> choices,
              SettingsWarning::Problem problem)
    {
        const QString raw = text(key).trimmed();
        if (raw.isEmpty()) return;
        for (const auto& choice : choices) {
            if (raw.compare(QStringView(choice.name), Qt::CaseInsensitive) != 0) continue;
            value = choice.value;
            return;
        }
        warn(key, raw, problem, nameOf(value, choices));
    }

    // A value that parses but cannot be used: the default stands in, told as `fallback`.
    void warn(const QString& key, const QString& raw, SettingsWarning::Problem problem, const QString& fallback = {});

    template <typename Value> static QString nameOf(const Value& value, std::span<const SettingChoice<Value>> choices)
    {
        for (const auto& choice : choices)
            if (choice.value == value) return QString::fromUtf16(choice.name);
        return {};
    }
    static QString shown(const QString& value) { return value; }
    static QString shown(int value) { return QString::number(value); }
    static QString shown(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

private:
    SettingsFile& m_file;
    QString m_section;
};

// Text as comment lines of the sample file, one "; " line for each of its lines.
QStringList commentLines(const QString& text);
// The sample file: its opening comment, then each section's sample, a blank line between.
QString sampleSettingsFile(const QStringList& sectionSamples);

// One key of a section's table: its name, how it is read into the section's value, how its
// default is shown in the sample file and the comment that stands above it there.
template <typename Section> struct SettingKey {
    QString name;
    std::function<void(SectionReader&, const QString&, Section&)> read;
    std::function<QString(const Section&)> shown;
    QString comment;   // lines above the key in the sample; empty: the comment above covers it
    QString example;   // shown in the sample in place of the default, where that says more

    SettingKey withExample(const QString& text) && { example = text; return std::move(*this); }
};

// A key read into a field of the section's value, by the field's type.
template <typename Section, typename Field>
SettingKey<Section> settingKey(const QString& name, Field Section::* field, const QString& comment = {})
{
    return {name, [field](SectionReader& reader, const QString& key, Section& s) { reader.read(key, s.*field); },
            [field](const Section& s) { return SectionReader::shown(s.*field); }, comment, {}};
}

// A key whose value is one of a few names.
template <typename Section, typename Value, std::size_t N>
SettingKey<Section> choiceKey(const QString& name, Value Section::* field, const SettingChoice<Value> (&choices)[N],
                              SettingsWarning::Problem problem, const QString& comment = {})
{
    const std::span<const SettingChoice<Value>> names(choices);
    return {name, [field, names, problem](SectionReader& reader, const QString& key, Section& s) {
                reader.read(key, s.*field, names, problem);
            },
            [field, names](const Section& s) { return SectionReader::nameOf(s.*field, names); }, comment, {}};
}

// A section of the settings file: its keys in the sample file's order, and what is checked
// once they are read (a value that parses yet cannot be used, keys that depend on others).
// The section's default value is its type's.
template <typename Section> struct SettingsTable {
    QString name;
    std::vector<SettingKey<Section>> keys;
    std::function<void(SectionReader&, Section&)> check;

    Section read(SettingsFile& file) const
    {
        Section value;
        SectionReader reader(file, name);
        for (const SettingKey<Section>& key : keys) key.read(reader, key.name, value);
        if (check) check(reader, value);
        return value;
    }

    // The section as the sample file writes it: every key commented out, at its default.
    QString sample() const
    {
        const Section defaults;
        QStringList lines{QLatin1Char('[') + name + QLatin1Char(']')};
        for (const SettingKey<Section>& key : keys) {
            if (!key.comment.isEmpty()) lines << commentLines(key.comment);
            const QString value = key.example.isEmpty() ? key.shown(defaults) : key.example;
            lines << (QLatin1Char(';') + key.name + QStringLiteral(" =") + (value.isEmpty() ? QString() : QLatin1Char(' ') + value));
        }
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
};

