#pragma once
#include <QList>
#include <QString>
#include <optional>

#include "run/Job.h"

// The preview handlers of the collector window: each writes "Preview.html" into the
// current-path folder and returns its path for a preview browser. They are quick and local,
// so they run at once; an error (ConvertError, FileError) ends the handler and is left to
// the caller's box. Each moves the gauge one on for every row, from 0 with the list's length
// as maximum.

// "预览": every picture scaled to the height box's text, as tiles captioned 『NO.x』.
QString gridPreview(const QList<ImageRow>& rows, const QString& heightText, const QString& currentPath, int codePage,
                    GaugeState& gauge);
// "看原尺寸": every picture at its natural size.
QString naturalPreview(const QList<ImageRow>& rows, const QString& currentPath, int codePage, GaugeState& gauge);
// A click on the image list: the address's picture on a page of its own.
QString singlePicturePreview(const QString& address, const QString& currentPath, int codePage);

// The folder name "③保存" offers, and the folder a typed name names: trimmed, and the
// offered one when nothing is left (an empty name would save among the product folders).
QString offeredListFolder();
QString listFolderName(const QString& typed);

// What "③保存" / "保存" is asked to do, taken when it starts.
struct SaveListRequest {
    QList<ImageRow> rows;
    QString folderName;            // the folder the user named, under the save root
    QString saveRoot;
    QString pictureCacheFolder;    // where this session's pictures are kept; empty: none
};

// "③保存": downloads every row into the named folder under the save root, as caption +
// extension; rows without a known extension are passed over. Pictures fetched in this
// session come from its cache; the rest travel in parallel and are committed in row order.
// The folder gets its ".korvane.json", also after a stop. Ends with "批量采集完毕！" and the
// folder to open. A folder nothing can be saved in ends it at once, before any request.
class ImageListSave : public Job {
    Q_OBJECT
public:
    ImageListSave(const SaveListRequest& request, const RunStart& start, RunObserver* observer, QObject* parent = nullptr);
    ~ImageListSave() override;

protected:
    void begin() override;
    void advance() override;
    void wrapUp() override;

private:
    struct State;
    std::unique_ptr<State> d;
};
