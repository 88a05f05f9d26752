#include "webpages/DynamicCollector.h"

#include <QPointer>
#include <QSet>

#include "files/FileHelpers.h"
#include "files/PictureInfo.h"
#include "net/Http.h"
#include "net/Transfer.h"
#include "preview/PreviewPages.h"
#include "run/ErrorWords.h"
#include "run/PictureCache.h"
#include "run/PictureMeasure.h"
#include "run/RunFiles.h"
#include "text/CodePage.h"
#include "text/Errors.h"
#include "text/PageHelpers.h"
#include "text/TextRules.h"
#include "webpages/OriginalPictures.h"
#include "webpages/PageImages.h"

namespace {

QString scratchPicture(const QString& currentPath) { return currentPath + QStringLiteral("/1.jpg"); }

// "NO.01" … "NO.09", "NO.10", "NO.100".
QString parsedCaption(int k)
{
    return QStringLiteral("NO.") + (k < 10 ? QStringLiteral("0") : QString()) + QString::number(k);
}

struct Measured {
    qint64 size;   // -1 when the download failed
    QString address;
    QString sizeText;
    QSize pixels;
    std::optional<bool> original;
    PictureSource source;
};

// A picture the page shows other than by an element is only a guess until its bytes are
// measured: a picture, and no tracker.
bool isPictureOfThePage(const Measured& m)
{
    if (m.source == PictureSource::Element) return m.size >= 0;
    return m.pixels.isValid() && (m.pixels.width() > 1 || m.pixels.height() > 1);
}

// 商品信息 of a row: its size, where it was found unless an element shows it, and whether
// its original was out of reach.
QString rowInfo(const Measured& m)
{
    QString info = m.sizeText;
    const QString label = sourceWords(m.source).label;
    if (!label.isEmpty()) info += QStringLiteral("（") + label + QStringLiteral("）");
    return m.original == false ? withoutOriginal(info) : info;
}

// The pixel floor of ②解析 in words, as its boxes' label puts it; empty when none is set.
QString pixelFloorText(int minWidth, int minHeight)
{
    if (minWidth > 0 && minHeight > 0) return QStringLiteral("宽高不小于 %1 × %2 px").arg(minWidth).arg(minHeight);
    if (minWidth > 0) return QStringLiteral("宽不小于 %1 px").arg(minWidth);
    if (minHeight > 0) return QStringLiteral("高不小于 %1 px").arg(minHeight);
    return {};
}

// Pictures were measured but the floors removed them all: say so, rather than send the
// user scrolling for pictures the page has.
QString allBelowFloorsText(qsizetype found, const QString& threshold, const QString& pixelFloor)
{
    const QString text = QStringLiteral("找到 %1 张图片，但都小于设定的").arg(found);
    if (pixelFloor.isEmpty()) return text + QStringLiteral("大小（%1 KB）").arg(threshold);
    return text + QStringLiteral("大小/尺寸（%1 KB，%2）").arg(threshold, pixelFloor);
}

// The marketplace cut of "①打开": the candidate picture lines of a page text for an
// address (the marketplace domains of `marketplaces`), which of them are rows and the site
// name ("" for no marketplace).
struct MarketplaceCut {
    QString siteName;
    KeepRule keep;            // the lines listed
    Replacements rows;        // on each listed address
    bool utf8Title = false;
    QStringList lines;
};

MarketplaceCut cutMarketplacePictures(const QString& pageText, const QString& address, const MarketSettings& marketplaces)
{
    MarketplaceCut cut;
    const QString trimmed = trimText(address);
    // The first marketplace, in the rule list's order, whose domain the address holds.
    for (const MarketRules& market : allMarketRules()) {
        const OpenRule& rule = market.open;
        const QString domain = marketDomain(market, marketplaces);
        if (rule.isNone() || domain.isEmpty() || !trimmed.contains(domain)) continue;
        QString candidates = textBetween(pageText, market.main.cut.left, market.main.cut.right);
        if (!rule.second.isNone())
            candidates = joinLines(splitLines(candidates)) + textBetween(pageText, rule.second.left, rule.second.right);
        for (const Replacement& r : rule.split) candidates.replace(r.from, r.to);
        cut.lines = splitLines(candidates);
        removeDuplicates(cut.lines);
        cut.siteName = rule.siteName;
        cut.keep = rule.keep;
        cut.rows = rule.rows;
        cut.utf8Title = rule.utf8Title;
        break;
    }
    return cut;
}

} // namespace

// ------------------------------------------------------------------ ①打开

struct PageOpening::State {
    QString address;
    MarketSettings marketplaces;
    Browser* browser = nullptr;
    DynamicPageObserver* watcher = nullptr;
    std::optional<PageText> page;
    bool navigated = false;
    std::optional<Error> notOpened;   // once the browser has told: why the page could not be opened
    bool measuring = false;
    std::optional<int> textLength;
};

PageOpening::PageOpening(const QString& address, const MarketSettings& marketplaces, Browser& browser,
                         const RunStart& start, DynamicPageObserver* observer, QObject* parent)
    : Job(start, observer, parent), d(std::make_unique<State>())
{
    d->address = address;
    d->marketplaces = marketplaces;
    d->browser = &browser;
    d->watcher = observer;
}

PageOpening::~PageOpening() = default;

void PageOpening::begin()
{
    observer().rowsCleared();
    net().start(pageTextRequest(d->address), [this](TransferResult result) {
        d->page = pageTextOf(result, startValues().codePage);
        changed();
    });
}

void PageOpening::advance()
{
    if (!d->page) return;
    if (!d->navigated) {
        d->navigated = true;
        const QString& pageText = d->page->text;
        d->browser->setSilent(true);
        const MarketplaceCut cut = cutMarketplacePictures(pageText, d->address, d->marketplaces);
        QString title = textBetween(pageText, QStringLiteral("<title>"), QStringLiteral("</title>"));
        // A marketplace that writes UTF-8 (JD): a page that does not say so was read in the
        // ANSI code page.
        if (cut.utf8Title && d->page->charset.isEmpty())
            title = QString::fromUtf8(encodeAnsi(title, startValues().codePage));
        observerOrSilent(d->watcher).hintShown(QStringLiteral("当前采集页面：") + trimText(title));

        int number = 0;
        for (QString line : cut.lines) {
            if (!cut.keep.keeps(line)) continue;
            for (const Replacement& replacement : cut.rows) line.replace(replacement.from, replacement.to);
            observer().rowAdded({QStringLiteral("NO.") + QString::number(++number), line, QStringLiteral("商品『1』"),
                                 cut.siteName});
        }
        d->browser->navigate(d->address);
        const QPointer<PageOpening> self(this);
        d->browser->whenOpened([self](const Error& failure) {
            if (!self) return;
            self->d->notOpened = failure;
            self->changed();
        });
        return;
    }
    if (!d->notOpened) return;
    if (d->notOpened->isError()) {
        // Told as the static page tells it, the page's own fetch naming the reason where it
        // failed too; the browser shows why in place of the engine's error page.
        const Error why = d->page->error.isError() ? d->page->error : *d->notOpened;
        m_outcome.failed(failureOf(FailureKind::WebPage, d->address, why));
        observerOrSilent(d->watcher).hintShown(QStringLiteral("当前采集页面：无法打开网页"));
        d->browser->showNotOpened(d->address, reasonOf(why));
        m_outcome.closingMessage = QStringLiteral("打开失败：") + reasonOf(why);
        finish();
        return;
    }
    if (!d->measuring) {
        d->measuring = true;
        setGaugePosition(0);
        const QPointer<PageOpening> self(this);
        d->browser->rootTextLength([self](int length) {
            if (!self) return;
            self->d->textLength = length;
            self->changed();
        });
        return;
    }
    if (!d->textLength) return;
    // The gauge runs once per character of the document's text, so it ends full when there
    // is text; no document, or one without text, leaves its maximum as it was.
    const int length = *d->textLength;
    if (length > 0) {
        setGaugeMaximum(length);
        setGaugePosition(length);
    }
    if (gauge().position() == gauge().maximum()) m_outcome.closingMessage = QStringLiteral("打开完毕点击解析！");
    finish();
}

// ------------------------------------------------------------------ scrolling

void scrollStep(ScrollTimer& timer, const QString& distanceText, const QString& periodText, Browser& browser)
{
    timer.setEnabled(true);
    timer.setPeriod(wholeNumberOf(periodText, QStringLiteral("滚屏速度")));
    int distance = 0;
    try {
        distance = wholeNumberOf(distanceText, QStringLiteral("滚屏范围"));
    } catch (const ConvertError&) {
        // A bad distance would fail again at every tick, one error box after another.
        timer.setEnabled(false);
        throw;
    }
    browser.scrollBy(0, distance);
}

QString stopScrolling(ScrollTimer& timer)
{
    timer.setEnabled(false);
    return QStringLiteral("滚屏结束，点击解析吧！");
}

// ------------------------------------------------------------------ pictures shown while scrolling

struct ShownPictures::State {
    Browser* browser = nullptr;
    PictureCache cache;
    const OriginalRules* rules = nullptr;
    QSet<QString> asked;   // read, or being read
    QSet<QString> kept;
    int reading = 0;       // reads not answered yet
    explicit State(const QString& folder) : cache(folder) {}
};

ShownPictures::ShownPictures(Browser& browser, const QString& cacheFolder, const OriginalRules& rules)
    : d(std::make_shared<State>(cacheFolder))
{
    d->browser = &browser;
    d->rules = &rules;
}

ShownPictures::~ShownPictures() = default;

void ShownPictures::takeLoaded()
{
    ++d->reading;
    const std::weak_ptr<State> weak = d;
    d->browser->images(false, [weak](const QList<PageImage>& images) {
        const std::shared_ptr<State> s = weak.lock();
        if (!s) return;
        // Those whose place shows what they name, loaded: the others are read later, or fetched.
        QStringList fresh;
        for (const FoundPicture& picture : picturesOfPage(images, false, *s->rules))
            if (!s->asked.contains(picture.address)) fresh << picture.address;
        QSet<QString> loaded;
        for (const PageImage& image : images)
            if (image.natural.isValid()) loaded.insert(image.current);
        fresh.removeIf([&loaded](const QString& address) { return !loaded.contains(address); });
        if (fresh.isEmpty()) {
            --s->reading;
            return;
        }
        for (const QString& address : std::as_const(fresh)) s->asked.insert(address);
        s->browser->loadedBytes(fresh, [weak, fresh](const QList<QByteArray>& bytes) {
            const std::shared_ptr<State> state = weak.lock();
            if (!state) return;
            for (qsizetype i = 0; i < bytes.size() && i < fresh.size(); ++i)
                if (!bytes.at(i).isEmpty() && state->cache.keepShown(fresh.at(i), bytes.at(i)))
                    state->kept.insert(fresh.at(i));
            --state->reading;
        });
    });
}

bool ShownPictures::settled() const { return d->reading == 0; }

const QSet<QString>& ShownPictures::kept() const { return d->kept; }

// ------------------------------------------------------------------ ②解析

struct PageParse::State {
    ParseRequest request;
    Browser* browser = nullptr;
    DynamicPageObserver* watcher = nullptr;
    std::optional<QStringList> addresses;     // the document's pictures, once it answered
    QList<PictureSource> sources;             // where each of them was found
    QSet<int> typedByAnswer;                  // those only their answer's type makes pictures
    QList<std::optional<bool>> originals;     // where a rule rewrote the address: whether its original is used
    std::unique_ptr<PictureCache> cache;
    std::unique_ptr<OriginalChoosing> choosing;
    std::unique_ptr<PictureMeasuring> measuring;
    QList<Measured> measured;
    QString lastMeasured;                     // the address of the last picture measured
    enum class Shown { NotAsked, Asked, Kept } shown = Shown::NotAsked;   // the browser's copies
};

PageParse::PageParse(const ParseRequest& request, Browser& browser, const RunStart& start,
                     DynamicPageObserver* observer, QObject* parent)
    : Job(start, observer, parent), d(std::make_unique<State>())
{
    d->request = request;
    d->browser = &browser;
    d->watcher = observer;
}

PageParse::~PageParse() = default;

DynamicPageObserver& PageParse::watcher() { return observerOrSilent(d->watcher); }

void PageParse::begin()
{
    setGaugePosition(0);
    const QPointer<PageParse> self(this);
    d->browser->images(d->request.moreSources, [self](const QList<PageImage>& images) {
        if (!self) return;
        // Placeholders and trackers are no pictures of the page: never fetched, never counted.
        QStringList addresses;
        for (const FoundPicture& picture : picturesOfPage(images, self->d->request.moreSources, *self->d->request.rules)) {
            if (picture.typedByAnswer) self->d->typedByAnswer.insert(int(addresses.size()));
            addresses << picture.address;
            self->d->sources << picture.source;
        }
        self->d->addresses = addresses;
        self->changed();
    });
}

void PageParse::advance()
{
    if (!d->addresses) return;
    if (d->addresses->isEmpty()) {
        list();   // nothing on the page: said as when nothing is kept
        return;
    }
    if (!d->cache) {
        // Each picture is downloaded once, into the session's cache, where ③保存 finds it
        // again; its size, size text and pixel size come from that file.
        d->cache = std::make_unique<PictureCache>(d->request.pictureCacheFolder);
        d->originals = QList<std::optional<bool>>(d->addresses->size());
        if (d->request.originals) {
            // The originals land in the cache, so measuring them fetches nothing more.
            d->choosing = std::make_unique<OriginalChoosing>(net(), *d->cache, *d->addresses, *d->request.rules,
                                                             [this](int done, int total) {
                                                                 setGaugeMaximum(total);
                                                                 setGaugePosition(done);
                                                             },
                                                             [this] { changed(); });
        }
    }
    if (d->request.measureLoaded && !d->request.originals && d->shown != State::Shown::Kept) {
        // What the browser loaded is measured from its copy; only the rest is fetched.
        if (d->shown == State::Shown::NotAsked) {
            d->shown = State::Shown::Asked;
            QStringList unread;
            for (const QString& address : std::as_const(*d->addresses))
                if (!(d->request.shownAhead.contains(address) && d->cache->adoptKept(address))) unread << address;
            const QPointer<PageParse> self(this);
            d->browser->loadedBytes(unread, [self, unread](const QList<QByteArray>& bytes) {
                if (!self) return;
                for (qsizetype i = 0; i < bytes.size() && i < unread.size(); ++i)
                    if (!bytes.at(i).isEmpty()) self->d->cache->keepShown(unread.at(i), bytes.at(i));
                self->d->shown = State::Shown::Kept;
                self->changed();
            });
        }
        if (d->shown != State::Shown::Kept) return;
    }
    if (d->choosing) {
        d->choosing->advance();
        if (!d->choosing->done()) return;
        const QList<PictureSource> sources = d->sources;
        const QSet<int> typedByAnswer = d->typedByAnswer;
        d->addresses->clear();
        d->sources.clear();
        d->typedByAnswer.clear();
        d->originals.clear();
        for (const OriginalChoice& choice : d->choosing->choices()) {
            if (typedByAnswer.contains(choice.index)) d->typedByAnswer.insert(int(d->addresses->size()));
            *d->addresses << choice.address;
            d->sources << sources.at(choice.index);
            d->originals << choice.original;
        }
        d->choosing.reset();
        setGaugePosition(0);
    }
    if (!d->measuring) measure();
    d->measuring->advance();
    if (!d->measuring->done()) return;
    list();
}

void PageParse::measure()
{
    d->measuring = std::make_unique<PictureMeasuring>(
        net(), *d->cache, *d->addresses,
        [this](int i, const MeasuredPicture& picture) {
            const QString& address = d->addresses->at(i);
            // A guessed place whose bytes are no picture, or one that only its answer could
            // make a picture, was only a wrong guess: no row, no failure.
            const bool guess = d->sources.at(i) != PictureSource::Element;
            if (picture.failure && !d->typedByAnswer.contains(i)
                && (!guess || picture.failure->word != QLatin1String("not_a_picture")))
                m_outcome.failed(*picture.failure);
            const bool ok = !picture.file.isEmpty();
            if (ok) d->lastMeasured = address;
            const QString sizeText = ok ? byteSizeText(picture.bytes) : QString();
            d->measured.append(
                {picture.bytes, address, sizeText, picture.pixels, d->originals.at(i), d->sources.at(i)});
            setGaugeMaximum(int(d->addresses->size()));
            stepGauge();
        },
        [this] { changed(); }, d->typedByAnswer);
}

// The measured pictures above the threshold and the floors: the rows, the preview and the
// closing message.
void PageParse::list()
{
    const ParseRequest& request = d->request;
    const QString scratch = scratchPicture(request.currentPath);
    // The scratch picture holds the last picture measured; once the listing below has kept
    // pictures, the last one kept.
    if (!d->lastMeasured.isEmpty()) d->cache->copyTo(d->lastMeasured, scratch);

    QList<Measured> kept;
    QSet<QByteArray> keptBytes;   // with more sources: the listed pictures' SHA-256
    qsizetype found = 0;          // pictures that could be measured
    int minWidth = 0;
    int minHeight = 0;
    for (const Measured& m : std::as_const(d->measured)) {
        // Every box is read for every picture, so a bad one fails as soon as it is met.
        const qint64 above = qint64(wholeNumberOf(request.threshold, QStringLiteral("提取大于（KB）"))) * 1024;
        minWidth = wholeNumberOf(request.minWidth, QStringLiteral("宽不小于（px）"));
        minHeight = wholeNumberOf(request.minHeight, QStringLiteral("高不小于（px）"));
        if (!isPictureOfThePage(m)) continue;
        ++found;
        if (m.size <= above || !meetsPixelMinimum(m.pixels, minWidth, minHeight)) continue;
        if (request.moreSources) {
            // Another source's copy of a listed picture (og:image of the main picture under
            // an address of its own) is that picture.
            const QByteArray sha = sha256OfFile(d->cache->fileFor(m.address));
            if (m.source != PictureSource::Element && keptBytes.contains(sha)) continue;
            keptBytes.insert(sha);
        }
        kept.append(m);
    }
    const QString pixelFloor = pixelFloorText(minWidth, minHeight);

    observer().rowsCleared();
    setGaugePosition(0);
    QList<ImageRow> rows;
    for (int k = 1; k <= kept.size(); ++k) {
        const Measured& m = kept.at(k - 1);
        rows << ImageRow{parsedCaption(k), m.address, rowInfo(m), QStringLiteral("图片"), m.pixels, m.original,
                         request.moreSources ? sourceWords(m.source).word : QString()};
        observer().rowAdded(rows.last());
        setGaugeMaximum(int(kept.size()));
        stepGauge();
        setCounter(QString::number(rows.size()));
    }
    setCounter(QString::number(kept.size()));
    if (!kept.isEmpty()) d->cache->copyTo(kept.last().address, scratch);

    if (kept.isEmpty()) {
        m_outcome.closingMessage = found > 0 ? allBelowFloorsText(found, request.threshold, pixelFloor)
                                             : QStringLiteral("啊哦！啥玩意没有，请点击滚屏加载到页面底部后在点我吧！");
        finish();
        return;
    }
    const QString floors = pixelFloor.isEmpty() ? QString() : QStringLiteral(" 且") + pixelFloor;
    watcher().countShown(QStringLiteral("成功解析大于 ") + request.threshold + QStringLiteral(" KB") + floors
                         + QStringLiteral(", 的图片为 ") + counter() + QStringLiteral(" 张！"));

    setGaugePosition(0);
    QStringList tiles;
    for (const ImageRow& row : std::as_const(rows)) {
        tiles << dynamicTileLine(row);
        setGaugeMaximum(int(kept.size()));
        stepGauge();
    }
    const QString previewPath = previewFilePath(request.currentPath);
    writeRunFile(previewPath, tiledPreviewPage(tiles, request.previewHeight, startValues().codePage));
    watcher().previewWritten(previewPath);
    m_outcome.closingMessage = QStringLiteral("网页图片预览生成完毕，可以点击原图查看或者调整缩略图尺寸查看缩略图！");
    finish();
}
