/*
 * Gathers a run's results product by product: startProduct opens a ProductOutcome, and saved,
 * passedOver and failed count against the last one opened. The failure builders turn an Error into
 * the user's reason through reasonOf and into the stable word through wordOf, and page kinds are
 * wrapped as a page that could not be opened. The closing text counts failures by the groups of
 * kClosingLines, in table order, one line for each group that has any. A map from SHA-256 to first
 * path finds the same bytes saved twice in one run.
 */
#include "run/Outcome.h"

#include <algorithm>

#include "net/Transfer.h"
#include "run/ErrorWords.h"
#include "run/Manifest.h"

namespace {

bool isPage(FailureKind kind)
{
    // The three page kinds share one closing line and one reason wrapper.
    return kind == FailureKind::ProductPage || kind == FailureKind::DescriptionPage || kind == FailureKind::WebPage;
}

// The closing lines, in the order they are shown: what counts for each, and its words.
struct ClosingLine {
    bool (*counts)(FailureKind);
    const char16_t* text;
};
const ClosingLine kClosingLines[] = {
    {[](FailureKind k) { return k == FailureKind::Picture; }, u"其中 %1 张图片下载失败"},
    {isPage, u"其中 %1 个网页无法打开"},
    {[](FailureKind k) { return k == FailureKind::BlankLine; }, u"其中 %1 行网址为空"},
    {[](FailureKind k) { return k == FailureKind::NoPictures; }, u"其中 %1 个网页上没有找到商品图片"},
    {[](FailureKind k) { return k == FailureKind::Manifest; }, u"其中 %1 个记录文件（.korvane.json）无法写入"},
    {[](FailureKind k) { return k == FailureKind::MissingFolder; },
     u"其中 %1 张图片没有保存：商品文件夹早已存在，其中没有勾选的子文件夹"},
};

} // namespace

Failure failureOf(FailureKind kind, const QString& address, const Error& error)
{
    const QString why = reasonOf(error);
    const QString reason = isPage(kind) ? QStringLiteral("无法打开网页（%1）").arg(why) : why;
    // The HTTP status is carried only for HttpStatus errors; every other failure carries 0.
    return Failure{kind, address, reason, wordOf(error), error.code == Error::Code::HttpStatus ? error.number : 0};
}

Failure transferFailure(FailureKind kind, const QString& address, const TransferResult& result)
{
    return failureOf(kind, address, result.error());
}

Failure manifestFailure(const QString& folder, const Error& error)
{
    const QString path = folder + QLatin1Char('/') + QLatin1String(Manifest::kFileName);
    // The address is the manifest's own path and the reason is fixed wording, so the closing line
    // counts manifests apart from pictures.
    return Failure{FailureKind::Manifest, path, QStringLiteral("无法写入文件"), wordOf(error), 0};
}

Failure noPicturesFailure(const QString& address)
{
    return Failure{FailureKind::NoPictures, address,
                   QStringLiteral("网页上没有找到商品图片（网页格式可能已改变，可用网页动态采集）"),
                   QStringLiteral("no_pictures"), 0};
}

QList<Failure> ProductOutcome::failures(FailureKind kind) const
{
    QList<Failure> of;
    for (const Failure& f : failed)
        if (f.kind == kind) of << f;
    return of;
}

void RunOutcome::startProduct(const QString& address, const QString& folder)
{
    m_products.append(ProductOutcome{address, folder, 0, 0, {}});
}

void RunOutcome::setFolder(const QString& folder) { current().folder = folder; }
void RunOutcome::setFoundBy(const QString& word) { current().foundBy = word; }

ProductOutcome& RunOutcome::current()
{
    // A count made before any startProduct goes to a product with an empty address, so no caller
    // has to start a product first.
    if (m_products.isEmpty()) startProduct(QString());
    return m_products.last();
}

void RunOutcome::saved() { ++current().saved; }
void RunOutcome::passedOver() { ++current().passedOver; }
void RunOutcome::failed(const Failure& failure) { current().failed.append(failure); }

int RunOutcome::savedCount() const
{
    int n = 0;
    for (const ProductOutcome& p : m_products) n += p.saved;
    return n;
}

int RunOutcome::passedOverCount() const
{
    int n = 0;
    for (const ProductOutcome& p : m_products) n += p.passedOver;
    return n;
}

QList<Failure> RunOutcome::failures() const
{
    QList<Failure> all;
    for (const ProductOutcome& p : m_products) all += p.failed;
    return all;
}

QList<Failure> RunOutcome::failures(FailureKind kind) const
{
    QList<Failure> of;
    for (const ProductOutcome& p : m_products) of += p.failures(kind);
    return of;
}

QString RunOutcome::firstWithSameBytes(const QByteArray& sha256, const QString& path)
{
    // An empty hash is never recorded or matched. With a hash first seen at a.jpg, a later b.jpg
    // with the same hash returns a.jpg and adds one duplicate; a.jpg given again returns empty and
    // adds none.
    if (sha256.isEmpty()) return QString();
    const auto it = m_firstWithBytes.constFind(sha256);
    if (it == m_firstWithBytes.constEnd()) {
        m_firstWithBytes.insert(sha256, path);
        return QString();
    }
    if (*it == path) return QString();   // the same file again (a memo line given twice)
    ++m_duplicates;
    return *it;
}

void RunOutcome::warn(const QString& text)
{
    // Empty texts and repeats are dropped, so the warnings keep the order they were first given
    // in.
    if (!text.isEmpty() && !m_warnings.contains(text)) m_warnings << text;
}

QString RunOutcome::failureLines() const
{
    const QList<Failure> all = failures();
    QStringList lines;
    for (const ClosingLine& line : kClosingLines) {
        // Two Picture failures and one WebPage failure give "其中 2 张图片下载失败" and then "其中 1
        // 个网页无法打开"; a group with no failures adds no line.
        const auto n = std::count_if(all.cbegin(), all.cend(), [&](const Failure& f) { return line.counts(f.kind); });
        if (n > 0) lines << QString::fromUtf16(line.text).arg(n);
    }
    return lines.join(QLatin1Char('\n'));
}

QString RunOutcome::closingText(const QString& message) const
{
    const QString lines = failureLines();
    return lines.isEmpty() ? message : message + QLatin1Char('\n') + lines;
}

QString RunOutcome::stoppedText() const
{
    const int kept = savedCount();
    return kept > 0 ? QStringLiteral("已停止采集，已保存的 %1 张图片都保留着。").arg(kept)
                    : QStringLiteral("已停止采集，没有保存任何图片。");
}

QString RunOutcome::failureDetails() const
{
    QString text;
    for (const Failure& f : failures())
        text += (f.address.isEmpty() ? f.reason : f.address + QStringLiteral("\n    ") + f.reason) + QLatin1Char('\n');
    for (const QString& warning : m_warnings) text += warning + QLatin1Char('\n');
    return text;
}
