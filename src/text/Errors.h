#pragma once
#include <QString>
#include <stdexcept>

// An error that ends a click, as a run's step raises it where the program ends it there:
// text() is the text of the error box, word() the same for scripts ("bad_number",
// "http_404", …). Caught at the run's boundary, which turns it into the run's outcome.
class KorvaneError : public std::runtime_error {
public:
    explicit KorvaneError(const QString& text, const QString& word = QString())
        : std::runtime_error(text.toStdString()), m_text(text), m_word(word) {}
    QString text() const { return m_text; }
    QString word() const { return m_word; }

private:
    QString m_text;
    QString m_word;
};

// An HTTP client error (no connection, unknown host, error status, too many redirects).
class ClientError : public KorvaneError {
public:
    using KorvaneError::KorvaneError;
};

// A box text that is not a whole number.
class ConvertError : public KorvaneError {
public:
    explicit ConvertError(const QString& text) : KorvaneError(text, QStringLiteral("bad_number")) {}
};

// A file or folder that cannot be created or written.
class FileError : public KorvaneError {
public:
    explicit FileError(const QString& text, const QString& word = QStringLiteral("cannot_write"))
        : KorvaneError(text, word) {}
};

// Whole-number conversion of a box text, as the handlers read their boxes:
// optional blanks in front, optional sign, decimal digits, 32-bit range.
// Anything else throws ConvertError("“<text>”不是有效的整数"), the box named in front
// when given ("滚屏范围：“abc”不是有效的整数"), so the user knows which one to mend.
int wholeNumberOf(const QString& text, const QString& box = QString());
