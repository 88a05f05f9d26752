#pragma once
#include <QList>
#include <QString>
#include <functional>

#include "net/Transfer.h"

// One picture to fetch: where it comes from, where it goes, and what decides whether it is
// fetched at all.
struct PictureJob {
    QString address;
    QString target;           // where the picture goes; empty: it is not downloaded
    bool cached = false;      // the picture is at hand already: nothing to fetch
    // Decides on the answer's headers whether the body is worth keeping (a size test);
    // a picture not worth it ends there and leaves no file. A job with it is asked for
    // even when its body has nowhere to go, for what its answer says.
    std::function<bool(const TransferResult& headers)> accept;
    QList<QByteArray> conditions;   // headers asking for the body only when it changed
    bool folderMissing = false;     // the target's folder is not there: no body is kept

    // Whether the job needs a request at all.
    bool fetches() const { return !cached && (!target.isEmpty() || accept); }
};

// The request of a picture's GET into `target` (agent "Mozilla/5.0", redirects followed, no
// error page kept), written beside the target and put in place only when committed.
TransferRequest pictureRequest(const QString& address, const QString& target);
// The request a job makes: the picture's GET, with its conditions and its decision. A body
// with nowhere to go (no target, or its folder missing, as the job says) is still asked
// for when its answer decides something, and never kept.
TransferRequest pictureRequest(const PictureJob& job);
