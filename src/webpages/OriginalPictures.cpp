/*
 * For each address, finds the original its rules name and fetches each distinct rewritten original
 * once through a PictureMeasuring, which the owner drives. The constructor fills m_originals in
 * step with the addresses and m_wanted with the distinct originals. The measuring callback keeps
 * only usable pictures in m_fetched. Once fetching is done, choices() reads that map to pick one
 * entry per resulting address.
 */
#include "webpages/OriginalPictures.h"

#include <QSet>

OriginalChoosing::OriginalChoosing(TransferSession& net, const PictureCache& cache, const QStringList& addresses,
                                   const OriginalRules& rules, std::function<void(int, int)> progress,
                                   std::function<void()> changed)
    : m_addresses(addresses)
{
    QSet<QString> asked;
    for (const QString& address : addresses) {
        m_originals << rules.originalOf(address);
        // An address that is its own original is never fetched, and two thumbnails with one
        // original add it to m_wanted only once.
        if (m_originals.last() != address && !asked.contains(m_originals.last())) {
            asked.insert(m_originals.last());
            m_wanted << m_originals.last();
        }
    }
    // An original that fails falls back to its thumbnail: no failure of the run.
    m_measuring = std::make_unique<PictureMeasuring>(
        net, cache, m_wanted,
        [this, progress = std::move(progress)](int i, const MeasuredPicture& picture) {
            // i indexes m_wanted, not the addresses; a result without a file or valid pixels stays
            // out of m_fetched, which choices() treats as an unusable original.
            if (!picture.file.isEmpty() && picture.pixels.isValid()) m_fetched.insert(m_wanted.at(i), picture);
            if (progress) progress(i + 1, int(m_wanted.size()));
        },
        std::move(changed));
}

OriginalChoosing::~OriginalChoosing() = default;

QList<OriginalChoice> OriginalChoosing::choices() const
{
    QList<OriginalChoice> choices;
    QSet<QString> listed;
    for (int i = 0; i < m_addresses.size(); ++i) {
        OriginalChoice choice{i, m_addresses.at(i)};
        if (m_originals.at(i) != m_addresses.at(i)) {
            const auto found = m_fetched.constFind(m_originals.at(i));
            choice.original = found != m_fetched.cend();
            // For an address no rule rewrote, original stays unset rather than false.
            if (*choice.original) {
                choice.address = m_originals.at(i);
                choice.picture = *found;
            }
        }
        // Duplicates are judged on the final address: if a thumbnail at 0 uses fetched original o
        // and o itself is listed at 2, entry 2 is dropped and the choice keeps index 0.
        if (listed.contains(choice.address)) continue;
        listed.insert(choice.address);
        choices << choice;
    }
    return choices;
}

QString withoutOriginal(const QString& info) { return info + QStringLiteral("（原图不可用）"); }
