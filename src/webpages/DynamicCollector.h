#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

#include "marketplaces/MarketRules.h"
#include "marketplaces/MarketSettings.h"
#include "run/Job.h"
#include "webpages/Browser.h"
#include "text/OriginalRules.h"

// The dynamic page: "①打开" opens a page in the embedded browser, the scroll timer brings
// its lazy pictures in, "②解析" lists its pictures. The browser is the window's (or
// korvane-page's) and outlives the runs over it.

// What the dynamic page's runs tell beside what every run does.
class DynamicPageObserver : public RunObserver {
public:
    virtual void hintShown(const QString& text) { Q_UNUSED(text); }          // lbl7
    virtual void previewWritten(const QString& path) { Q_UNUSED(path); }     // for the preview browser wb2
    // "成功解析…": a box with OK and Cancel; whichever is pressed, the run goes on.
    virtual void countShown(const QString& text) { note(text); }
};

// "①打开": opens the typed address in the browser; a Taobao, Tmall, JD or 1688 product page
// also fills the image list with its thumbnail and colour pictures. Ends with "打开完毕点击解析！"
// once the browser has opened the page and its document has text. A page the browser could
// not open is the run's failure, told with its reason; the browser then shows why.
class PageOpening : public Job {
    Q_OBJECT
public:
    PageOpening(const QString& address, const MarketSettings& marketplaces, Browser& browser, const RunStart& start,
                DynamicPageObserver* observer, QObject* parent = nullptr);
    ~PageOpening() override;

protected:
    void begin() override;
    void advance() override;

private:
    struct State;
    std::unique_ptr<State> d;
};

// The scroll timer as the scrolling sees it.
class ScrollTimer {
public:
    virtual ~ScrollTimer() = default;
    virtual void setEnabled(bool on) = 0;
    virtual void setPeriod(int ms) = 0;
};

// "自动滚屏" and each tick of the scroll timer: the timer runs with the period box's
// milliseconds, and the page scrolls down by the distance box's pixels. A box that is no
// whole number throws ConvertError; a bad distance stops the timer first (it would fail
// again at every tick).
void scrollStep(ScrollTimer& timer, const QString& distanceText, const QString& periodText, Browser& browser);
// "停止": ends the scrolling; the message to show.
QString stopScrolling(ScrollTimer& timer);

// What "②解析" is asked to do, taken when it starts: the boxes as typed.
struct ParseRequest {
    QString threshold = QStringLiteral("50");   // KB, edtdaxiao
    QString minWidth = QStringLiteral("0");     // pixels, edtkuan; "0": no limit
    QString minHeight = QStringLiteral("0");    // pixels, edtgao
    QString previewHeight = QStringLiteral("200");   // edt3
    bool originals = false;                     // 原图: the originals are measured and listed
    bool moreSources = false;                   // 更多来源: backgrounds, links, metadata, pictures scripts loaded
    QString currentPath;                        // the scratch "1.jpg" and "Preview.html" go here
    QString pictureCacheFolder;                 // where this session's pictures are kept; empty: none
    bool measureLoaded = false;                 // a picture the browser loaded is measured from its copy
    QSet<QString> shownAhead;                   // … kept in pictureCacheFolder already (ShownPictures)
    const OriginalRules* rules = &OriginalRules::standard();
};

// While the page is scrolled, keeps the pictures the browser has loaded so far (its own
// copies, where the page may read them) in a picture cache folder, so that ②解析 over that
// folder (ParseRequest::shownAhead) measures them at once instead of reading them all at
// the end.
class ShownPictures {
public:
    ShownPictures(Browser& browser, const QString& cacheFolder, const OriginalRules& rules = OriginalRules::standard());
    ~ShownPictures();
    // Reads the pictures the page loaded since the last call; returns at once.
    void takeLoaded();
    // Whether every read asked for has been answered.
    bool settled() const;
    // The addresses kept so far.
    const QSet<QString>& kept() const;

private:
    struct State;
    std::shared_ptr<State> d;
};

// "②解析": every picture of the browser's document measured by downloading it; those above
// the threshold and the pixel floors fill the image list and a preview page for the preview
// browser. With 原图, each picture's original by the rules stands in for it where it can be
// fetched. With 更多来源, the pictures the page shows otherwise follow the picture elements'
// (see picturesOfPage()), each row saying where it was found; those are rows only where
// their bytes are a picture larger than a tracker and no listed picture's bytes. Shows
// "成功解析…" on its way, and ends with the preview's message (or why there is nothing to
// list).
class PageParse : public Job {
    Q_OBJECT
public:
    PageParse(const ParseRequest& request, Browser& browser, const RunStart& start, DynamicPageObserver* observer,
              QObject* parent = nullptr);
    ~PageParse() override;

protected:
    void begin() override;
    void advance() override;

private:
    void measure();
    void list();
    DynamicPageObserver& watcher();

    struct State;
    std::unique_ptr<State> d;
};
