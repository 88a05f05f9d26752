#include "text/CodePage.h"

#include <QtEndian>
#include <cerrno>
#include <iconv.h>

namespace {

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* kUtf16 = "UTF-16LE";
#else
constexpr const char* kUtf16 = "UTF-16BE";
#endif

// The converter's name of a Windows code page number.
QByteArray iconvName(int codePage)
{
    switch (codePage) {
    case 65001: return "UTF-8";
    case 54936: return "GB18030";
    case 20936: return "GB2312";
    case 950: return "BIG5";
    case 932: return "CP932";
    case 28591: return "ISO-8859-1";
    default: return "CP" + QByteArray::number(codePage);
    }
}

class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() { if (ok()) iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return m_cd != iconv_t(-1); }
    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

    // Converts as much as it can; returns errno of the stop (0 when all input was used).
    int run(const char*& in, size_t& inLeft, char*& out, size_t& outLeft)
    {
        char* src = const_cast<char*>(in);
        const size_t r = iconv(m_cd, &src, &inLeft, &out, &outLeft);
        in = src;
        return r == size_t(-1) ? errno : 0;
    }

    // Writes what the converter still holds (a shift back, or a character some
    // converters keep until they know whether a combining mark follows).
    void flush(char*& out, size_t& outLeft) { iconv(m_cd, nullptr, nullptr, &out, &outLeft); }

private:
    iconv_t m_cd;
};

// A growing UTF-16 buffer that a converter writes into.
class Utf16Sink {
public:
    explicit Utf16Sink(qsizetype expected) : m_text(expected + 16, Qt::Uninitialized) {}

    // Converts [from, to) from the converter's present state; returns errno of the stop
    // (0 when all of it converted) and leaves `from` where the converter stopped.
    int convert(Converter& cd, const char*& from, const char* to)
    {
        size_t inLeft = size_t(to - from);
        for (;;) {
            reserve(16);
            char* out = reinterpret_cast<char*>(m_text.data() + m_written);
            size_t outLeft = size_t(m_text.size() - m_written) * 2;
            const size_t before = outLeft;
            const int err = cd.run(from, inLeft, out, outLeft);
            m_written += qsizetype((before - outLeft) / 2);
            if (err != E2BIG)
                return err;
        }
    }
    void flush(Converter& cd)
    {
        reserve(16);
        char* out = reinterpret_cast<char*>(m_text.data() + m_written);
        size_t outLeft = size_t(m_text.size() - m_written) * 2;
        const size_t before = outLeft;
        cd.flush(out, outLeft);
        m_written += qsizetype((before - outLeft) / 2);
    }
    void append(QChar c)
    {
        reserve(1);
        m_text[m_written++] = c;
    }
    qsizetype written() const { return m_written; }
    void truncate(qsizetype units) { m_written = units; }
    QString take()
    {
        m_text.truncate(m_written);
        return std::move(m_text);
    }

private:
    void reserve(qsizetype units)
    {
        if (m_text.size() - m_written < units)
            m_text.resize(m_written + qMax(units, m_text.size()));
    }

    QString m_text;
    qsizetype m_written = 0;
};

// A byte that is not valid in the code page: the lone surrogate U+DC00 + byte.
QChar escapeByte(uchar b) { return QChar(char16_t(0xDC00 + b)); }

// Decodes bytes with `cd`; a byte that starts no valid sequence is escaped, so every
// input byte shows in the text. Where a converter stops is not trusted: some (UHC, for
// one) step over a bad pair before they report it. The bad sequence begins where the
// longest run from the last clean state that converts without an error ends.
QString decodeWith(Converter& cd, const QByteArray& bytes)
{
    Utf16Sink sink(bytes.size());
    const char* const end = bytes.constData() + bytes.size();
    const char* clean = bytes.constData();   // the converter is in its initial state here
    while (clean < end) {
        const qsizetype cleanUnits = sink.written();
        const char* stop = clean;
        if (sink.convert(cd, stop, end) == 0)
            break;
        const char* good = stop;
        for (;; --good) {
            cd.reset();
            sink.truncate(cleanUnits);
            const char* from = clean;
            if (good == clean || sink.convert(cd, from, good) == 0)
                break;
        }
        sink.flush(cd);
        cd.reset();
        if (good >= end)
            break;
        sink.append(escapeByte(uchar(*good)));
        clean = good + 1;
    }
    sink.flush(cd);
    return sink.take();
}

// Encodes with `cd` (UTF-16 to the code page); a character the code page lacks becomes
// "?", an escaped byte (U+DC00 + byte) the byte itself.
QByteArray encodeWith(Converter& cd, const QString& text)
{
    cd.reset();
    QByteArray bytes;
    bytes.resize(text.size() * 2 + 16);
    const char* in = reinterpret_cast<const char*>(text.constData());
    size_t inLeft = size_t(text.size()) * 2;
    qsizetype written = 0;
    while (inLeft > 0) {
        if (bytes.size() - written < 16)
            bytes.resize(bytes.size() * 2);
        char* out = bytes.data() + written;
        size_t outLeft = size_t(bytes.size() - written);
        const size_t before = outLeft;
        const int err = cd.run(in, inLeft, out, outLeft);
        written += qsizetype(before - outLeft);
        if (err == 0 || err == E2BIG)
            continue;
        if (inLeft < 2)
            break;
        // A character the code page lacks, or a lone surrogate.
        const char16_t unit = *reinterpret_cast<const char16_t*>(in);
        qsizetype units = 1;
        if (unit >= 0xDC00 && unit <= 0xDCFF) {
            bytes[written++] = char(unit - 0xDC00);   // an escaped byte goes back as it came
        } else {
            if (QChar::isHighSurrogate(unit) && inLeft >= 4
                && QChar::isLowSurrogate(reinterpret_cast<const char16_t*>(in)[1]))
                units = 2;
            bytes[written++] = '?';
        }
        in += units * 2;
        inLeft -= size_t(units) * 2;
        cd.reset();
    }
    // A shifting code page goes back to its initial state at the end.
    bytes.resize(written + 16);
    char* out = bytes.data() + written;
    size_t outLeft = 16;
    cd.flush(out, outLeft);
    bytes.resize(bytes.size() - qsizetype(outLeft));
    return bytes;
}

// One code unit at a time, so every character can be checked by encoding it back.
QString decodeCheckedPerCharacter(const QByteArray& bytes, const QByteArray& name)
{
    Converter dec(kUtf16, name.constData());
    Converter enc(name.constData(), kUtf16);
    QString text;
    text.reserve(bytes.size());
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        bool taken = false;
        for (qsizetype len = 1; len <= 4 && pos + len <= bytes.size() && !taken; ++len) {
            dec.reset();
            const char* in = bytes.constData() + pos;
            size_t inLeft = size_t(len);
            char16_t units[4];
            char* out = reinterpret_cast<char*>(units);
            size_t outLeft = sizeof units;
            if (dec.run(in, inLeft, out, outLeft) != 0 || inLeft != 0)
                continue;
            dec.flush(out, outLeft);
            const QString ch(reinterpret_cast<const QChar*>(units), qsizetype((sizeof units - outLeft) / 2));
            if (ch.isEmpty() || encodeWith(enc, ch) != QByteArrayView(bytes).sliced(pos, len))
                continue;
            text += ch;
            pos += len;
            taken = true;
        }
        if (!taken)
            text += escapeByte(uchar(bytes.at(pos++)));
    }
    return text;
}

} // namespace

bool isCodePageAvailable(int codePage)
{
    return Converter(kUtf16, iconvName(codePage).constData()).ok();
}

QString decodeAnsi(const QByteArray& bytes, int codePage)
{
    const QByteArray name = iconvName(codePage);
    Converter cd(kUtf16, name.constData());
    if (!cd.ok())
        return decodeLatin8(bytes);
    QString text = decodeWith(cd, bytes);
    // A few byte sequences share a character with another; where encoding back does not
    // give the same bytes, decode character by character and keep such bytes escaped.
    if (encodeAnsi(text, codePage) != bytes)
        text = decodeCheckedPerCharacter(bytes, name);
    return text;
}

QByteArray encodeAnsi(const QString& text, int codePage)
{
    Converter cd(iconvName(codePage).constData(), kUtf16);
    if (!cd.ok())
        return text.toLatin1();
    return encodeWith(cd, text);
}

bool decodeCharset(const QByteArray& bytes, const QByteArray& charset, QString* out)
{
    QByteArray name = charset.trimmed().toLower();
    while (!name.isEmpty() && (name.front() == '"' || name.front() == '\''))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == '"' || name.back() == '\''))
        name.chop(1);
    if (name.isEmpty())
        return false;
    // Pages that say GB2312 are written in its superset GBK far more often than not.
    if (name == "gb2312" || name == "gbk" || name == "x-gbk" || name == "gb_2312-80" || name == "cp936")
        name = "CP936";
    Converter cd(kUtf16, name.constData());
    if (!cd.ok())
        return false;
    QString text = decodeWith(cd, bytes);
    if (text.startsWith(QChar(QChar::ByteOrderMark)))
        text.remove(0, 1);
    if (out)
        *out = text;
    return true;
}

QString decodeLatin8(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}
