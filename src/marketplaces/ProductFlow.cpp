#include "ProductFlow.h"

#include <QDir>
#include <QFileInfo>

#include "BuildSettings.h"
#include "Errors.h"
#include "FolderNames.h"
#include "PageHelpers.h"
#include "TextFile.h"
#include "TextRules.h"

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

// S1 to S8 for one memo line. Every working value dies with it.
class ProductRun {
public:
    ProductRun(const MarketRules& rules, CollectorPage& page, const QString& gomeDescPrefix)
        : m_rules(rules), m_page(page), m_surface(page.surface()), m_gomeDescPrefix(gomeDescPrefix) {}

    void run(const QString& address)
    {
        const DescriptionRule& desc = m_rules.description;

        m_html = m_rules.fetch == PageFetch::GetWebPage ? GetWebPage(address) : UrlGetStr(address);
        m_surface.pumpMessages();

        m_page.setTitle(SubString(m_html, QStringLiteral("<title>"), QStringLiteral("</title>")));
        m_page.setTitle(cleanTitle(m_page.title()));
        makeFolders();
        m_baocun = productFolder();
        m_des.clear();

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

private:
    // The save root (read afresh) followed by the folder name from the title label.
    QString productFolder() const { return m_surface.saveRoot() + productFolderName(m_page.title()); }

    // S3: only a new product folder gets subfolders, as the boxes say at this moment.
    // A folder the file system refuses is passed over; only an empty path ends the run.
    void makeFolders()
    {
        const QString product = productFolder();
        if (product.isEmpty()) throw FileError(QStringLiteral("无法创建商品文件夹：保存目录和标题都是空的"));
        if (QFileInfo(product).isDir()) return;
        QDir().mkpath(product);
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
            const QStringList pieces = splitLines(lianjie(m_html, address, m_gomeDescPrefix));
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
        QStringList strmiaoshu = m_des.isEmpty() ? QStringList() : splitLines(UrlGetStr(m_des));
        for (const QString& marker : desc.removed) strmiaoshu = replaceAll(strmiaoshu, marker, QString());
        if (desc.writesText && m_page.descChecked())
            writeFileReplacing(m_baocun + QStringLiteral("/[源描述].txt"), ansiText(strmiaoshu));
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

    // One download stage: index i names the file whether or not it is saved.
    void download(const QStringList& lines, const PictureList& list)
    {
        m_surface.setGaugePosition(0);
        for (int i = 0; i < lines.size(); ++i) {
            QString source = lines.at(i);
            if (!list.prefix.isEmpty() && (list.prefixUnless.isEmpty() || !source.contains(list.prefixUnless)))
                source = list.prefix + source;
            bool wanted = true;
            if (list.sizeTest) {
                const qint32 size = GetUrlFileSize(source);
                const int threshold = StrToInt(m_surface.sizeThreshold());
                wanted = size >= 0 && size / 1024 > threshold;   // an unknown size never passes
            }
            const QString extension = wanted ? extensionOf(source, list.extension) : QString();
            if (!extension.isEmpty())
                DownloadFile(source, m_baocun + list.folder + QString::number(i) + extension);

            m_surface.pumpMessages();
            m_surface.setCounter(QString::number(i));
            m_surface.stepGauge();
            m_surface.setGaugeMaximum(int(lines.size()));
            m_page.pictureDone(i, int(lines.size()));
        }
    }

    const MarketRules& m_rules;
    CollectorPage& m_page;
    Surface& m_surface;
    const QString m_gomeDescPrefix;
    QString m_html;
    QString m_baocun;
    QString m_des;
};

} // namespace

void collectProducts(const MarketRules& rules, CollectorPage& page, const QString& gomeDescPrefix)
{
    Surface& surface = page.surface();
    if (rules.clearsImageList) surface.clearRows();
    const QStringList lines = page.memoLines();
    for (int i = 0; i < lines.size(); ++i) {
        page.productStarted(i, int(lines.size()));
        ProductRun(rules, page, gomeDescPrefix).run(lines.at(i));
    }
    surface.showMessage(QStringLiteral("采集完毕！"));
    surface.openFolder(surface.saveRoot());
}

void collectProducts(const MarketRules& rules, CollectorPage& page)
{
    collectProducts(rules, page, BuildSettings::current().gomeDescPrefix());
}
