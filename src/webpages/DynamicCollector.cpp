#include "webpages/DynamicCollector.h"

#include "files/FileHelpers.h"
#include "files/PictureInfo.h"
#include "files/TextFile.h"
#include "net/Http.h"
#include "net/Transfer.h"
#include "preview/PreviewPages.h"
#include "run/BuildSettings.h"
#include "run/PictureCache.h"
#include "run/PictureMeasure.h"
#include "text/CodePage.h"
#include "text/PageHelpers.h"
#include "text/TextRules.h"
#include "webpages/OriginalPictures.h"
#include "webpages/PageImages.h"

namespace {

// Protocol-relative addresses get a scheme and a line of their own, ending at ".jpg";
// size suffixes fall onto lines of their own, 1688 sizes go back to the full picture.
const std::pair<QString, QString> kCandidateReplacements[] = {
    {QStringLiteral("//"), QStringLiteral("http://")},
    {QStringLiteral("http://"), QStringLiteral("\r\nhttp://")},
    {QStringLiteral(".jpg"), QStringLiteral(".jpg\r\n")},
    {QStringLiteral("400x400.jpg"), QStringLiteral("jpg")},
    {QStringLiteral("60x60.jpg"), QStringLiteral("jpg")},
};

QString scratchPicture(const Surface& surface) { return surface.currentPath() + QStringLiteral("/1.jpg"); }

// "NO.01" … "NO.09", "NO.10", "NO.100".
QString parsedCaption(int k)
{
    return QStringLiteral("NO.") + (k < 10 ? QStringLiteral("0") : QString()) + QString::number(k);
}

// The pump of ②解析's own loops: a stop asked for meanwhile ends the parse there.
void pumpOrStop(Surface& surface)
{
    surface.pumpMessages();
    if (surface.stopRequested()) throw RunStopped();
}

struct Measured {
    qint64 size;   // -1 when the download failed
    QString address;
    QString sizeText;
    QSize pixels;
    std::optional<bool> original;
};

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

} // namespace

MarketplaceCut cutMarketplacePictures(const QString& pageText, const QString& address, const BuildSettings& settings)
{
    MarketplaceCut cut;
    const QString trimmed = trimText(address);
    QString candidates;
    // The first marketplace, in the rule list's order, whose domain the address holds.
    for (const MarketRules& market : allMarketRules()) {
        const OpenRule& rule = market.open;
        if (!rule.domain || (settings.*rule.domain).isEmpty() || !trimmed.contains(settings.*rule.domain)) continue;
        candidates = SubString(pageText, market.main.cut.left, market.main.cut.right);
        if (!rule.second.isNone())
            candidates = joinLines(splitLines(candidates)) + SubString(pageText, rule.second.left, rule.second.right);
        cut.siteName = rule.siteName;
        cut.rows = rule.rows;
        cut.utf8Title = rule.utf8Title;
        break;
    }
    for (const auto& [from, to] : kCandidateReplacements) candidates.replace(from, to);
    cut.lines = splitLines(candidates);
    removeDuplicates(cut.lines);
    return cut;
}

void openPage(Surface& surface, DynamicPageSurface& page, Browser& browser)
{
    surface.clearRows();
    TransferSession net = transfersFor(surface);
    const PageText fetched = fetchPageText(net, page.pageAddress(), surface.settings().codePage);
    const QString& pageText = fetched.text;
    browser.setSilent(true);

    const MarketplaceCut cut = cutMarketplacePictures(pageText, page.pageAddress(), surface.settings());

    QString title = SubString(pageText, QStringLiteral("<title>"), QStringLiteral("</title>"));
    // A marketplace that writes UTF-8 (JD): a page that does not say so was read in the
    // ANSI code page.
    if (cut.utf8Title && fetched.charset.isEmpty()) title = QString::fromUtf8(encodeAnsi(title, surface.settings().codePage));
    page.setHint(QStringLiteral("当前采集页面：") + trimText(title));

    int number = 0;
    for (QString line : cut.lines) {
        if (!line.contains(QStringLiteral("http://")) || !line.contains(QStringLiteral(".jpg"))) continue;
        for (const Replacement& replacement : cut.rows) line.replace(replacement.from, replacement.to);
        surface.addRow({QStringLiteral("NO.") + QString::number(++number), line,
                        QStringLiteral("商品『1』"), cut.siteName});
    }

    browser.navigate(page.pageAddress());

    // The gauge runs once per character of the document's text, so it ends full when
    // there is text; no document, or one without text, leaves its maximum as it was.
    surface.setGaugePosition(0);
    const int length = browser.rootTextLength();
    if (length > 0) {
        surface.setGaugeMaximum(length);
        surface.setGaugePosition(length);
    }
    if (surface.gauge().position() == surface.gauge().maximum())
        surface.showMessage(QStringLiteral("打开完毕点击解析！"));
    page.showBrowserTab();
}

void scrollStep(DynamicPageSurface& page, Browser& browser)
{
    page.setScrollTimerEnabled(true);
    page.setScrollTimerPeriod(StrToInt(page.scrollPeriod()));
    int distance = 0;
    try {
        distance = StrToInt(page.scrollDistance());
    } catch (const ConvertError&) {
        // A bad distance would fail again at every tick, one error box after another.
        page.setScrollTimerEnabled(false);
        throw;
    }
    browser.scrollBy(0, distance);
}

void stopScrolling(Surface& surface, DynamicPageSurface& page)
{
    page.setScrollTimerEnabled(false);
    surface.showMessage(QStringLiteral("滚屏结束，点击解析吧！"));
}

RunOutcome parsePictures(Surface& surface, DynamicPageSurface& page, Browser& browser, const OriginalRules& rules)
{
    surface.setGaugePosition(0);
    // Placeholders and trackers are no pictures of the page: never fetched, never counted.
    QStringList addresses;
    for (const PageImage& image : browser.images()) {
        const QString address = pictureAddressOf(image);
        if (!address.isEmpty()) addresses << image.name + address;
    }
    if (addresses.isEmpty()) return RunOutcome();

    // Each picture is downloaded once, into the session's cache, where ③保存 finds it
    // again; its size, size text and pixel size come from that file.
    const QString scratch = scratchPicture(surface);
    TransferSession net = transfersFor(surface);
    const PictureCache cache(surface.pictureCacheFolder());
    QList<std::optional<bool>> originals(addresses.size());
    if (page.originals()) {
        // The originals land in the cache, so measuring them below fetches nothing more.
        const QList<OriginalChoice> choices =
            chooseOriginals(net, cache, addresses, rules, [&surface](int done, int total) {
                surface.setGaugeMaximum(total);
                surface.setGaugePosition(done);
                surface.pumpMessages();
            });
        addresses.clear();
        originals.clear();
        for (const OriginalChoice& choice : choices) {
            addresses << choice.address;
            originals << choice.original;
        }
        surface.setGaugePosition(0);
    }
    RunOutcome outcome;
    QList<Measured> measured;
    QString lastMeasured;   // the address of the last picture measured
    measurePictures(net, cache, addresses, outcome, [&](int i, const MeasuredPicture& picture) {
        const QString& address = addresses.at(i);
        const bool ok = !picture.file.isEmpty();
        if (ok) lastMeasured = address;
        QString sizeText = ok ? GetFileSizeStr(picture.file) : QString();
        if (originals.at(i) == false) sizeText = withoutOriginal(sizeText);
        measured.append({picture.bytes, address, sizeText, picture.pixels, originals.at(i)});
        surface.setGaugeMaximum(int(addresses.size()));
        surface.stepGauge();
        surface.pumpMessages();
    });
    // The scratch picture holds the last picture measured; once the listing below has
    // kept pictures, the last one kept.
    if (!lastMeasured.isEmpty()) cache.copyTo(lastMeasured, scratch);

    QList<Measured> kept;
    qsizetype found = 0;   // pictures that could be measured
    int minWidth = 0;
    int minHeight = 0;
    for (const Measured& m : measured) {
        // Every box is read for every picture, so a bad one fails as soon as it is met.
        const qint64 above = qint64(StrToInt(page.threshold())) * 1024;
        minWidth = StrToInt(page.minWidth());
        minHeight = StrToInt(page.minHeight());
        if (m.size >= 0) ++found;
        if (m.size > above && meetsPixelMinimum(m.pixels, minWidth, minHeight)) kept.append(m);
        pumpOrStop(surface);
    }

    const QString pixelFloor = pixelFloorText(minWidth, minHeight);

    surface.clearRows();
    surface.setGaugePosition(0);
    for (int k = 1; k <= kept.size(); ++k) {
        const Measured& m = kept.at(k - 1);
        surface.addRow({parsedCaption(k), m.address, m.sizeText, QStringLiteral("图片"), m.pixels, m.original});
        pumpOrStop(surface);
        surface.setGaugeMaximum(int(kept.size()));
        surface.stepGauge();
        surface.setCounter(QString::number(surface.rowCount()));
    }
    surface.setCounter(QString::number(kept.size()));
    if (!kept.isEmpty()) cache.copyTo(kept.last().address, scratch);

    if (surface.counter() == QLatin1String("0")) {
        surface.showClosingMessage(found > 0 ? allBelowFloorsText(found, page.threshold(), pixelFloor)
                                             : QStringLiteral("啊哦！啥玩意没有，请点击滚屏加载到页面底部后在点我吧！"),
                                   outcome);
        return outcome;
    }
    const QString floors = pixelFloor.isEmpty() ? QString() : QStringLiteral(" 且") + pixelFloor;
    surface.askOkCancel(QStringLiteral("成功解析大于 ") + page.threshold() + QStringLiteral(" KB") + floors
                        + QStringLiteral(", 的图片为 ") + surface.counter() + QStringLiteral(" 张！"));

    surface.setGaugePosition(0);
    QStringList tiles;
    for (int i = 0; i < surface.rowCount(); ++i) {
        tiles << dynamicTileLine(surface.rowAt(i));
        surface.setGaugeMaximum(int(kept.size()));
        pumpOrStop(surface);
        surface.stepGauge();
    }

    const QString previewPath = previewFilePath(surface);
    writeFileReplacing(previewPath, tiledPreviewPage(tiles, page.previewHeight(), surface.settings().codePage));
    page.showPreviewFile(previewPath);
    surface.showClosingMessage(QStringLiteral("网页图片预览生成完毕，可以点击原图查看或者调整缩略图尺寸查看缩略图！"),
                               outcome);
    page.showPreviewTab();
    return outcome;
}
