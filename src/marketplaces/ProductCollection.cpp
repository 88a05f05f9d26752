#include "marketplaces/ProductCollection.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <optional>

#include "files/FileHelpers.h"
#include "files/PictureInfo.h"
#include "files/ReplacingFile.h"
#include "files/TextFile.h"
#include "marketplaces/ProductPageData.h"
#include "net/Http.h"
#include "net/OrderedTransfers.h"
#include "net/PictureJob.h"
#include "run/ErrorWords.h"
#include "run/Manifest.h"
#include "run/PictureCommit.h"
#include "run/RunFiles.h"
#include "text/Errors.h"
#include "text/FolderNames.h"
#include "text/PageHelpers.h"
#include "text/TextRules.h"

namespace {

// No more products are fetched and planned ahead of the one committed than this.
constexpr int kMostProductsAhead = 64;

QString extensionOf(const QString& address, ExtensionRule rule)
{
    switch (rule) {
    case ExtensionRule::Plain: return extensionFor(address);
    case ExtensionRule::Dotted: return dottedExtensionFor(address);
    case ExtensionRule::JpgOnly:
        return address.contains(QLatin1String("jpg")) ? QStringLiteral(".jpg") : QString();
    }
    return QString();
}

QStringList replaced(QStringList lines, const Replacements& replacements)
{
    for (const Replacement& r : replacements) lines = replaceAll(lines, r.from, r.to);
    return lines;
}

// Keep filter, duplicate removal and the rewrites that follow them.
QStringList cleaned(const QStringList& lines, const PictureList& list)
{
    QStringList kept;
    for (const QString& line : lines)
        if (list.keep.keeps(line)) kept << line;
    if (list.removeDuplicates) removeDuplicates(kept);
    return replaced(kept, list.afterKeep);
}

// The size test: whole kilobytes strictly above the threshold; an unknown size never passes.
bool passesSizeTest(qint64 size, int threshold) { return size >= 0 && size / 1024 > threshold; }

// Whether the answer says the kept picture did not change: a 304 to the conditional
// request, or, where the server vouches for nothing, the same bytes again.
bool unchangedBy(const TransferResult& answer, const ManifestEntry& kept)
{
    if (answer.transportOk() && answer.status == 304) return true;
    return answer.ok() && answer.file && answer.sha256 == kept.sha256;
}

// "/主图/" → "主图"
QString stageOf(const PictureList& list) { return list.folder.mid(1, list.folder.size() - 2); }

bool isBlank(const QString& line) { return line.trimmed().isEmpty(); }

// A step without a transfer.
OrderedTransfers::Step step(std::function<void()> commit)
{
    return OrderedTransfers::Step{std::nullopt, [commit = std::move(commit)](TransferResult*) { commit(); }};
}

QString sameFolderKey(const QString& folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

// A rule set's stage for pictures a page states: its folder, extension rule and size
// test, nothing put in front of the addresses (they are whole).
PictureList statedPictures(PictureList list)
{
    list.prefix.clear();
    list.prefixUnless.clear();
    return list;
}

// `addresses` as their originals, each once.
QStringList originalsOf(QStringList addresses, const OriginalRules& rules)
{
    for (QString& address : addresses) address = rules.originalOf(address);
    removeDuplicates(addresses);
    return addresses;
}

} // namespace

// One memo line, from its page to its last description picture.
struct ProductCollection::Product {
    int index = 0;
    QString address;

    // its page
    bool pageAsked = false;
    bool pageArrived = false;
    std::optional<TransferResult> page;   // none for a blank line, which is never asked for
    bool read = false;                    // what failed, the rules' lists or the page's data are known
    QString html;                         // its text, until its plan is made
    QString pageAddress;                  // where its page came from, after redirects

    // what its rules find: the lists cut and cleaned
    QStringList mainLines, colourLines, pageCutDescLines;

    // where they find nothing: what the page states, and the page as the browser shows it
    bool byPageData = false;
    std::optional<ProductPageData> pageData;
    bool rendering = false;               // the browser is showing it
    int renderTicket = 0;
    std::optional<RenderedPage> rendered;
    QString descriptionText;              // its description, for "[源描述].txt"
    QStringList shownDescLines;           // the pictures the rendered page shows besides
    QSet<QByteArray> savedBytes;          // of the pictures saved for it, by SHA-256

    // its plan, made when the page is in
    bool planned = false;
    bool begun = false;    // its commit has started
    bool ended = false;    // its commit has ended
    bool noProduct = false;               // an error page, a blank line, no picture: nothing is made for it
    std::optional<Failure> pageFailure;
    std::optional<RunError> endsRun;      // the error its turn ends the run with
    QString title;
    QString folder;                       // the save root followed by the folder name
    bool ownFolder = false;               // the product folder is not the save root itself
    Error folderFailure;                  // why the product folder could not be made
    QStringList madeAhead;                // the folders its plan made, outermost first
    Manifest manifest;                    // what the product folder holds, and where it came from
    QString manifestWarning;              // why the manifest found there was passed over
    bool manifestFailed = false;

    // its description, where the text is fetched
    QString descAddress;
    int descGap = 0;                      // its place in the queue while the text is on its way
    bool descArrived = false;
    std::optional<TransferResult> descPage;
};

// One picture of a stage, as its plan made it.
struct ProductCollection::Picture {
    PictureJob job;
    QString stage;
    int index = 0;
    int count = 0;
    bool sizeTest = false;
    bool shownBesides = false;              // a rendered page's picture: pixel floors, and each bytes once
    std::optional<ManifestEntry> earlier;   // what an earlier run saved in its place, unchanged on disk
    std::optional<ManifestEntry> declined;  // too small in an earlier run, by an answer still fresh
};

ProductCollection::ProductCollection(const CollectionRequest& request, const RunStart& start,
                                     CollectionObserver* observer, QObject* parent)
    : Job(start, observer, parent), m_request(request), m_watcher(observer)
{
    m_products.resize(size_t(m_request.lines.size()));
    for (int i = 0; i < int(m_products.size()); ++i) {
        m_products[size_t(i)].index = i;
        m_products[size_t(i)].address = m_request.lines.at(i);
    }
}

ProductCollection::~ProductCollection() { cancelRenders(); }

CollectionObserver& ProductCollection::watcher() { return observerOrSilent(m_watcher); }

void ProductCollection::begin()
{
    // A save root nothing can be saved in ends the run before any page is asked for. The
    // product folders are the root followed by a title: they are made where "<root>x" is.
    requireSaveFolder(QFileInfo(m_request.saveRoot + QLatin1Char('x')).absolutePath());
    if (m_request.rules->clearsImageList) observer().rowsCleared();
    m_queue = std::make_unique<OrderedTransfers>(net(), OrderedTransfers::lookaheadFor(net().limits()),
                                                 [this] { changed(); });
    changed();
}

void ProductCollection::advance()
{
    askForPages();
    readPages();
    planProducts();
    fillDescriptions();
    m_queue->advance();
    if (isFinished()) return;   // a commit ended the run (it was stopped from what it was told)
    if (m_queue->drained()) {
        m_outcome.closingMessage = QStringLiteral("采集完毕！");
        m_outcome.folderToOpen = m_request.saveRoot;
        finish();
    }
}

// ------------------------------------------------------------------ ahead of the commit

// The pages of the next products are asked for while the pictures known ahead of the
// commit are too few to keep every connection busy: at least a few products ahead, at most
// a bounded window, no more pages at once than a host takes.
void ProductCollection::askForPages()
{
    const NetworkLimits& limits = net().limits();
    const int fewest = std::max(2, limits.perHost);
    const int most = std::max(fewest, kMostProductsAhead);
    const int enoughPictures = 2 * OrderedTransfers::lookaheadFor(limits);
    for (int i = std::max(m_committing, m_nextToPlan); i < int(m_products.size()) && !m_planningHalted; ++i) {
        Product& p = m_products[size_t(i)];
        if (p.pageAsked) continue;
        const int ahead = i - m_committing;
        if (ahead >= most || (ahead >= fewest && m_queue->pendingTransfers() >= enoughPictures)) break;
        if (m_pagesOnTheirWay >= fewest) break;
        p.pageAsked = true;
        if (isBlank(p.address)) {
            p.pageArrived = true;
            continue;
        }
        const TransferRequest request =
            m_request.rules->fetch == PageFetch::BrowserLike ? webPageRequest(p.address) : pageTextRequest(p.address);
        ++m_pagesOnTheirWay;
        net().start(request, [this, i](TransferResult result) {
            --m_pagesOnTheirWay;
            Product& arrived = m_products[size_t(i)];
            arrived.page = std::move(result);
            arrived.pageArrived = true;
            changed();
        });
    }
}

// The pages in, ahead of their plans: each read once, so a page that needs the browser is
// on its way there while the products before it are planned and committed.
void ProductCollection::readPages()
{
    for (int i = m_nextToPlan; i < int(m_products.size()) && !m_planningHalted; ++i) {
        Product& p = m_products[size_t(i)];
        if (p.pageArrived && !p.read) readPage(p);
    }
}

// The page's text; what a page that failed means for the product; the lists its rules cut.
// Where they find no picture, what the page states, and the browser asked to show it when
// the fetched page cannot tell (it is built by script) or its description pictures are
// asked for.
void ProductCollection::readPage(Product& p)
{
    p.read = true;
    const MarketRules& rules = *m_request.rules;
    // A blank line is no address: nothing is asked, nothing made, and its turn counts it.
    if (isBlank(p.address)) {
        p.noProduct = true;
        return;
    }
    PageText page;
    if (rules.fetch == PageFetch::BrowserLike) {
        page = webPageOf(*p.page);
        if (page.error.isError() && m_request.pageFailureEndsRun)
            p.endsRun = RunError{QStringLiteral("无法打开网页 %1（%2）").arg(p.address.trimmed(), reasonOf(page.error)),
                                 wordOf(page.error)};
    } else {
        page = pageTextOf(*p.page, startValues().codePage);
    }
    // A page that failed (an error page, cut off, too slow, too large) is no product:
    // nothing is made for it.
    if (page.error.isError()) {
        if (!p.endsRun) p.pageFailure = failureOf(FailureKind::ProductPage, p.address, page.error);
        p.noProduct = true;
    }
    p.html = page.text;
    p.pageAddress = p.page->finalAddress.isEmpty() ? p.address.trimmed() : p.page->finalAddress;
    p.page.reset();   // the text is all the plan needs of it
    if (p.noProduct) return;

    const auto cutAndSplit = [&p](const PictureList& list) {
        return replaced(splitLines(textBetween(p.html, list.cut.left, list.cut.right)), list.split);
    };
    const DescriptionRule& desc = rules.description;
    p.mainLines = cleaned(cutAndSplit(rules.main), rules.main);
    if (!rules.colour.isNone()) p.colourLines = cleaned(cutAndSplit(rules.colour), rules.colour);
    switch (desc.source) {
    case DescriptionSource::ScriptLines: {
        // The last script line holding the needle names the description.
        const QStringList script = replaced(splitLines(textBetween(p.html, desc.addressCut.left, desc.addressCut.right)),
                                            desc.scriptSplit);
        for (const QString& line : script)
            if (line.contains(desc.needle)) p.descAddress = desc.addressPrefix + line;
        break;
    }
    case DescriptionSource::Attribute:
        p.descAddress = textBetween(p.html, desc.addressCut.left, desc.addressCut.right);
        break;
    case DescriptionSource::LinkPieces: {
        // Several pieces may carry the prefix: the first names the description.
        const QString descriptionPrefix =
            QStringLiteral("http://") + m_request.marketplaces.hostOf(desc.linkHost) + QStringLiteral("/html");
        QStringList slashDomains;
        for (const MarketRules& market : allMarketRules())
            if (market.slashAddresses) slashDomains << marketDomain(market, m_request.marketplaces);
        const QStringList pieces =
            splitLines(linkPiecesContaining(p.html, p.address, descriptionPrefix, slashDomains));
        p.descAddress = pieces.isEmpty() ? QString() : pieces.first();
        break;
    }
    case DescriptionSource::PageCut:
        p.pageCutDescLines = cleaned(cutAndSplit(desc.pictures), desc.pictures);
        break;
    case DescriptionSource::None:
        break;
    }
    // A picture the rules find makes the page theirs. A description address alone does not:
    // the markers that name it (a word in a page's first script) match on pages of any
    // markup, and on such a page it names nothing.
    if (!p.mainLines.isEmpty() || !p.colourLines.isEmpty() || !p.pageCutDescLines.isEmpty()) return;
    p.descAddress.clear();

    p.byPageData = true;
    p.pageData = productPageData(p.html, p.pageAddress);
    if (!m_request.renderer || (namesPictures(*p.pageData) && !wantsPageDescription())) return;
    const int index = p.index;
    p.rendering = true;
    p.renderTicket = m_request.renderer->render(p.address.trimmed(), [this, index](const RenderedPage& shown) {
        Product& arrived = m_products[size_t(index)];
        arrived.rendering = false;
        arrived.rendered = shown;
        changed();
    });
}

// Whether what a page states names a picture this rule set collects: a main picture, or a
// variant's where the rules have a colour stage.
bool ProductCollection::namesPictures(const ProductPageData& data) const
{
    return !data.pictures.isEmpty() || (!m_request.rules->colour.isNone() && !data.variantPictures.isEmpty());
}

// Whether the description of a page collected from what it states is asked for: it is
// where the rules have a description stage and the box is checked.
bool ProductCollection::wantsPageDescription() const
{
    return m_request.descBox && m_request.rules->description.source != DescriptionSource::None;
}

// What the page states, once the browser showed it where it was asked to: the fetched
// page's data, or the rendered page's where only that names pictures; the pictures the
// rendered page shows besides, for the description. Thumbnails become their originals.
void ProductCollection::readPageData(Product& p)
{
    const MarketRules& rules = *m_request.rules;
    const OriginalRules& originals = *m_request.originals;
    ProductPageData data = *p.pageData;
    QStringList shown;
    if (p.rendered && p.rendered->problem.isEmpty()) {
        const QString address = p.rendered->address.isEmpty() ? p.pageAddress : p.rendered->address;
        const ProductPageData renderedData = productPageData(p.rendered->html, address);
        if (!namesPictures(data) && namesPictures(renderedData)) data = renderedData;
        shown = p.rendered->pictures;
    }
    p.mainLines = originalsOf(data.pictures, originals);
    if (!rules.colour.isNone()) p.colourLines = originalsOf(data.variantPictures, originals);
    if (wantsPageDescription()) {
        for (const QString& address : originalsOf(shown, originals))
            if (!p.mainLines.contains(address) && !p.colourLines.contains(address)) p.shownDescLines << address;
        p.descriptionText = data.description;
    }
    if (!data.name.isEmpty()) p.title = cleanTitle(data.name);
    p.pageData.reset();
    if (p.rendered) p.rendered = RenderedPage{{}, {}, {}, p.rendered->problem};   // its problem is all its turn needs
}

void ProductCollection::planProducts()
{
    const int end = int(m_products.size());
    while (m_nextToPlan < end && !m_planningHalted) {
        Product& p = m_products[size_t(m_nextToPlan)];
        if (!p.read || p.rendering || !plan(p)) return;
        ++m_nextToPlan;
    }
    if (m_nextToPlan == int(m_products.size()) || m_planningHalted) m_queue->close();
}

// The product's title and folders, and its steps in the queue. False when it must wait: an
// earlier product still writes into the same folder.
bool ProductCollection::plan(Product& p)
{
    if (!p.noProduct && p.byPageData && p.pageData) {
        readPageData(p);
        // A page that opened but names no picture is that address's failure: never an
        // empty product folder.
        if (p.mainLines.isEmpty() && p.colourLines.isEmpty()) {
            p.pageFailure = noPicturesFailure(p.address);
            p.noProduct = true;
        }
    }
    if (!p.noProduct) {
        if (p.title.isEmpty())
            p.title = cleanTitle(textBetween(p.html, QStringLiteral("<title>"), QStringLiteral("</title>")));
        const QString name = productFolderName(p.title);
        p.folder = m_request.saveRoot + name;
        p.ownFolder = !name.isEmpty();
        if (p.folder.isEmpty())
            p.endsRun = RunError{QStringLiteral("无法创建商品文件夹：保存目录和标题都是空的"), QStringLiteral("cannot_write")};
    }
    if (!p.endsRun && !p.noProduct) {
        // One product at a time in a folder: what the earlier one leaves is what this one finds.
        const QString key = sameFolderKey(p.folder);
        for (int i = m_committing; i < p.index; ++i) {
            const Product& earlier = m_products[size_t(i)];
            if (!earlier.ended && earlier.planned && !earlier.noProduct && sameFolderKey(earlier.folder) == key) return false;
        }
    }
    p.planned = true;
    m_queue->add(step([this, &p] { beginProduct(p); }));
    if (p.endsRun) {
        m_planningHalted = true;
        return true;
    }
    if (p.noProduct) {
        p.html.clear();
        m_queue->add(step([this, &p] { endProduct(p); }));
        return true;
    }

    // Only a new product folder gets subfolders, as the boxes say. A folder the file system
    // refuses is passed over: its pictures fail.
    if (!QFileInfo(p.folder).isDir()) {
        p.folderFailure = makeFolder(p.folder);
        if (!p.folderFailure.isError()) p.madeAhead << p.folder;
        for (const QString& sub : tickedSubfolders())
            if (!makeFolder(p.folder + sub).isError()) p.madeAhead << p.folder + sub;
    }
    // Without a title the product folder is the save root itself, which holds no manifest.
    if (p.ownFolder) p.manifest = Manifest::read(p.folder, &p.manifestWarning);

    if (p.byPageData) planPageDataStages(p);
    else planRuleStages(p);
    p.html.clear();
    m_queue->add(step([this, &p] { endProduct(p); }));
    return true;
}

// The steps of the rules' stages, in the order the flow commits them. A description
// fetched from its own address takes its place when its text is in.
void ProductCollection::planRuleStages(Product& p)
{
    const MarketRules& rules = *m_request.rules;
    const DescriptionRule& desc = rules.description;
    if (desc.isFetched() && desc.fetchedEarly) p.descGap = m_queue->addGap();
    m_queue->add(stageSteps(p, rules.main, p.mainLines));
    if (!rules.colour.isNone()) m_queue->add(stageSteps(p, rules.colour, p.colourLines));
    if (desc.isFetched() && !desc.fetchedEarly) p.descGap = m_queue->addGap();
    if (desc.source == DescriptionSource::PageCut) m_queue->add(stageSteps(p, desc.pictures, p.pageCutDescLines));
    if (desc.isFetched()) askForDescription(p);
}

// The stages of a page collected from what it states: its pictures as the main ones, its
// variants' as the colour ones where the rules have that stage, and, asked for, its
// description text and the pictures the rendered page shows besides.
void ProductCollection::planPageDataStages(Product& p)
{
    const MarketRules& rules = *m_request.rules;
    m_queue->add(stageSteps(p, statedPictures(rules.main), p.mainLines));
    if (!rules.colour.isNone()) m_queue->add(stageSteps(p, statedPictures(rules.colour), p.colourLines));
    if (!wantsPageDescription()) return;
    if (!p.descriptionText.isEmpty()) {
        const QStringList lines = splitLines(p.descriptionText);
        m_queue->add(step([this, &p, lines] {
            writeRunFile(p.folder + QStringLiteral("/[源描述].txt"), ansiText(lines, startValues().codePage));
        }));
    }
    PictureList shown = statedPictures(rules.description.pictures);
    if (shown.isNone()) shown.folder = QStringLiteral("/描述/");
    m_queue->add(stageSteps(p, shown, p.shownDescLines, true));
}

void ProductCollection::askForDescription(Product& p)
{
    if (p.descAddress.trimmed().isEmpty()) {
        p.descArrived = true;   // nothing to fetch: an empty text
        return;
    }
    const int index = p.index;
    net().start(pageTextRequest(p.descAddress), [this, index](TransferResult result) {
        Product& arrived = m_products[size_t(index)];
        arrived.descPage = std::move(result);
        arrived.descArrived = true;
        changed();
    });
}

// A description text in: its markers removed, its pictures cut, and its steps (the text
// file, then the stage) in its place.
void ProductCollection::fillDescriptions()
{
    const DescriptionRule& desc = m_request.rules->description;
    for (int i = m_committing; i < m_nextToPlan; ++i) {
        Product& p = m_products[size_t(i)];
        if (!p.descGap || !p.descArrived) continue;
        QString text;
        std::optional<Failure> failure;
        if (p.descPage) {
            const PageText page = pageTextOf(*p.descPage, startValues().codePage);
            if (page.error.isError()) failure = failureOf(FailureKind::DescriptionPage, p.descAddress, page.error);
            text = page.text;
            p.descPage.reset();
        }
        QStringList lines = splitLines(text);
        for (const QString& marker : desc.removed) lines = replaceAll(lines, marker, QString());

        // A description page that failed writes no text file (an earlier one stays) and
        // names no picture.
        QList<OrderedTransfers::Step> steps;
        steps << step([this, &p, failure, lines] {
            if (failure) m_outcome.failed(*failure);
            else if (m_request.rules->description.writesText && m_request.descBox)
                writeRunFile(p.folder + QStringLiteral("/[源描述].txt"), ansiText(lines, startValues().codePage));
        });
        steps << stageSteps(p, desc.pictures, cleaned(replaced(lines, desc.pictures.split), desc.pictures));
        m_queue->fill(std::exchange(p.descGap, 0), steps);
    }
}

// One download stage: index i names the file whether or not it is saved. A picture an
// earlier run left unchanged is asked for only if it changed, or not at all while the
// server's own headers call it fresh. Where the rules ask for a size test, the picture's
// own answer decides it: a picture too small ends at its headers. The pictures a rendered
// page shows besides its product's are kept only above the pixel floors, each bytes once.
QList<OrderedTransfers::Step> ProductCollection::stageSteps(Product& p, const PictureList& list, const QStringList& lines,
                                                            bool shownBesides)
{
    QList<OrderedTransfers::Step> steps;
    steps << step([this] { setGaugePosition(0); });
    const QDateTime now = QDateTime::currentDateTimeUtc();
    bool thresholdOk = false;
    const int threshold = m_request.threshold.trimmed().toInt(&thresholdOk);
    std::optional<bool> folderThere;   // the stage's folder, looked at once
    for (int i = 0; i < lines.size(); ++i) {
        Picture picture;
        picture.stage = stageOf(list);
        picture.index = i;
        picture.count = int(lines.size());
        picture.sizeTest = list.sizeTest;
        picture.shownBesides = shownBesides;
        PictureJob& job = picture.job;
        job.address = lines.at(i);
        if (!list.prefix.isEmpty() && (list.prefixUnless.isEmpty() || !job.address.contains(list.prefixUnless)))
            job.address = list.prefix + job.address;
        const QString extension = extensionOf(job.address, list.extension);
        if (!extension.isEmpty()) job.target = p.folder + list.folder + QString::number(i) + extension;
        picture.earlier = keptPicture(p, picture.stage, i, job.address, job.target);
        job.cached = picture.earlier && picture.earlier->freshUntil.isValid() && picture.earlier->freshUntil > now;
        if (list.sizeTest && thresholdOk && !picture.earlier) {
            picture.declined = declinedPicture(p, picture.stage, i, job.address, now);
            // Still too small for this run's threshold: its fresh answer stands for a new one.
            if (picture.declined && passesSizeTest(picture.declined->bytes, threshold)) picture.declined.reset();
            job.cached = picture.declined.has_value();
        }
        if (picture.earlier && !job.cached) job.conditions = picture.earlier->conditions();
        // A threshold that is no number keeps every body: the commit ends the run on it.
        if (list.sizeTest && !job.cached) {
            job.accept = [thresholdOk, threshold](const TransferResult& answer) {
                return !thresholdOk || passesSizeTest(answer.contentLength, threshold);
            };
            if (!job.target.isEmpty() && !folderThere) folderThere = QFileInfo(job.target).absoluteDir().exists();
            job.folderMissing = !job.target.isEmpty() && !*folderThere;
        }
        OrderedTransfers::Step pictureStep;
        if (job.fetches()) pictureStep.request = pictureRequest(job);
        pictureStep.commit = [this, &p, picture](TransferResult* result) { commitPicture(p, picture, result); };
        steps << pictureStep;
    }
    steps << step([this, &p] { writeManifest(p); });
    return steps;
}

// The picture an earlier run saved as stage `stage`, index `index` from `source`, when its
// file is still there with the same bytes: only a change needs fetching.
std::optional<ManifestEntry> ProductCollection::keptPicture(const Product& p, const QString& stage, int index,
                                                            const QString& source, const QString& target) const
{
    const ManifestEntry* kept = p.manifest.find(stage, index);
    if (!kept || kept->file.isEmpty() || kept->source != source || target.isEmpty()
        || QFileInfo(target).fileName() != kept->file || kept->sha256.isEmpty())
        return std::nullopt;
    if (sha256OfFile(target) != kept->sha256) return std::nullopt;
    return *kept;
}

// The picture an earlier run passed over as too small, from the same address, by an answer
// whose headers still call it fresh: its size stands until then.
std::optional<ManifestEntry> ProductCollection::declinedPicture(const Product& p, const QString& stage, int index,
                                                                const QString& source, const QDateTime& now) const
{
    const ManifestEntry* kept = p.manifest.find(stage, index);
    if (!kept || !kept->file.isEmpty() || kept->source != source || kept->bytes < 0 || !kept->freshUntil.isValid()
        || kept->freshUntil <= now)
        return std::nullopt;
    return *kept;
}

// ------------------------------------------------------------------ the commit, in order

void ProductCollection::beginProduct(Product& p)
{
    p.begun = true;
    watcher().productStarted(p.index, int(m_products.size()));
    m_outcome.startProduct(p.address);
    if (isBlank(p.address))
        m_outcome.failed(Failure{FailureKind::BlankLine, QString(), QStringLiteral("第 %1 行网址为空").arg(p.index + 1),
                                 QStringLiteral("blank_address"), 0});
    if (p.rendered) m_outcome.warn(p.rendered->problem);
    if (p.pageFailure) m_outcome.failed(*p.pageFailure);
    if (p.noProduct) {
        if (p.endsRun) throw KorvaneError(p.endsRun->text, p.endsRun->word);
        return;
    }
    watcher().titleShown(p.title);
    if (p.endsRun) throw KorvaneError(p.endsRun->text, p.endsRun->word);
    m_outcome.setFolder(p.folder);
    m_outcome.setFoundBy(p.byPageData ? QStringLiteral("page_data") : QStringLiteral("rules"));
    m_outcome.warn(p.manifestWarning);
}

void ProductCollection::endProduct(Product& p)
{
    p.ended = true;
    m_committing = p.index + 1;
    changed();   // the next products' pages and plans may go on
}

// A picture in its turn: saved, found unchanged, passed over or failed; its manifest entry,
// the progress and what the observer hears of it.
void ProductCollection::commitPicture(Product& p, const Picture& picture, TransferResult* result)
{
    const PictureJob& job = picture.job;
    const std::optional<ManifestEntry>& earlier = picture.earlier;
    PictureCommit commit(m_outcome, picture.index, picture.stage, job.address, job.target);
    bool wanted = true;
    // The picture's answer stands in for a size query. None at all, or an error status,
    // decides nothing: the picture fails below as a failed download does, and the batch
    // goes on. Else its length decides the test; a body past the size cap after that is
    // the picture's own failure, told below.
    const bool unanswered = result && ((!result->answered && !result->tooLarge) || result->status >= 400);
    if (picture.sizeTest && !unanswered) {
        const bool asKept = earlier && (job.cached || (result && result->status == 304));
        qint64 size = asKept ? earlier->bytes : (result ? result->contentLength : -1);
        if (picture.declined) size = picture.declined->bytes;
        if (result && result->tooLarge) size = std::max(size, net().limits().maxPictureBytes + 1);
        wanted = passesSizeTest(size, wholeNumberOf(m_request.threshold));
    }
    if (!wanted && picture.declined) {
        commit.passOverAs(*picture.declined);
    } else if (!wanted) {
        commit.passOver(QStringLiteral("没有超过大小阈值"));
        if (result && result->contentLength >= 0 && result->freshSeconds > 0) {
            // Its size, and how long its answer stays fresh: a re-run need not ask again.
            commit.entry().bytes = result->contentLength;
            commit.entry().takeValidators(*result);
        }
    } else if (job.target.isEmpty()) {
        commit.passOverNoExtension();
    } else if (const QString leftOut = picture.shownBesides ? leftOutOfDescription(p, picture, result) : QString();
               !leftOut.isEmpty()) {
        commit.passOver(leftOut);
    } else if (earlier && (job.cached || (result && unchangedBy(*result, *earlier)))) {
        // The file stands as this run would have left it, untouched.
        commit.keep(*earlier);
        if (!job.cached) commit.entry().takeValidators(*result);
    } else if (const Error failed = commit.store(result); failed.isError()) {
        const QString subfolder = QFileInfo(job.target).absolutePath();
        if (QFileInfo(subfolder).isDir()) commit.fail(failed);
        // No subfolder: the product folder was refused, or it was there before this run
        // without the subfolder a ticked box asks for (only a new one gets them), or the
        // boxes did not ask for it. A page without a title has no folder of its own.
        else if (p.folderFailure.isError()) commit.fail(p.folderFailure);
        else if (p.ownFolder && tickedSubfolders().contains(QLatin1Char('/') + picture.stage))
            commit.fail(Failure{FailureKind::MissingFolder, job.address,
                                QStringLiteral("文件夹 %1 不存在（商品文件夹早已存在，不再新建子文件夹）")
                                    .arg(QDir::toNativeSeparators(subfolder)),
                                QStringLiteral("no_folder"), 0});
        else commit.passOver(QStringLiteral("没有这个文件夹"));
    }
    commit.settle(p.manifest, observer());
    if (p.byPageData && !commit.entry().file.isEmpty()) p.savedBytes.insert(commit.entry().sha256);
    setCounter(QString::number(picture.index));
    stepGauge();
    setGaugeMaximum(picture.count);
}

// The subfolders the boxes ask a new product folder to get.
QStringList ProductCollection::tickedSubfolders() const
{
    QStringList subfolders;
    if (m_request.mainBox) subfolders << m_request.rules->mainFolders;
    if (m_request.descBox) subfolders << QStringLiteral("/描述");
    return subfolders;
}

// Why a picture the rendered page shows besides the product's is no description picture:
// smaller than the pixel floors, or the bytes of a picture saved for the product before it.
// Empty when it is one, or when its download failed (which is told as such).
QString ProductCollection::leftOutOfDescription(const Product& p, const Picture& picture,
                                                const TransferResult* result) const
{
    const std::optional<ManifestEntry>& earlier = picture.earlier;
    QSize pixels;
    QByteArray sha256;
    if (earlier && (picture.job.cached || (result && result->transportOk() && result->status == 304))) {
        pixels = earlier->pixels;
        sha256 = earlier->sha256;
    } else if (result && result->ok() && result->file) {
        pixels = result->pixels;
        sha256 = result->sha256;
    } else {
        return {};
    }
    // A box that is no whole number ends the run here, as it ends ②解析.
    if (!meetsPixelMinimum(pixels, wholeNumberOf(m_request.minWidth), wholeNumberOf(m_request.minHeight)))
        return QStringLiteral("小于设定的尺寸");
    if (p.savedBytes.contains(sha256)) return QStringLiteral("与前面的图片相同");
    return {};
}

// After each stage and when the run ends early, for a product with a folder of its own.
void ProductCollection::writeManifest(Product& p)
{
    if (!p.ownFolder || !QFileInfo(p.folder).isDir()) return;
    p.manifest.address = p.address;
    const Error failed = p.manifest.write(p.folder);
    if (!failed.isError() || p.manifestFailed) return;
    p.manifestFailed = true;   // once a product, however many stages try
    m_outcome.failed(manifestFailure(p.folder, failed));
}

// Stopped, or ended by an error: the product being committed records what it saved; the
// products planned ahead leave nothing, not even the folders made for them.
void ProductCollection::wrapUp()
{
    cancelRenders();
    for (Product& p : m_products)
        if (p.begun && !p.ended) writeManifest(p);
    if (m_queue) m_queue->cancel();   // their temporary files go
    for (auto p = m_products.rbegin(); p != m_products.rend(); ++p) {
        if (!p->planned || p->begun) continue;
        for (auto folder = p->madeAhead.crbegin(); folder != p->madeAhead.crend(); ++folder) QDir().rmdir(*folder);
    }
}

void ProductCollection::cancelRenders()
{
    for (Product& p : m_products)
        if (std::exchange(p.rendering, false)) m_request.renderer->cancel(p.renderTicket);
}
