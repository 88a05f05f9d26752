/*
 * Keeps per-product tallies for a run. startProduct appends a fresh ProductOutcome, and saved,
 * passedOver, failed and setFolder all update the last one through current(). The totals and
 * failure texts are summed again over every product on each call. A separate hash, shared across
 * products, maps each SHA-256 digest to the first path seen with it, and every later path with the
 * same bytes counts as a duplicate.
 */
#include "Outcome.h"

void RunOutcome::startProduct(const QString& address, const QString& folder)
{
    m_products.append(ProductOutcome{address, folder, 0, 0, {}});
}

void RunOutcome::setFolder(const QString& folder) { current().folder = folder; }

ProductOutcome& RunOutcome::current()
{
    // Calls made before any startProduct open a product with an empty address, so the counters
    // always have a target.
    if (m_products.isEmpty()) startProduct(QString());
    return m_products.last();
}

void RunOutcome::saved() { ++current().saved; }
void RunOutcome::passedOver() { ++current().passedOver; }
void RunOutcome::failed(const QString& address, const QString& reason) { current().failed.append({address, reason}); }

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

QList<PictureFailure> RunOutcome::failures() const
{
    QList<PictureFailure> all;
    for (const ProductOutcome& p : m_products) all += p.failed;
    return all;
}

QString RunOutcome::firstWithSameBytes(const QByteArray& sha256, const QString& path)
{
    // An empty digest is never recorded, so files whose hash could not be taken never match each
    // other.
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

QString RunOutcome::failureLine() const
{
    const qsizetype n = failures().size();
    return n == 0 ? QString() : QStringLiteral("其中 %1 张图片下载失败").arg(n);
}

QString RunOutcome::failureDetails() const
{
    QString text;
    for (const PictureFailure& f : failures()) text += f.address + QStringLiteral("\n    ") + f.reason + QLatin1Char('\n');
    return text;
}
