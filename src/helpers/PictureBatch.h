#pragma once
#include <QList>
#include <QString>
#include <functional>

#include "Transfer.h"

// One picture of a download stage.
struct PictureJob {
    QString address;
    QString target;           // where the picture goes; empty: it is not downloaded
    bool cached = false;      // the picture is at hand already: nothing to fetch
    bool sizeQuery = false;   // a HEAD first (GetUrlFileSize's request)
    // With sizeQuery: whether what the HEAD answered is worth fetching the body for
    // already. Only a guess made ahead of time: the commit decides.
    std::function<bool(const TransferResult& size)> worthFetching;
    QList<QByteArray> conditions;   // headers asking for the body only when it changed
};

struct PictureResult {
    TransferResult size;      // the HEAD's result, when one was asked
    TransferResult body;      // the download's result, when one was made
    bool fetched = false;     // `body` holds a download
};

// Runs the jobs of a stage on the session's parallel transfers and hands each result to
// `commit` strictly in index order, as soon as it and every job before it are decided,
// so the stage's files, progress and errors come out as if the jobs ran one by one.
// An exception from `commit` (or a stop request) ends the batch: transfers still
// running are aborted and their temporary files removed; files committed stay.
void runPictureBatch(TransferSession& net, const QList<PictureJob>& jobs,
                     const std::function<void(int index, PictureResult& result)>& commit);
