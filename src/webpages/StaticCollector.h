#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "run/Job.h"
#include "webpages/OriginalRules.h"

// What "开始" of the static page is asked to do, taken when it starts.
struct StaticPageRequest {
    QString address;               // edtweb
    QString formats;               // edtgeshi: ".jpg," …
    bool originals = false;        // 原图: rows carry the originals' addresses
    QString pictureCacheFolder;    // where this session's pictures are kept; empty: none
    const OriginalRules* rules = &OriginalRules::standard();
};

// What the static page's run tells beside what every run does.
class StaticPageObserver : public RunObserver {
public:
    virtual void webNameShown(const QString& title) { Q_UNUSED(title); }            // lblwebname
    virtual void siteRootShown(const QString& root) { Q_UNUSED(root); }             // edtjiucuo
    virtual void piecesShown(const QStringList& lines) { Q_UNUSED(lines); }         // mmoweb
};

// "开始": lists the pictures of a page from its text, against the site root derived from
// the typed address; shows the pieces (for the address correction) and the root. With
// 原图, the rows carry the originals the rules name wherever they can be fetched. Ends with
// "页面主图采集完毕！". A page that cannot be fetched lists no rows and is the run's failure.
class StaticPageCollection : public Job {
    Q_OBJECT
public:
    StaticPageCollection(const StaticPageRequest& request, const RunStart& start, StaticPageObserver* observer,
                         QObject* parent = nullptr);
    ~StaticPageCollection() override;

protected:
    void begin() override;
    void advance() override;

private:
    void listPictures(const QString& pageText);
    StaticPageObserver& watcher();

    struct State;
    std::unique_ptr<State> d;
};

// A format box clicked: its entry (".jpg," …) appended when checked, every occurrence
// removed when unchecked.
QString toggledFormats(const QString& formats, const QString& entry, bool checked);

// "提交": the rows rebuilt from the correction memo's lines against the root.
QList<ImageRow> correctedRows(const QStringList& memoLines, const QString& root);

// What became of a line of the pieces (the correction memo) in the rows. A line of 5
// characters or fewer is no candidate; a candidate takes the next number, and makes a row
// unless it repeats an earlier one or has 12 characters or fewer (it keeps its number).
// Corrected ("提交"), every candidate makes a row, repeats too.
struct PieceFate {
    enum class Kind { Row, NotACandidate, Repeat, TooShortForRow };
    Kind kind = Kind::Row;
    int number = 0;   // its number among the candidates; a repeat: the number of the one it repeats
    bool operator==(const PieceFate&) const = default;
};
QList<PieceFate> pieceFates(const QStringList& memoLines, bool corrected = false);

// The pieces of the collector, exposed for the CLI and tests.

// The typed address without scheme, "/index.html" or "/index.htm", and one trailing "/".
QString siteRootOf(const QString& address);
// The page text cut so that each quoted or styled picture address ends its own line.
QStringList pageLinesOf(const QString& pageText);
// One candidate piece cleaned to a bare host and path or a path below the site root
// (it may hold a line break where it held "url(").
QString cleanPiece(const QString& piece);
// The cleaned pieces of the page lines that hold one of the format entries (".jpg,"
// …), a line once for each entry it holds.
QStringList picturePieces(const QStringList& pageLines, const QString& formats);
// The address of a row: "http://" + line when the line names its own host (it contains
// one of `hostMarks`), else "http://" + root + "/" + line.
QString rowAddress(const QString& line, const QString& root, const QStringList& hostMarks);
