#include "marketplaces/ProductFlow.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <optional>

#include "files/PictureInfo.h"
#include "files/TextFile.h"
#include "net/Http.h"
#include "net/PictureBatch.h"
#include "run/BuildSettings.h"
#include "run/Manifest.h"
#include "text/Errors.h"
#include "text/FolderNames.h"
#include "text/PageHelpers.h"
#include "text/TextRules.h"

namespace {

bool keeps(const KeepRule& rule, const QString& line)
{
    if (!rule.startsWith.isEmpty() && !line.startsWith(rule.startsWith)) return false;
    for (const QString& lack : rule.lacks)
        if (line.contains(lack)) return false;
    if (rule.anyOf.isEmpty()) return true;
    for (const QStringList& group : rule.anyOf) {
        bool all = true;
        for (const QString& text : group) all = all && line.contains(text);
        if (all) return true;
    }
    return false;
}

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

// Product pages asked for ahead of their turn, while the product before is collected:
// the lines as they stand now. At its turn a line takes its page only when it still
// reads the same; an edited line is fetched afresh.
class PagesAhead {
public:
    PagesAhead(TransferSession& net, PageFetch fetch) : m_net(net), m_fetch(fetch) {}

    void queue(const CollectorPage& page, int from, int count)
    {
        const int end = std::min({count, page.memoLineCount(), from + std::max(1, m_net.limits().perHost - 1)});
        for (int i = from; i < end; ++i) {
            if (m_ahead.contains(i)) continue;
            const QString address = page.memoLine(i);
            if (address.trimmed().isEmpty()) continue;
            m_ahead.insert(i, {address, m_net.add(m_fetch == PageFetch::GetWebPage ? webPageRequest(address)
                                                                                 : pageTextRequest(address))});
        }
    }

    // The page of line `index`, when it was asked for ahead as `address`.
    std::optional<TransferResult> take(int index, const QString& address)
    {
        const auto it = m_ahead.constFind(index);
        if (it == m_ahead.constEnd()) return std::nullopt;
        const Ahead ahead = *it;
        m_ahead.erase(it);
        if (ahead.address != address) {
            m_net.drop(ahead.transfer);
            return std::nullopt;
        }
        while (!m_net.isDone(ahead.transfer)) m_net.step();
        return m_net.take(ahead.transfer);
    }

private:
    struct Ahead {
        QString address;
        int transfer;
    };
    TransferSession& m_net;
    const PageFetch m_fetch;
    QHash<int, Ahead> m_ahead;
};

// One memo line, from the page fetch to its last description picture. Every working
// value dies with it.
class ProductRun {
public:
    ProductRun(const MarketRules& rules, CollectorPage& page, TransferSession& net, RunOutcome& outcome,
               PagesAhead& pages, int index)
        : m_rules(rules), m_page(page), m_surface(page.surface()), m_settings(m_surface.settings()), m_net(net),
          m_outcome(outcome), m_pages(pages), m_index(index) {}

    void run(const QString& address)
    {
        m_outcome.startProduct(address);
        if (address.trimmed().isEmpty())
            m_outcome.failed(Failure{FailureKind::BlankLine, QString(),
                                     QStringLiteral("第 %1 行网址为空").arg(m_index + 1), QStringLiteral("blank_address"), 0});
        const std::optional<QString> html = fetchProductPage(address);
        m_surface.pumpMessages();
        if (!html) return;   // an error page is no product: nothing is made for it
        m_html = *html;

        m_page.setTitle(SubString(m_html, QStringLiteral("<title>"), QStringLiteral("</title>")));
        m_page.setTitle(cleanTitle(m_page.title()));
        makeFolders();
        m_baocun = productFolder();
        // Without a title the product folder is the save root itself, which holds no
        // manifest of its own.
        m_ownFolder = !productFolderName(m_page.title()).isEmpty();
        m_outcome.setFolder(m_baocun);
        m_address = address;
        m_manifest = m_ownFolder ? Manifest::read(m_baocun) : Manifest();
        m_des.clear();
        try {
            collectPictures(address);
        } catch (const RunStopped&) {
            writeManifest();   // what was committed before the stop
            throw;
        }
    }

private:
    // S4 to S8: the lists cut, cleaned and downloaded, the description's among them.
    void collectPictures(const QString& address)
    {
        const DescriptionRule& desc = m_rules.description;
        QStringList strzhutu = cutAndSplit(m_rules.main);
        QStringList stryansetu = m_rules.colour.isNone() ? QStringList() : cutAndSplit(m_rules.colour);
        QStringList strmiaoshu;
        if (desc.source == DescriptionSource::PageCut) strmiaoshu = cutAndSplit(desc.pictures);
        findDescriptionAddress(address);
        m_html.clear();
        if (desc.isFetched() && desc.fetchedEarly) strmiaoshu = fetchDescription();

        clean(strzhutu, m_rules.main);
        if (m_rules.colourKeptEarly) clean(stryansetu, m_rules.colour);
        download(strzhutu, m_rules.main);
        if (!m_rules.colour.isNone()) {
            if (!m_rules.colourKeptEarly) clean(stryansetu, m_rules.colour);
            download(stryansetu, m_rules.colour);
        }
        if (desc.source == DescriptionSource::None) return;
        if (desc.isFetched() && !desc.fetchedEarly) strmiaoshu = fetchDescription();
        clean(strmiaoshu, desc.pictures);
        download(strmiaoshu, desc.pictures);
    }

    // The save root (read afresh) followed by the folder name from the title label.
    QString productFolder() const { return m_surface.saveRoot() + productFolderName(m_page.title()); }

    // Folder creation: only a new product folder gets subfolders, as the boxes say at this moment.
    // A folder the file system refuses is passed over; only an empty path ends the run.
    void makeFolders()
    {
        const QString product = productFolder();
        if (product.isEmpty()) throw FileError(QStringLiteral("无法创建商品文件夹：保存目录和标题都是空的"));
        m_folderFailure.clear();
        if (QFileInfo(product).isDir()) return;
        if (!QDir().mkpath(product))
            m_folderFailure = QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(product));
        if (m_page.mainChecked())
            for (const QString& sub : m_rules.mainFolders) QDir().mkpath(productFolder() + sub);
        if (m_page.descChecked()) QDir().mkpath(productFolder() + QStringLiteral("/描述"));
    }

    QStringList cutAndSplit(const PictureList& list) const
    {
        return replaced(splitLines(SubString(m_html, list.cut.left, list.cut.right)), list.split);
    }

    void findDescriptionAddress(const QString& address)
    {
        const DescriptionRule& desc = m_rules.description;
        switch (desc.source) {
        case DescriptionSource::ScriptLines: {
            const QStringList strjieshou = replaced(
                splitLines(SubString(m_html, desc.addressCut.left, desc.addressCut.right)), desc.scriptSplit);
            for (const QString& line : strjieshou) {
                if (line.contains(desc.needle)) m_des = desc.addressPrefix + line;
                m_surface.pumpMessages();
            }
            break;
        }
        case DescriptionSource::Attribute:
            m_des = SubString(m_html, desc.addressCut.left, desc.addressCut.right);
            break;
        case DescriptionSource::Lianjie: {
            // Several pieces may carry the prefix: the first names the description.
            const QStringList slashDomains{m_settings.taobaoDomain, m_settings.tmallDomain};
            const QStringList pieces = splitLines(lianjie(m_html, address, m_settings.gomeDescPrefix(), slashDomains));
            m_des = pieces.isEmpty() ? QString() : pieces.first();
            break;
        }
        case DescriptionSource::PageCut:
        case DescriptionSource::None:
            break;
        }
    }

    // The description text at `des`: markers removed, saved as "[源描述].txt" when the
    // description box is checked now, then split into picture lines.
    QStringList fetchDescription()
    {
        const DescriptionRule& desc = m_rules.description;
        QStringList strmiaoshu = m_des.isEmpty() ? QStringList() : splitLines(fetchText(m_des));
        for (const QString& marker : desc.removed) strmiaoshu = replaceAll(strmiaoshu, marker, QString());
        if (desc.writesText && m_page.descChecked())
            writeFileReplacing(m_baocun + QStringLiteral("/[源描述].txt"), ansiText(strmiaoshu, m_settings.codePage));
        return replaced(strmiaoshu, desc.pictures.split);
    }

    // Keep filter, duplicate removal and the rewrites that follow them.
    void clean(QStringList& lines, const PictureList& list)
    {
        QStringList kept;
        for (const QString& line : lines) {
            const bool keep = keeps(list.keep, line);
            if (keep) kept << line;
            if (list.keepPump == KeepPump::AfterEveryLine
                || (keep && list.keepPump == KeepPump::AfterKept))
                m_surface.pumpMessages();
        }
        if (list.removeDuplicates) removeDuplicates(kept, [this] { m_surface.pumpMessages(); });
        lines = replaced(kept, list.afterKeep);
    }

    // UrlGetStr, with a page that did not load counted as failed: the run goes on with
    // what came, as always.
    QString fetchText(const QString& address)
    {
        const std::optional<TransferResult> fetched = requestPage(address);
        return fetched ? pageText(FailureKind::DescriptionPage, address, *fetched) : QString();
    }

    // UrlGetStr's request; a blank address is not asked for.
    std::optional<TransferResult> requestPage(const QString& address)
    {
        if (address.trimmed().isEmpty()) return std::nullopt;
        return m_net.run(pageTextRequest(address));
    }

    // What a fetched page reads as; one that did not load whole and well counts as failed.
    QString pageText(FailureKind kind, const QString& address, const TransferResult& fetched)
    {
        const PageText page = pageTextOf(fetched, m_settings.codePage);
        if (!page.failure.isEmpty()) m_outcome.failed(transferFailure(kind, address, fetched));
        return page.text;
    }

    // The product page, fetched now or already ahead of its turn; nothing when the server
    // answered with an error status (GetWebPage's shops end the run there instead).
    std::optional<QString> fetchProductPage(const QString& address)
    {
        std::optional<TransferResult> fetched = m_pages.take(m_index, address);
        if (m_rules.fetch == PageFetch::GetWebPage) return fetched ? webPageOf(address, *fetched) : GetWebPage(m_net, address);
        if (!fetched) fetched = requestPage(address);
        if (!fetched) return QString();
        const QString text = pageText(FailureKind::ProductPage, address, *fetched);
        if (fetched->status >= 400) return std::nullopt;
        return text;
    }

    // The picture an earlier run saved as stage `stage`, index `index` from `source`, when
    // its file is still there with the same bytes: only a change needs fetching. A copy:
    // the manifest's entries change as the stage goes.
    std::optional<ManifestEntry> keptPicture(const QString& stage, int index, const QString& source,
                                             const QString& target) const
    {
        const ManifestEntry* kept = m_manifest.find(stage, index);
        if (!kept || kept->file.isEmpty() || kept->source != source || target.isEmpty()
            || QFileInfo(target).fileName() != kept->file || kept->sha256.isEmpty())
            return std::nullopt;
        if (sha256OfFile(target) != kept->sha256) return std::nullopt;
        return *kept;
    }

    // Whether the answer says the kept picture did not change: a 304 to the conditional
    // request, or, where the server vouches for nothing, the same bytes again.
    static bool unchangedBy(const TransferResult& answer, const ManifestEntry& kept)
    {
        if (answer.transportOk() && answer.status == 304) return true;
        return answer.ok() && answer.file && answer.sha256 == kept.sha256;
    }

    // Where a picture that was to be saved went, in the outcome and the manifest entry.
    void account(const PictureJob& job, PictureResult& result, ManifestEntry& entry)
    {
        if (commitDownload(result.body)) {
            m_outcome.saved();
            entry = savedEntry(entry.index, entry.stage, job.address, job.target, &result.body);
        } else if (!QFileInfo(job.target).absoluteDir().exists()) {
            // No subfolder: the boxes did not ask for it, or the product folder was refused.
            entry.reason = m_folderFailure.isEmpty() ? QStringLiteral("没有这个文件夹") : m_folderFailure;
            if (m_folderFailure.isEmpty()) m_outcome.passedOver();
            else m_outcome.failed(fileFailure(FailureKind::Picture, job.address, m_folderFailure, m_baocun));
        } else {
            const Failure failure = pictureFailure(job.address, result.body, job.target);
            entry.reason = failure.reason;
            m_outcome.failed(failure);
        }
    }

    // The size test: whole kilobytes strictly above the threshold; an unknown size never passes.
    static bool passesSizeTest(qint64 size, int threshold) { return size >= 0 && size / 1024 > threshold; }

    // One download stage: index i names the file whether or not it is saved. The
    // pictures travel in parallel; each is decided and committed in index order. Where
    // the rules ask for a size test, the picture's own answer decides it: a picture too
    // small ends at its headers. A picture an earlier run left unchanged is asked for
    // only if it changed, or not at all while the server's own headers call it fresh;
    // fetched again with the same bytes, its file is not touched.
    void download(const QStringList& lines, const PictureList& list)
    {
        m_surface.setGaugePosition(0);
        const QString stage = list.folder.mid(1, list.folder.size() - 2);   // "/主图/" → "主图"
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QList<PictureJob> jobs;
        QList<std::optional<ManifestEntry>> kept;
        for (int i = 0; i < lines.size(); ++i) {
            QString source = lines.at(i);
            if (!list.prefix.isEmpty() && (list.prefixUnless.isEmpty() || !source.contains(list.prefixUnless)))
                source = list.prefix + source;
            const QString extension = extensionOf(source, list.extension);
            PictureJob job;
            job.address = source;
            if (!extension.isEmpty()) job.target = m_baocun + list.folder + QString::number(i) + extension;
            const std::optional<ManifestEntry> earlier = keptPicture(stage, i, source, job.target);
            job.cached = earlier && earlier->freshUntil.isValid() && earlier->freshUntil > now;
            if (earlier && !job.cached) job.conditions = earlier->conditions();
            if (list.sizeTest && !job.cached) {
                job.accept = [this](const TransferResult& answer) {
                    bool ok = false;
                    const int threshold = m_surface.sizeThreshold().trimmed().toInt(&ok);
                    return !ok || passesSizeTest(answer.contentLength, threshold);
                };
            }
            jobs << job;
            kept << earlier;
        }

        const int count = int(lines.size());
        runPictureBatch(m_net, jobs, [&](int i, PictureResult& result) {
            const PictureJob& job = jobs.at(i);
            const std::optional<ManifestEntry>& earlier = kept.at(i);
            ManifestEntry entry;
            entry.index = i;
            entry.stage = stage;
            entry.source = job.address;
            entry.time = QDateTime::currentDateTimeUtc();
            bool wanted = true;
            if (list.sizeTest) {
                // The picture's answer stands in for the size query: none at all, or an
                // error status, ends the run as a failed size query does.
                if (result.fetched && (!result.body.answered || result.body.status >= 400))
                    throw sizeQueryError(job.address, result.body);
                const bool asKept = earlier && (job.cached || result.body.status == 304);
                const qint64 size = asKept ? earlier->bytes : result.body.contentLength;
                // Read afresh for every picture, as the box may change during a run.
                wanted = passesSizeTest(size, StrToInt(m_surface.sizeThreshold()));
                if (wanted && result.body.declined && !job.target.isEmpty()) {
                    // Declined ahead of time by a threshold changed since: fetch it now.
                    PictureJob again = job;
                    again.accept = nullptr;
                    result.body = m_net.run(pictureRequest(again));
                }
            }
            if (!wanted || job.target.isEmpty()) {
                entry.reason = wanted ? QStringLiteral("地址中没有图片扩展名") : QStringLiteral("没有超过大小阈值");
                m_outcome.passedOver();
            } else if (earlier && (job.cached || (result.fetched && unchangedBy(result.body, *earlier)))) {
                // The file stands as this run would have left it, untouched.
                entry = *earlier;
                if (!job.cached) entry.takeValidators(result.body);
                m_outcome.saved();
            } else {
                account(job, result, entry);
            }
            if (!entry.file.isEmpty()) entry.duplicateOf = m_outcome.firstWithSameBytes(entry.sha256, job.target);
            m_manifest.set(entry);
            m_surface.pictureHandled(job.address, entry.file.isEmpty() ? QString() : job.target, entry.reason);

            m_surface.pumpMessages();
            m_surface.setCounter(QString::number(i));
            m_surface.stepGauge();
            m_surface.setGaugeMaximum(count);
            m_page.pictureDone(i, count);
        });
        writeManifest();
    }

    // After each stage and at a stop, when the product has a folder of its own.
    void writeManifest()
    {
        if (!m_ownFolder || !QFileInfo(m_baocun).isDir()) return;
        m_manifest.address = m_address;
        if (m_manifest.write(m_baocun) || m_manifestFailed) return;
        m_manifestFailed = true;   // once a product, however many stages try
        m_outcome.failed(manifestFailure(m_baocun));
    }

    const MarketRules& m_rules;
    CollectorPage& m_page;
    Surface& m_surface;
    const BuildSettings& m_settings;
    TransferSession& m_net;
    RunOutcome& m_outcome;
    PagesAhead& m_pages;
    const int m_index;
    QString m_folderFailure;   // why the product folder could not be made
    bool m_ownFolder = false;  // the product folder is not the save root itself
    bool m_manifestFailed = false;
    QString m_address;         // the memo line of this product
    Manifest m_manifest;       // what the product folder holds, and where it came from
    QString m_html;
    QString m_baocun;
    QString m_des;
};

} // namespace

RunOutcome collectProducts(const MarketRules& rules, CollectorPage& page)
{
    RunOutcome outcome;
    collectProducts(rules, page, outcome);
    return outcome;
}

void collectProducts(const MarketRules& rules, CollectorPage& page, RunOutcome& outcome)
{
    Surface& surface = page.surface();
    TransferSession net = transfersFor(surface);
    if (rules.clearsImageList) surface.clearRows();
    PagesAhead pages(net, rules.fetch);
    const int count = page.memoLineCount();
    for (int i = 0; i < count; ++i) {
        // Lines deleted during the run leave no line for this turn: the list ends here.
        if (i >= page.memoLineCount()) break;
        page.productStarted(i, count);
        const QString address = page.memoLine(i);
        pages.queue(page, i + 1, count);
        ProductRun(rules, page, net, outcome, pages, i).run(address);
    }
    surface.showClosingMessage(QStringLiteral("采集完毕！"), outcome);
    surface.openFolder(surface.saveRoot());
}
