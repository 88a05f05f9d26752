// linkPiecesContaining on any page text: every piece it returns holds the filter and no quote breaks
// a piece in two.
#include "FuzzInput.h"
#include "text/PageHelpers.h"
#include "text/TextRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    static const char* const pages[] = {"http://item.taobao.com/item.htm", "https://detail.tmall.com/x",
                                        "http://item.gome.com.cn/1.html", ""};
    const QString pageAddress = QString::fromLatin1(pages[data.ConsumeIntegralInRange<int>(0, 3)]);
    const QString filter = fuzzWord(data, 4);
    const QString pageText = data.ConsumeBool() ? fuzzText(data) : fuzzWord(data, 400);

    static const QStringList domains{QStringLiteral("taobao.com"), QStringLiteral("tmall.com")};   // the built-in ones
    const QString list = linkPiecesContaining(pageText, pageAddress, filter, domains);
    FUZZ_CHECK(list.isEmpty() || list.endsWith(QLatin1String("\r\n")));
    for (const QString& line : splitLines(list)) {
        FUZZ_CHECK(line.contains(filter));
        FUZZ_CHECK(!line.contains(u'\''));
        FUZZ_CHECK(line.indexOf(u'"', 1) < 0);   // a double quote only starts a piece
    }
    return 0;
}
