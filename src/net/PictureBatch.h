#pragma once
#include <QList>
#include <QString>
#include <functional>

#include "net/Transfer.h"

// One picture of a download stage.
struct PictureJob {
    QString address;
    QString target;           // where the picture goes; empty: it is not downloaded
    bool cached = false;      // the picture is at hand already: nothing to fetch
    // Decides on the answer's headers whether the body is worth keeping (a size test);
    // a picture not worth it ends there and leaves no file. A job with it is asked for
    // even when its body has nowhere to go, for what its answer says. Only a guess made
    // ahead of time: the commit decides.
    std::function<bool(const TransferResult& headers)> accept;
    QList<QByteArray> conditions;   // headers asking for the body only when it changed
};

struct PictureResult {
    TransferResult body;      // the download's result, when one was made
    bool fetched = false;     // `body` holds a download
};

// The request a job makes: the picture's GET, with its conditions and its decision.
TransferRequest pictureRequest(const PictureJob& job);

// Runs the jobs of a stage on the session's parallel transfers and hands each result to
// `commit` strictly in index order, as soon as it and every job before it are decided,
// so the stage's files, progress and errors come out as if the jobs ran one by one.
// An exception from `commit` (or a stop request) ends the batch: transfers still
// running are aborted and their temporary files removed; files committed stay.
void runPictureBatch(TransferSession& net, const QList<PictureJob>& jobs,
                     const std::function<void(int index, PictureResult& result)>& commit);
