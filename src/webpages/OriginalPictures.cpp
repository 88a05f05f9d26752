#include "webpages/OriginalPictures.h"

#include <QHash>
#include <QSet>

#include "run/Outcome.h"

QList<OriginalChoice> chooseOriginals(TransferSession& net, const PictureCache& cache, const QStringList& addresses,
                                      const OriginalRules& rules, const std::function<void(int, int)>& progress)
{
    QStringList originals;
    QStringList wanted;   // each original to fetch, once
    QSet<QString> asked;
    for (const QString& address : addresses) {
        originals << rules.originalOf(address);
        if (originals.last() != address && !asked.contains(originals.last())) {
            asked.insert(originals.last());
            wanted << originals.last();
        }
    }

    QHash<QString, MeasuredPicture> fetched;
    RunOutcome notCounted;   // an original that fails falls back: no failure of the run
    measurePictures(net, cache, wanted, notCounted, [&](int i, const MeasuredPicture& picture) {
        if (!picture.file.isEmpty() && picture.pixels.isValid()) fetched.insert(wanted.at(i), picture);
        if (progress) progress(i + 1, int(wanted.size()));
    });

    QList<OriginalChoice> choices;
    QSet<QString> listed;
    for (int i = 0; i < addresses.size(); ++i) {
        OriginalChoice choice{i, addresses.at(i)};
        if (originals.at(i) != addresses.at(i)) {
            const auto found = fetched.constFind(originals.at(i));
            choice.original = found != fetched.cend();
            if (*choice.original) {
                choice.address = originals.at(i);
                choice.picture = *found;
            }
        }
        if (listed.contains(choice.address)) continue;
        listed.insert(choice.address);
        choices << choice;
    }
    return choices;
}

QString withoutOriginal(const QString& info) { return info + QStringLiteral("（原图不可用）"); }
