#include "webpages/StaticCollector.h"

#include <QRegularExpression>

#include "net/Http.h"
#include "run/PictureCache.h"
#include "text/PageHelpers.h"
#include "text/TextRules.h"
#include "webpages/OriginalPictures.h"

namespace {

const QString kInfo = QStringLiteral("图片");
const QString kSite = QStringLiteral("网站");

// Line breaks go in behind every extension and every quote.
const QStringList kBreakAfter = {
    QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
    QStringLiteral(".gif"), QStringLiteral("\""), QStringLiteral("'"),
};

const QStringList kRootRemovals = {
    QStringLiteral("http://"), QStringLiteral("https://"),
    QStringLiteral("/index.html"), QStringLiteral("/index.htm"),
};

// Longest first, so "//.." is not taken for "/".
const QStringList kRelativePrefixes = {
    QStringLiteral("//.."), QStringLiteral("/.."), QStringLiteral("//"),
    QStringLiteral("../"), QStringLiteral("./"), QStringLiteral("/"),
};

QString removed(QString text, const QString& what) { return text.remove(what); }

QString stripRelativePrefix(const QString& piece)
{
    for (const QString& prefix : kRelativePrefixes)
        if (piece.startsWith(prefix)) return piece.mid(prefix.size());
    return piece;
}

// The rows, each with its original where the rules name one that can be fetched (its
// pixel size then known), a row whose original could not be used marked so, and a row
// whose address came out as an earlier one's dropped.
void addOriginalRows(Surface& surface, const QList<ImageRow>& rows, const OriginalRules& rules)
{
    QStringList addresses;
    for (const ImageRow& row : rows) addresses << row.address;
    TransferSession net = transfersFor(surface);
    const PictureCache cache(surface.pictureCacheFolder());
    for (const OriginalChoice& choice : chooseOriginals(net, cache, addresses, rules)) {
        ImageRow row = rows.at(choice.index);
        row.address = choice.address;
        row.original = choice.original;
        row.pixels = choice.picture.pixels;
        if (choice.original == false) row.info = withoutOriginal(row.info);
        surface.addRow(row);
    }
    surface.setCounter(QString::number(surface.rowCount()));
}

} // namespace

QString siteRootOf(const QString& address)
{
    QString root = address;
    for (const QString& what : kRootRemovals) root.remove(what);
    if (root.endsWith(QLatin1Char('/'))) root.chop(1);
    return root;
}

QStringList pageLinesOf(const QString& pageText)
{
    QString text = pageText;
    for (const QString& mark : kBreakAfter) text.replace(mark, mark + QStringLiteral("\r\n"));
    return splitLines(text);
}

QString cleanPiece(const QString& piece)
{
    QString text = removed(removed(piece, QStringLiteral("background:")), QStringLiteral("background-image:"));
    // In a srcset, the candidate before this one leaves its descriptor and comma in front.
    static const QRegularExpression descriptor(QStringLiteral("^\\d+(?:\\.\\d+)?[wxh]\\s*,\\s*"));
    text = trimText(text).remove(descriptor);
    text = trimText(text).replace(QStringLiteral("url("), QStringLiteral("\r\n"));
    text = removed(trimText(text), QStringLiteral(".."));
    text = removed(trimText(text), QStringLiteral("http://"));
    text = removed(trimText(text), QStringLiteral("https://"));
    return stripRelativePrefix(trimText(text));
}

QStringList picturePieces(const QStringList& pageLines, const QString& formats, const std::function<void()>& pump)
{
    // A trailing comma leaves an empty entry, which must match nothing.
    const QStringList entries = formats.split(QLatin1Char(','));
    QStringList pieces;
    for (const QString& line : pageLines) {
        for (const QString& entry : entries) {
            if (!entry.isEmpty() && line.contains(entry)) pieces << line;
            pump();
        }
    }
    for (QString& piece : pieces) {
        piece = cleanPiece(piece);
        pump();
    }
    return pieces;
}

QString rowAddress(const QString& line, const QString& root, const QStringList& hostMarks)
{
    for (const QString& mark : hostMarks)
        if (line.contains(mark)) return QStringLiteral("http://") + line;
    return QStringLiteral("http://") + root + QLatin1Char('/') + line;
}

void collectStaticPage(Surface& surface, StaticPageSurface& page, const OriginalRules& rules)
{
    TransferSession net = transfersFor(surface);
    const QString pageText = UrlGetStr(net, page.webAddress(), surface.settings().codePage);
    page.setWebName(trimText(SubString(pageText, QStringLiteral("<title>"), QStringLiteral("</title>"))));
    const QStringList pageLines = pageLinesOf(pageText);
    page.setSiteRoot(siteRootOf(page.webAddress()));

    surface.clearRows();
    surface.setGaugePosition(0);

    const QStringList pieces = picturePieces(pageLines, page.formats(), [&surface] { surface.pumpMessages(); });
    page.setMemoLines(splitLines(joinLines(pieces)));
    QStringList candidates;
    for (const QString& line : page.memoLines()) {
        if (line.size() > 5) candidates << line;
        surface.pumpMessages();
    }
    removeDuplicates(candidates, [&surface] { surface.pumpMessages(); });

    const bool originals = page.originals();
    QList<ImageRow> rows;   // with 原图 they wait for their originals
    const QStringList hostMarks = {QStringLiteral(".com"), QStringLiteral(".cn"), QStringLiteral(".net")};
    for (int i = 0; i < candidates.size(); ++i) {
        const QString& line = candidates.at(i);
        if (line.size() <= 12) continue;
        const ImageRow row{QStringLiteral("NO.") + QString::number(i + 1),
                           rowAddress(line, page.siteRoot(), hostMarks), kInfo, kSite};
        if (originals) rows << row;
        else surface.addRow(row);
        surface.stepGauge();
        surface.setGaugeMaximum(int(candidates.size()));
        surface.setCounter(QString::number(surface.gauge().position()));
        surface.pumpMessages();
    }
    if (originals) addOriginalRows(surface, rows, rules);

    surface.showMessage(QStringLiteral("页面主图采集完毕！"));
    page.showImageListTab();
}

void toggleFormat(StaticPageSurface& page, const QString& entry, bool checked)
{
    QString formats = page.formats();
    if (checked) formats += entry;
    else formats.remove(entry);
    page.setFormats(formats);
}

void correctAddresses(Surface& surface, StaticPageSurface& page)
{
    surface.clearRows();
    surface.setGaugePosition(0);

    QStringList kept;
    for (const QString& line : page.memoLines())
        if (line.size() > 5) kept << line;

    // Unlike the collector: every kept line makes a row, repeats stay, no ".net".
    const QStringList hostMarks = {QStringLiteral(".com"), QStringLiteral(".cn")};
    for (int k = 1; k <= kept.size(); ++k) {
        surface.addRow({QStringLiteral("NO.") + QString::number(k),
                        rowAddress(kept.at(k - 1), page.siteRoot(), hostMarks), kInfo, kSite});
        surface.stepGauge();
        surface.setGaugeMaximum(int(kept.size()));
    }

    page.showImageListTab();
    surface.showMessage(QStringLiteral("纠错完毕，验看效果吧！"));
}
