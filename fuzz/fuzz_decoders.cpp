// The decoders on any bytes, in the code pages pages come in and in charsets pages may
// declare: nothing read outside the input, and decoding then encoding gives the bytes
// back in the code page.
#include <iconv.h>
#include <iterator>

#include "FuzzInput.h"
#include "text/CodePage.h"

namespace {

const int codePages[] = {936, 54936, 949, 950, 932, 1252, 65001, 20936, 28591, 874, 1250, 1251, 1255, 1258};
const char* const charsets[] = {"gbk", "gb18030", "uhc", "cp949", "big5", "big5-hkscs", "shift_jis",
                                "euc-jp", "euc-kr", "iso-2022-jp", "iso-2022-kr", "iso-2022-cn-ext",
                                "hz-gb-2312", "utf-8", "utf-16", "utf-7", "cp1255", "cp1258", "tcvn"};

} // namespace

// The converter's modules stay loaded for the whole run: loading and unloading them
// around every input would take most of the time.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const char* const codePageNames[] = {"CP936", "GB18030", "CP949", "BIG5", "CP932", "CP1252", "UTF-8",
                                                "GB2312", "ISO-8859-1", "CP874", "CP1250", "CP1251", "CP1255", "CP1258"};
    // A plain array, never destroyed: the converters stay reachable until the very end.
    static iconv_t pinned[std::size(charsets) + std::size(codePageNames)];
    size_t n = 0;
    for (const char* name : charsets)
        pinned[n++] = iconv_open("UTF-16LE", name);
    for (const char* name : codePageNames)
        pinned[n++] = iconv_open("UTF-16LE", name);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const int codePage = codePages[data.ConsumeIntegralInRange<size_t>(0, std::size(codePages) - 1)];
    const char* charset = charsets[data.ConsumeIntegralInRange<size_t>(0, std::size(charsets) - 1)];
    const bool asText = data.ConsumeBool();
    const std::string rest = data.ConsumeRemainingBytesAsString();
    const QByteArray input(rest.data(), qsizetype(rest.size()));

    if (!isCodePageAvailable(codePage)) return 0;
    FUZZ_CHECK(encodeAnsi(decodeAnsi(input, codePage), codePage) == input);

    QString declared;
    if (decodeCharset(input, charset, &declared)) {
        qsizetype escaped = 0;   // each stands for one input byte
        for (const QChar c : declared)
            escaped += c.unicode() >= 0xDC00 && c.unicode() <= 0xDCFF;
        FUZZ_CHECK(escaped <= input.size());
    }

    if (asText) {   // the same bytes as UTF-16 text, lone surrogates included
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(input.constData()), input.size() / 2);
        encodeAnsi(text, codePage);
    }
    return 0;
}
