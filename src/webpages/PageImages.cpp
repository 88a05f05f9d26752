#include "webpages/PageImages.h"

#include <QUrl>

namespace {

struct Candidate {
    QString address;
    double width = 0;     // its "w"; 0 without one
    double density = 1;   // its "x"
};

bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// The candidates of one srcset text, as the HTML standard reads them: an address up to
// white space (trailing commas cut off), then descriptors up to the next comma outside
// parentheses.
QList<Candidate> candidatesOf(const QString& srcset)
{
    QList<Candidate> candidates;
    qsizetype i = 0;
    const qsizetype n = srcset.size();
    while (true) {
        while (i < n && (isSpace(srcset.at(i)) || srcset.at(i) == u',')) ++i;
        if (i >= n) break;
        const qsizetype start = i;
        while (i < n && !isSpace(srcset.at(i))) ++i;
        Candidate candidate;
        candidate.address = srcset.mid(start, i - start);
        QString descriptors;
        if (candidate.address.endsWith(u',')) {
            while (candidate.address.endsWith(u',')) candidate.address.chop(1);
        } else {
            int depth = 0;
            for (; i < n && (depth > 0 || srcset.at(i) != u','); ++i) {
                if (srcset.at(i) == u'(') ++depth;
                else if (srcset.at(i) == u')' && depth > 0) --depth;
                descriptors += srcset.at(i);
            }
        }
        for (const QString& token : descriptors.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            const double value = token.chopped(1).toDouble(&ok);
            if (!ok || value <= 0) continue;
            if (token.endsWith(u'w')) candidate.width = value;
            else if (token.endsWith(u'x')) candidate.density = value;
        }
        if (!candidate.address.isEmpty()) candidates << candidate;
    }
    return candidates;
}

QString resolved(const QString& base, const QString& address)
{
    if (base.isEmpty()) return address;
    return QUrl(base).resolved(QUrl(address)).toString(QUrl::FullyEncoded);
}

bool atMostOnePixel(QSize size) { return size.width() <= 1 && size.height() <= 1; }

} // namespace

const QStringList& lazyAttributes()
{
    static const QStringList names = {
        QStringLiteral("data-src"), QStringLiteral("data-original"), QStringLiteral("data-lazy-src"),
        QStringLiteral("data-ks-lazyload"), QStringLiteral("data-lazyload"),
    };
    return names;
}

bool isPlaceholder(const QString& address)
{
    const QString text = address.trimmed();
    for (const char* scheme : {"data:", "about:", "javascript:"})
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) return true;
    return text.isEmpty();
}

QString largestSrcsetCandidate(const QStringList& srcsets)
{
    const Candidate* best = nullptr;
    QList<Candidate> all;
    for (const QString& srcset : srcsets) all << candidatesOf(srcset);
    for (const Candidate& candidate : all) {
        if (isPlaceholder(candidate.address)) continue;
        if (!best || std::pair(candidate.width, candidate.density) > std::pair(best->width, best->density))
            best = &candidate;
    }
    return best ? best->address : QString();
}

QString pictureAddressOf(const PageImage& image)
{
    QString address;
    if (isPlaceholder(image.src))
        for (const QString& lazy : image.lazy)
            if (!isPlaceholder(lazy)) {
                address = resolved(image.base, lazy.trimmed());
                break;
            }
    if (address.isEmpty()) {
        const QString candidate = largestSrcsetCandidate(image.srcsets);
        if (!candidate.isEmpty()) address = resolved(image.base, candidate);
    }
    if (address.isEmpty() && !isPlaceholder(image.src)) address = image.src;
    if (address.isEmpty()) return QString();

    const bool declaredTracker = image.declared.width() >= 0 && image.declared.height() >= 0
                                 && atMostOnePixel(image.declared);
    const bool loadedTracker = image.natural.isValid() && atMostOnePixel(image.natural) && address == image.current;
    return declaredTracker || loadedTracker ? QString() : address;
}
