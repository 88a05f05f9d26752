/*
 * Lists the pictures of one web page from its raw text, and can rebuild those rows from an edited
 * list. The page text is cut after each picture extension and quote so that addresses end their
 * own lines; lines holding a format entry are cleaned to bare host-and-path pieces, numbered by
 * pieceFates, and turned into rows by rowAddress. StaticPageCollection runs this as a job: begin
 * fetches the page into its State, and advance lists the pictures once the page has arrived. With
 * 原图 set, advance then drives OriginalChoosing until it is done before it emits the held rows and
 * finishes.
 */
#include "webpages/StaticCollector.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

#include "net/Http.h"
#include "run/PictureCache.h"
#include "text/PageHelpers.h"
#include "text/TextRules.h"
#include "webpages/OriginalPictures.h"

namespace {

// The info and site columns of every row, in the run and in correctedRows alike.
const QString kInfo = QStringLiteral("图片");
const QString kSite = QStringLiteral("网站");

// Line breaks go in behind every extension and every quote.
const QStringList kBreakAfter = {
    QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
    QStringLiteral(".gif"), QStringLiteral("\""), QStringLiteral("'"),
};

// Each is removed wherever it occurs, not only at the start.
const QStringList kRootRemovals = {
    QStringLiteral("http://"), QStringLiteral("https://"),
    QStringLiteral("/index.html"), QStringLiteral("/index.htm"),
};

// Longest first, so "//.." is not taken for "/".
const QStringList kRelativePrefixes = {
    QStringLiteral("//.."), QStringLiteral("/.."), QStringLiteral("//"),
    QStringLiteral("../"), QStringLiteral("./"), QStringLiteral("/"),
};

// Works on a copy, so calls can be nested without touching the caller's text.
QString removed(QString text, const QString& what) { return text.remove(what); }

// Strips at most one prefix, the first in list order that matches: "//..img/a.jpg" becomes
// "img/a.jpg".
QString stripRelativePrefix(const QString& piece)
{
    for (const QString& prefix : kRelativePrefixes)
        if (piece.startsWith(prefix)) return piece.mid(prefix.size());
    return piece;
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
    // `<img src="/img/a.jpg"/>` becomes the lines `<img src="`, `/img/a.jpg`, `"` and `/>`, so the
    // address stands alone on its line.
    for (const QString& mark : kBreakAfter) text.replace(mark, mark + QStringLiteral("\r\n"));
    return splitLines(text);
}

QString cleanPiece(const QString& piece)
{
    // Removes every "background:" and "background-image:" in the piece.
    QString text = removed(removed(piece, QStringLiteral("background:")), QStringLiteral("background-image:"));
    // In a srcset, the candidate before this one leaves its descriptor and comma in front.
    static const QRegularExpression descriptor(QStringLiteral("^\\d+(?:\\.\\d+)?[wxh]\\s*,\\s*"));
    // For a srcset "a.jpg 1x, b.jpg 2x", the second line " 1x, b.jpg" is trimmed to "1x, b.jpg"
    // and then left as "b.jpg".
    text = trimText(text).remove(descriptor);
    // A piece that held "url(" is split at that point when listPictures joins the pieces and
    // splits them into lines again.
    text = trimText(text).replace(QStringLiteral("url("), QStringLiteral("\r\n"));
    // Every ".." is removed anywhere, so "../img/a.jpg" becomes "/img/a.jpg", and its "/" is
    // stripped below.
    text = removed(trimText(text), QStringLiteral(".."));
    text = removed(trimText(text), QStringLiteral("http://"));
    text = removed(trimText(text), QStringLiteral("https://"));
    return stripRelativePrefix(trimText(text));
}

// With ".jpg,.png,", the line "a.jpg?b.png" is kept twice, once for each entry it contains.
QStringList picturePieces(const QStringList& pageLines, const QString& formats)
{
    // A trailing comma leaves an empty entry, which must match nothing.
    const QStringList entries = formats.split(QLatin1Char(','));
    QStringList pieces;
    for (const QString& line : pageLines)
        for (const QString& entry : entries)
            if (!entry.isEmpty() && line.contains(entry)) pieces << line;
    // Lines are matched before they are cleaned, so an entry is looked for in the raw line.
    for (QString& piece : pieces) piece = cleanPiece(piece);
    return pieces;
}

QString rowAddress(const QString& line, const QString& root, const QStringList& hostMarks)
{
    for (const QString& mark : hostMarks)
        if (line.contains(mark)) return QStringLiteral("http://") + line;
    return QStringLiteral("http://") + root + QLatin1Char('/') + line;
}

// For the lines "a.jpg", "img/a.jpg", "img/abcdef.jpg" and "img/abcdef.jpg", the fates are
// NotACandidate 0, TooShortForRow 1, Row 2 and Repeat 2.
QList<PieceFate> pieceFates(const QStringList& memoLines, bool corrected)
{
    QList<PieceFate> fates;
    QHash<QString, int> numbered;   // each candidate's number, by its text
    int candidates = 0;
    for (const QString& line : memoLines) {
        if (line.size() <= 5) {
            fates.append({PieceFate::Kind::NotACandidate, 0});
        } else if (!corrected && numbered.contains(line)) {
            fates.append({PieceFate::Kind::Repeat, numbered.value(line)});
        } else {
            // When corrected, a repeat is inserted again under a new number, and that number
            // replaces the old one.
            numbered.insert(line, ++candidates);
            const bool row = corrected || line.size() > 12;
            fates.append({row ? PieceFate::Kind::Row : PieceFate::Kind::TooShortForRow, candidates});
        }
    }
    return fates;
}

// ------------------------------------------------------------------ the run

struct StaticPageCollection::State {
    // Set by begin's reply and read only by advance; listed makes sure listPictures runs once,
    // however often advance is called.
    StaticPageRequest request;
    StaticPageObserver* watcher = nullptr;
    bool pageArrived = false;
    QString pageText;
    Error pageError;
    bool listed = false;
    QList<ImageRow> rows;                       // with 原图 they wait for their originals
    // Declared before originals, which is given *cache, so originals is destroyed first.
    std::unique_ptr<PictureCache> cache;
    std::unique_ptr<OriginalChoosing> originals;
};

StaticPageCollection::StaticPageCollection(const StaticPageRequest& request, const RunStart& start,
                                           StaticPageObserver* observer, QObject* parent)
    : Job(start, observer, parent), d(std::make_unique<State>())
{
    d->request = request;
    // Job takes the same observer; this typed pointer is kept for the calls that only the static
    // page makes.
    d->watcher = observer;
}

StaticPageCollection::~StaticPageCollection() = default;

StaticPageObserver& StaticPageCollection::watcher() { return observerOrSilent(d->watcher); }

void StaticPageCollection::begin()
{
    net().start(pageTextRequest(d->request.address), [this](TransferResult result) {
        // The page is decoded with the run's code page, and its error is kept for advance to
        // report.
        const PageText page = pageTextOf(result, startValues().codePage);
        d->pageText = page.text;
        d->pageError = page.error;
        d->pageArrived = true;
        changed();
    });
}

void StaticPageCollection::advance()
{
    if (!d->pageArrived) return;
    if (!d->listed) {
        d->listed = true;
        // A page that cannot be fetched is the run's failure: it lists nothing.
        if (d->pageError.isError()) m_outcome.failed(failureOf(FailureKind::WebPage, d->request.address, d->pageError));
        listPictures(d->pageText);
        // The text is needed only for listing, so it is not kept for the rest of the run.
        d->pageText.clear();
    }
    if (d->originals) {
        d->originals->advance();
        // Returns while choosing is still under way; advance is called again later and skips the
        // listing, because listed is already set.
        if (!d->originals->done()) return;
        const QList<OriginalChoice> choices = d->originals->choices();
        for (const OriginalChoice& choice : choices) {
            // choice.index points into d->rows, which is in the same order as the addresses handed
            // to OriginalChoosing.
            ImageRow row = d->rows.at(choice.index);
            row.address = choice.address;
            row.original = choice.original;
            row.pixels = choice.picture.pixels;
            if (choice.original == false) row.info = withoutOriginal(row.info);
            observer().rowAdded(row);
        }
        // Counts the rows actually emitted, so rows dropped while the originals were chosen are
        // not counted.
        setCounter(QString::number(choices.size()));
        // Once reset, a later advance goes straight to finishing.
        d->originals.reset();
    }
    m_outcome.closingMessage = QStringLiteral("页面主图采集完毕！");
    finish();
}

void StaticPageCollection::listPictures(const QString& pageText)
{
    const StaticPageRequest& request = d->request;
    watcher().webNameShown(trimText(textBetween(pageText, QStringLiteral("<title>"), QStringLiteral("</title>"))));
    const QStringList pageLines = pageLinesOf(pageText);
    const QString root = siteRootOf(request.address);
    watcher().siteRootShown(root);

    observer().rowsCleared();
    setGaugePosition(0);

    // The pieces are shown one a line, and read back from there.
    const QStringList memo = splitLines(joinLines(picturePieces(pageLines, request.formats)));
    watcher().piecesShown(memo);
    const QList<PieceFate> fates = pieceFates(memo);
    int candidates = 0;
    // The highest candidate number becomes the gauge maximum; too-short candidates count toward it
    // but make no row.
    for (const PieceFate& fate : fates) candidates = std::max(candidates, fate.number);

    const QStringList hostMarks = {QStringLiteral(".com"), QStringLiteral(".cn"), QStringLiteral(".net")};
    for (int i = 0; i < memo.size(); ++i) {
        if (fates.at(i).kind != PieceFate::Kind::Row) continue;
        const ImageRow row{QStringLiteral("NO.") + QString::number(fates.at(i).number),
                           rowAddress(memo.at(i), root, hostMarks), kInfo, kSite};
        // With 原图, rows are held back until their originals are chosen instead of being shown now.
        if (request.originals) d->rows << row;
        else observer().rowAdded(row);
        stepGauge();
        setGaugeMaximum(candidates);
        setCounter(QString::number(gauge().position()));
    }
    if (!request.originals) return;
    // The rows wait for their originals: each with its original where the rules name one
    // that can be fetched, a row whose address came out as an earlier one's dropped.
    QStringList addresses;
    for (const ImageRow& row : d->rows) addresses << row.address;
    d->cache = std::make_unique<PictureCache>(request.pictureCacheFolder);
    // No progress callback is given; changed() is its completion callback, which brings advance
    // back.
    d->originals = std::make_unique<OriginalChoosing>(net(), *d->cache, addresses, *request.rules,
                                                      std::function<void(int, int)>(), [this] { changed(); });
}

// Unchecking ".jpg," in ".jpg,.png," leaves ".png,".
QString toggledFormats(const QString& formats, const QString& entry, bool checked)
{
    QString text = formats;
    if (checked) text += entry;
    else text.remove(entry);
    return text;
}

// The candidates are numbered as the collector numbers them, except that a repeat takes a fresh
// number.
QList<ImageRow> correctedRows(const QStringList& memoLines, const QString& root)
{
    // Unlike the collector: every candidate makes a row, repeats too, and no ".net".
    const QList<PieceFate> fates = pieceFates(memoLines, true);
    const QStringList hostMarks = {QStringLiteral(".com"), QStringLiteral(".cn")};
    QList<ImageRow> rows;
    for (int i = 0; i < memoLines.size(); ++i)
        if (fates.at(i).kind == PieceFate::Kind::Row)
            rows << ImageRow{QStringLiteral("NO.") + QString::number(fates.at(i).number),
                             rowAddress(memoLines.at(i), root, hostMarks), kInfo, kSite};
    return rows;
}
