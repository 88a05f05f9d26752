// Text cutting and list rules on any text: no crash, and the rules' own promises.
#include <QSet>

#include "FuzzInput.h"
#include "text/PageHelpers.h"
#include "text/TextRules.h"

namespace {

// Checks that the lines of part appear in whole in the same order, scanning whole greedily with j
// never moving back; an empty part gives true. Example: part {a, c} in whole {a, b, c} matches a
// at 0 and c at 2, giving true; part {c, a} finds c at 2, then runs out looking for a, giving
// false.
bool isSubsequence(const QStringList& part, const QStringList& whole)
{
    qsizetype j = 0;
    for (const QString& line : part) {
        while (j < whole.size() && whole.at(j) != line) ++j;
        if (j == whole.size()) return false;
        // Stepping past the match means a line repeated in part needs its own later copy in whole.
        ++j;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const QString left = fuzzWord(data);
    const QString right = fuzzWord(data);
    const QString needle = fuzzWord(data, 3);
    const QString to = fuzzWord(data, 4);
    const QString text = data.ConsumeBool() ? fuzzText(data) : fuzzWord(data, 400);

    const QString cut = textBetween(text, left, right);
    FUZZ_CHECK(cut.isEmpty() || text.contains(cut));

    const QStringList lines = splitLines(text);
    for (const QString& line : lines)
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
    // Joining the lines and splitting them again must give the same list back.
    FUZZ_CHECK(splitLines(joinLines(lines)) == lines);

    const QStringList replaced = replaceAll(lines, needle, to);
    for (const QString& line : replaced)
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));

    const QStringList kept = keepContaining(replaced, needle);
    for (const QString& line : kept) FUZZ_CHECK(line.contains(needle));
    FUZZ_CHECK(isSubsequence(kept, replaced));

    QStringList unique = kept;
    removeDuplicates(unique);
    FUZZ_CHECK(QSet<QString>(unique.begin(), unique.end()).size() == unique.size());
    // Removing duplicates may drop only repeats, never a distinct line.
    FUZZ_CHECK(QSet<QString>(unique.begin(), unique.end()) == QSet<QString>(kept.begin(), kept.end()));
    FUZZ_CHECK(isSubsequence(unique, kept));

    const QString ext = extensionFor(text);
    // extensionFor's result is checked without its first character, while dottedExtensionFor's
    // must appear whole.
    FUZZ_CHECK(ext.isEmpty() || text.contains(ext.mid(1)));
    const QString dotted = dottedExtensionFor(text);
    FUZZ_CHECK(dotted.isEmpty() || text.contains(dotted));

    const QString clean = cleanTitle(text);
    // cleanTitle must keep the length, so it replaces the three characters rather than dropping
    // them.
    FUZZ_CHECK(clean.size() == text.size() && !clean.contains(u'/') && !clean.contains(u'\\') && !clean.contains(u'*'));
    const QString trimmed = trimText(text);
    FUZZ_CHECK(trimmed.isEmpty() || (trimmed.front().unicode() > 0x20 && trimmed.back().unicode() > 0x20));
    const QString escaped = htmlEscape(text);
    FUZZ_CHECK(!escaped.contains(u'<') && !escaped.contains(u'>') && !escaped.contains(u'"'));
    return 0;
}
