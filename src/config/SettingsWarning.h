#pragma once
#include <QString>

// Something of the settings file that could not be used, the default standing in: what
// it is, for a front end to word in its own language, and text(), the window's wording.
struct SettingsWarning {
    enum class Problem {
        FileUnusable,       // the file is no regular readable file
        FileUnreadable,     // it cannot be read, or is no INI file
        NotWholeNumber,     // the value of `key`...
        NotTrueOrFalse,
        NotTlsMode,
        NoSuchCodePage,
        ControlCharacter,   // (a user agent: it would break the request's header)
        CaFileMissing,      // ca_file names no file
        CaFileNotAFile,     // a folder, or a file too large for certificates
        CaFileUnreadable,
        CaFileNotPem,
    };
    Problem problem;
    QString file;       // the settings file, as shown
    QString group;      // for a value: where it is, what it holds
    QString key;
    QString value;
    QString fallback;   // the default that stands in; empty for the ones that mean "none"

    QString text() const;
};
