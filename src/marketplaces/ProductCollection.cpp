#include "marketplaces/ProductCollection.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

#include "files/FileHelpers.h"
#include "files/PictureInfo.h"
#include "files/TextFile.h"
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

} // namespace

// One memo line, from its page to its last description picture.
struct ProductCollection::Product {
    int index = 0;
    QString address;

    // its page
    bool pageAsked = false;
    bool pageArrived = false;
    std::optional<TransferResult> page;   // none for a blank line, which is never asked for

    // its plan, made when the page is in
    bool planned = false;
    bool begun = false;    // its commit has started
    bool ended = false;    // its commit has ended
    bool noProduct = false;               // an error page: nothing is made for it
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

ProductCollection::~ProductCollection() = default;

CollectionObserver& ProductCollection::watcher() { return observerOrSilent(m_watcher); }

void ProductCollection::begin()
{
    if (m_request.rules->clearsImageList) observer().rowsCleared();
    m_queue = std::make_unique<OrderedTransfers>(net(), OrderedTransfers::lookaheadFor(net().limits()),
                                                 [this] { changed(); });
    changed();
}

void ProductCollection::advance()
{
    askForPages();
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

void ProductCollection::planProducts()
{
    const int end = int(m_products.size());
    while (m_nextToPlan < end && !m_planningHalted) {
        Product& p = m_products[size_t(m_nextToPlan)];
        if (!p.pageArrived || !plan(p)) return;
        ++m_nextToPlan;
    }
    if (m_nextToPlan == int(m_products.size()) || m_planningHalted) m_queue->close();
}

// The page's lists and folders, and the product's steps in the queue. False when it must
// wait: an earlier product still writes into the same folder.
bool ProductCollection::plan(Product& p)
{
    const MarketRules& rules = *m_request.rules;
    const int codePage = startValues().codePage;
    // The page's text; what a page that failed means for the product. A blank line is no
    // address: nothing is asked, nothing made, and its turn counts it.
    QString html;
    if (isBlank(p.address)) {
        p.noProduct = true;
    } else if (rules.fetch == PageFetch::BrowserLike) {
        const PageText page = webPageOf(*p.page);
        if (page.error.isError()) {
            if (m_request.pageFailureEndsRun)
                p.endsRun = RunError{QStringLiteral("无法打开网页 %1（%2）").arg(p.address.trimmed(), reasonOf(page.error)),
                                     wordOf(page.error)};
            else
                p.pageFailure = failureOf(FailureKind::ProductPage, p.address, page.error);
            p.noProduct = true;
        }
        html = page.text;
    } else {
        // A page that failed (an error page, cut off, too slow, too large) is no product:
        // nothing is made for it.
        const PageText page = pageTextOf(*p.page, codePage);
        if (page.error.isError()) {
            p.pageFailure = failureOf(FailureKind::ProductPage, p.address, page.error);
            p.noProduct = true;
        }
        html = page.text;
    }

    if (!p.noProduct) {
        p.title = cleanTitle(textBetween(html, QStringLiteral("<title>"), QStringLiteral("</title>")));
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
    p.page.reset();   // the text below is all the plan needs of it
    p.planned = true;
    m_queue->add(step([this, &p] { beginProduct(p); }));
    if (p.endsRun) {
        m_planningHalted = true;
        return true;
    }
    if (p.noProduct) {
        m_queue->add(step([this, &p] { endProduct(p); }));
        return true;
    }

    // Only a new product folder gets subfolders, as the boxes say. A folder the file system
    // refuses is passed over: its pictures fail.
    if (!QFileInfo(p.folder).isDir()) {
        p.folderFailure = makeFolder(p.folder);
        if (!p.folderFailure.isError()) p.madeAhead << p.folder;
        QStringList subfolders;
        if (m_request.mainBox) subfolders << rules.mainFolders;
        if (m_request.descBox) subfolders << QStringLiteral("/描述");
        for (const QString& sub : subfolders)
            if (!makeFolder(p.folder + sub).isError()) p.madeAhead << p.folder + sub;
    }
    // Without a title the product folder is the save root itself, which holds no manifest.
    if (p.ownFolder) p.manifest = Manifest::read(p.folder, &p.manifestWarning);

    const auto cutAndSplit = [&html](const PictureList& list) {
        return replaced(splitLines(textBetween(html, list.cut.left, list.cut.right)), list.split);
    };
    const DescriptionRule& desc = rules.description;
    const QStringList main = cleaned(cutAndSplit(rules.main), rules.main);
    const QStringList colour = rules.colour.isNone() ? QStringList() : cleaned(cutAndSplit(rules.colour), rules.colour);
    switch (desc.source) {
    case DescriptionSource::ScriptLines: {
        // The last script line holding the needle names the description.
        const QStringList script = replaced(splitLines(textBetween(html, desc.addressCut.left, desc.addressCut.right)),
                                            desc.scriptSplit);
        for (const QString& line : script)
            if (line.contains(desc.needle)) p.descAddress = desc.addressPrefix + line;
        break;
    }
    case DescriptionSource::Attribute:
        p.descAddress = textBetween(html, desc.addressCut.left, desc.addressCut.right);
        break;
    case DescriptionSource::LinkPieces: {
        // Several pieces may carry the prefix: the first names the description.
        const QString descriptionPrefix =
            QStringLiteral("http://") + m_request.marketplaces.hostOf(desc.linkHost) + QStringLiteral("/html");
        QStringList slashDomains;
        for (const MarketRules& market : allMarketRules())
            if (market.slashAddresses) slashDomains << marketDomain(market, m_request.marketplaces);
        const QStringList pieces =
            splitLines(linkPiecesContaining(html, p.address, descriptionPrefix, slashDomains));
        p.descAddress = pieces.isEmpty() ? QString() : pieces.first();
        break;
    }
    case DescriptionSource::PageCut:
    case DescriptionSource::None:
        break;
    }
    const QStringList pageCutDesc =
        desc.source == DescriptionSource::PageCut ? cleaned(cutAndSplit(desc.pictures), desc.pictures) : QStringList();

    // The steps, in the order the flow commits them. A description fetched from its own
    // address takes its place when its text is in.
    if (desc.isFetched() && desc.fetchedEarly) p.descGap = m_queue->addGap();
    m_queue->add(stageSteps(p, rules.main, main));
    if (!rules.colour.isNone()) m_queue->add(stageSteps(p, rules.colour, colour));
    if (desc.isFetched() && !desc.fetchedEarly) p.descGap = m_queue->addGap();
    if (desc.source == DescriptionSource::PageCut) m_queue->add(stageSteps(p, desc.pictures, pageCutDesc));
    m_queue->add(step([this, &p] { endProduct(p); }));
    if (desc.isFetched()) askForDescription(p);
    return true;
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
// own answer decides it: a picture too small ends at its headers.
QList<OrderedTransfers::Step> ProductCollection::stageSteps(Product& p, const PictureList& list, const QStringList& lines)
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
    if (p.pageFailure) m_outcome.failed(*p.pageFailure);
    if (p.noProduct) {
        if (p.endsRun) throw KorvaneError(p.endsRun->text, p.endsRun->word);
        return;
    }
    watcher().titleShown(p.title);
    if (p.endsRun) throw KorvaneError(p.endsRun->text, p.endsRun->word);
    m_outcome.setFolder(p.folder);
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
    } else if (earlier && (job.cached || (result && unchangedBy(*result, *earlier)))) {
        // The file stands as this run would have left it, untouched.
        commit.keep(*earlier);
        if (!job.cached) commit.entry().takeValidators(*result);
    } else if (const Error failed = commit.store(result); failed.isError()) {
        if (QFileInfo(job.target).absoluteDir().exists()) commit.fail(failed);
        // No subfolder: the boxes did not ask for it, or the product folder was refused.
        else if (p.folderFailure.isError()) commit.fail(p.folderFailure);
        else commit.passOver(QStringLiteral("没有这个文件夹"));
    }
    commit.settle(p.manifest, observer());
    setCounter(QString::number(picture.index));
    stepGauge();
    setGaugeMaximum(picture.count);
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
    for (Product& p : m_products)
        if (p.begun && !p.ended) writeManifest(p);
    if (m_queue) m_queue->cancel();   // their temporary files go
    for (auto p = m_products.rbegin(); p != m_products.rend(); ++p) {
        if (!p->planned || p->begun) continue;
        for (auto folder = p->madeAhead.crbegin(); folder != p->madeAhead.crend(); ++folder) QDir().rmdir(*folder);
    }
}
