#pragma once
#include <QByteArray>
#include <QString>

// The ANSI code page: the legacy code page in which fetched page bytes are decoded and
// the program's text files are written. A setting (`code_page`, 936 by default) that
// each run is given; nothing here remembers one.
bool isCodePageAvailable(int codePage);

// Decodes bytes in the ANSI code page `codePage`; one the converter does not know reads
// each byte as the character of the same code. Reversible: a byte that is not valid in the
// code page becomes the lone surrogate U+DC00 + byte, which encodeAnsi turns back
// into the same byte, so decode → encode gives the original bytes.
QString decodeAnsi(const QByteArray& bytes, int codePage);

// Encodes text in the ANSI code page `codePage`, without byte-order mark; a character the code
// page cannot represent becomes the code page's default character "?".
QByteArray encodeAnsi(const QString& text, int codePage);

// Decodes bytes in a named character set (as declared by a page); returns false when
// the charset is unknown to the converter. Bytes the charset does not allow are kept
// as in decodeAnsi (U+DC00 + byte), so two different pages never read the same.
bool decodeCharset(const QByteArray& bytes, const QByteArray& charset, QString* out);

// Each byte becomes the character with the same code.
QString decodeLatin8(const QByteArray& bytes);
