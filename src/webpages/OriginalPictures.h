#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "run/PictureMeasure.h"
#include "text/OriginalRules.h"

class PictureCache;
class TransferSession;

// What a listed address became when its original was asked for.
struct OriginalChoice {
    int index = 0;                  // its first address among those asked about
    QString address;                // the original's where it could be used, else the address as found
    std::optional<bool> original{}; // where a rule rewrote the address: whether its original is used
    MeasuredPicture picture{};      // the original's, where it is used; empty otherwise
};

// For each address, the original that `rules` name, fetched into `cache` (each original
// once, on the session's parallel transfers; `progress` after each). An original that
// cannot be fetched, or whose bytes are no picture, leaves the address as found; neither
// is a failure of the run. Addresses no rule rewrites are not fetched. Addresses that come
// out the same (a thumbnail and the big picture of one original) give one choice, the
// first, so the choices are in the order of their first address. Driven by its owner like
// PictureMeasuring.
class OriginalChoosing {
public:
    OriginalChoosing(TransferSession& net, const PictureCache& cache, const QStringList& addresses,
                     const OriginalRules& rules, std::function<void(int done, int total)> progress,
                     std::function<void()> changed);
    ~OriginalChoosing();

    void advance() { m_measuring->advance(); }
    bool done() const { return m_measuring->done(); }
    // Once done.
    QList<OriginalChoice> choices() const;

private:
    QStringList m_addresses;
    QStringList m_originals;   // each address's original by the rules
    QStringList m_wanted;      // each original to fetch, once
    QHash<QString, MeasuredPicture> m_fetched;
    std::unique_ptr<PictureMeasuring> m_measuring;
};

// A row's 商品信息 when its original could not be used.
QString withoutOriginal(const QString& info);
