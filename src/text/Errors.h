#pragma once
#include <QString>
#include <stdexcept>

// Base of every error a handler may end with; what() and text() carry the text shown
// to the user in the error box, exactly as the failing client or routine gave it.
class KorvaneError : public std::runtime_error {
public:
    explicit KorvaneError(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// An HTTP client error (no connection, unknown host, error status, too many redirects).
class ClientError : public KorvaneError {
public:
    using KorvaneError::KorvaneError;
};

// A box text that is not a whole number.
class ConvertError : public KorvaneError {
public:
    using KorvaneError::KorvaneError;
};

// A file or folder that cannot be created or written.
class FileError : public KorvaneError {
public:
    using KorvaneError::KorvaneError;
};

// Whole-number conversion of a box text, as the handlers read their boxes:
// optional blanks in front, optional sign, decimal digits, 32-bit range.
// Anything else throws ConvertError("“<text>”不是有效的整数").
int StrToInt(const QString& text);
