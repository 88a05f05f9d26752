// The static page parser on any page text: the lines it cuts, the pieces it keeps for
// the chosen formats and the row addresses made from them.
#include "FuzzInput.h"
#include "text/TextRules.h"
#include "webpages/StaticCollector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    static const char* const formats[] = {".jpg,", ".jpg,.jpeg,.gif,.png,", ".png,,", ""};
    const QString format = QString::fromLatin1(formats[data.ConsumeIntegralInRange<int>(0, 3)]);
    const QString address = fuzzWord(data, 40);
    const QString page = data.ConsumeBool() ? fuzzText(data, 16384) : fuzzWord(data, 2000);

    const QStringList lines = pageLinesOf(page);
    const QStringList pieces = picturePieces(lines, format);
    FUZZ_CHECK(pieces.size() <= lines.size() * format.count(u','));
    const QString root = siteRootOf(address);
    const QStringList hostMarks = {QStringLiteral(".com"), QStringLiteral(".cn"), QStringLiteral(".net")};
    for (const QString& line : splitLines(joinLines(pieces)))
        FUZZ_CHECK(rowAddress(line, root, hostMarks).startsWith(QLatin1String("http://")));
    return 0;
}
