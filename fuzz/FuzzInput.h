#pragma once
// Turning libFuzzer's bytes into the texts the engine works on.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>

// A text of any UTF-16 units, lone surrogates and controls included.
inline QString fuzzText(FuzzedDataProvider& data, size_t maxUnits = 4096)
{
    const std::string bytes = data.ConsumeBytesAsString(2 * data.ConsumeIntegralInRange<size_t>(0, maxUnits));
    QString text(qsizetype(bytes.size() / 2), Qt::Uninitialized);
    std::memcpy(text.data(), bytes.data(), size_t(text.size()) * 2);
    return text;
}

// A short text from a small alphabet of the characters the rules look for, so markers
// and lines meet often.
inline QString fuzzWord(FuzzedDataProvider& data, size_t maxLength = 12)
{
    static const char16_t alphabet[] = u"ab/\\\"'.:*<>\r\n ht\t\x00e9\x4e2d\xdcff";
    const size_t length = data.ConsumeIntegralInRange<size_t>(0, maxLength);
    QString word;
    for (size_t i = 0; i < length; ++i)
        word += QChar(alphabet[data.ConsumeIntegralInRange<size_t>(0, sizeof alphabet / 2 - 2)]);
    return word;
}

// Stops the run with a message libFuzzer keeps beside the input that broke the rule.
#define FUZZ_CHECK(condition)                                                              \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                       \
        }                                                                                  \
    } while (0)
