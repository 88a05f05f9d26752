#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>

#include "files/Error.h"

struct TransferResult;

// What a folder of pictures holds and where each picture came from: the hidden file
// ".korvane.json" the collectors write beside the pictures of every product folder (and
// of a saved image list). A later run reads it to ask only for what changed.
struct ManifestEntry {
    int index = 0;
    QString stage;              // "主图", "颜色图", "描述"; empty for a saved image list
    QString source;             // the address the picture was asked for
    QString file;               // its file name in the stage's folder; empty when not saved
    QString reason;             // why it was not saved
    qint64 bytes = -1;
    QByteArray sha256;          // lower-case hex
    QSize pixels;               // invalid when the picture could not be read
    QByteArray etag;
    QByteArray lastModified;
    QDateTime time;             // when it was fetched or confirmed unchanged
    QDateTime freshUntil;       // until then the server's own headers call it fresh
    QString duplicateOf;        // the first picture of the run with the same bytes

    // The request headers that ask for the picture only when it changed.
    QList<QByteArray> conditions() const;
    // Fetched or confirmed unchanged from `result` now.
    void takeValidators(const TransferResult& result);
};

// The entry of a picture just saved at `path`, from the transfer `result` (none: a copy).
ManifestEntry savedEntry(int index, const QString& stage, const QString& source, const QString& path,
                         const TransferResult* result);

class Manifest {
public:
    static constexpr const char* kFileName = ".korvane.json";

    // The folder's manifest; an empty one when it has none or it cannot be read. One
    // that is not a regular file of the folder's own (a FIFO, a device, a folder, a
    // symbolic link), too large or unreadable is passed over with a warning: in
    // `warning` when given, else on the program's warning channel.
    static Manifest read(const QString& folder, QString* warning = nullptr);
    // Replaces the folder's manifest in one step; an error when it could not be written
    // (the old one stays).
    Error write(const QString& folder) const;

    QString address;            // the product page, when there is one
    QList<ManifestEntry> entries;

    const ManifestEntry* find(const QString& stage, int index) const;
    void set(const ManifestEntry& entry);   // replaces the entry of its stage and index
};
