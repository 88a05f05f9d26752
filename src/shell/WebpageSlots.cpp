/*
 * Links the collector window's JS and Static pages to their runs. Each slot copies the page's
 * widgets into a request and builds a run with a reports object holding a raw pointer to it. It
 * then hands both to startRun with a stop-button mode and a closing callback that picks which pgc2
 * page to bring forward. The reports classes write a run's findings back into window widgets, and
 * ScrollTimerView lets the scrolling code drive tmr1. The format slots keep the hidden edtgeshi in
 * step with the check boxes, and correctAddresses rebuilds lv1 from mmoweb's lines.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include "browser/WebEngineBrowser.h"
#include "shell/WindowReports.h"
#include "text/TextRules.h"
#include "webpages/DynamicCollector.h"
#include "webpages/StaticCollector.h"

// The static page's title, root and pieces as its run finds them.
class Tfrmzurn::StaticPageReports : public Tfrmzurn::Reports<StaticPageObserver> {
public:
    using Reports::Reports;
    void webNameShown(const QString& title) override { m_window->lblwebname->setText(title); }
    void siteRootShown(const QString& root) override { m_window->edtjiucuo->setText(root); }
    // The pieces go in one per line, which is what correctAddresses later splits apart again.
    void piecesShown(const QStringList& lines) override { m_window->mmoweb->setPlainText(lines.join(QLatin1Char('\n'))); }
};

// The dynamic page's hint and the preview its parse writes.
class Tfrmzurn::DynamicPageReports : public Tfrmzurn::Reports<DynamicPageObserver> {
public:
    using Reports::Reports;
    void hintShown(const QString& text) override { m_window->lbl7->setText(text); }
    void previewWritten(const QString& path) override { m_window->wb2->setUrl(QUrl::fromLocalFile(path)); }
    // The count is shown through an ask, and the answer is ignored.
    void countShown(const QString& text) override { m_window->prompts().ask(text, [](bool) {}); }
};

// tmr1 as the scrolling sees it.
class Tfrmzurn::ScrollTimerView : public ScrollTimer {
public:
    explicit ScrollTimerView(Tfrmzurn* w) : m_w(w) {}
    void setEnabled(bool on) override
    {
        // start() on a running QTimer restarts its countdown, so an enable while scrolling leaves
        // the timer untouched.
        if (!on) m_w->tmr1->stop();
        else if (!m_w->tmr1->isActive()) m_w->tmr1->start();
    }
    void setPeriod(int ms) override { m_w->tmr1->setInterval(ms); }

private:
    Tfrmzurn* m_w;
};

void Tfrmzurn::openDynamicPage()
{
    auto reports = std::make_unique<DynamicPageReports>(this);
    // The reports pointer is taken before ownership of both objects moves into startRun.
    auto run = std::make_unique<PageOpening>(edturl->text(), m_settings.marketplaces, *m_browser, runStart(), reports.get());
    startRun(std::move(run), std::move(reports), StopButton::Hidden, [this](const RunOutcome& outcome) {
        showClosing(outcome, [this] { pgc2->setCurrentWidget(ts4); });
    });
}

void Tfrmzurn::scrollDynamicPage()
{
    ScrollTimerView timer(this);
    // The view lives only for this call. The range and speed go on as raw text for scrollStep to
    // read.
    scrollStep(timer, edt5->text(), cbb1->currentText(), *m_browser);
}

void Tfrmzurn::stopPageScrolling()
{
    ScrollTimerView timer(this);
    m_prompts->showMessage(stopScrolling(timer));
}

void Tfrmzurn::parseDynamicPage()
{
    // Every number field goes on as the text typed, so checking it is left to the parse.
    ParseRequest request;
    request.threshold = edtdaxiao->text();
    request.minWidth = edtkuan->text();
    request.minHeight = edtgao->text();
    request.previewHeight = edt3->text();
    request.originals = chkdtyuantu->isChecked();
    request.moreSources = chkdtlaiyuan->isChecked();
    request.currentPath = currentPath();
    request.pictureCacheFolder = pictureCacheFolder();
    auto reports = std::make_unique<DynamicPageReports>(this);
    auto run = std::make_unique<PageParse>(request, *m_browser, runStart(), reports.get());
    startRun(std::move(run), std::move(reports), StopButton::Shown, [this](const RunOutcome& outcome) {
        // A parse that found nothing says so and stays; one that listed pictures brings
        // their preview to the front.
        const bool listed = !outcome.closingMessage.isEmpty() && lv1->rowCount() > 0;
        showClosing(outcome, [this, listed] {
            if (listed) pgc2->setCurrentWidget(ts2);
        });
    });
}

void Tfrmzurn::collectStaticPage()
{
    StaticPageRequest request;
    request.address = edtweb->text();
    request.formats = edtgeshi->text();
    request.originals = chkjtyuantu->isChecked();
    request.pictureCacheFolder = pictureCacheFolder();
    auto reports = std::make_unique<StaticPageReports>(this);
    auto run = std::make_unique<StaticPageCollection>(request, runStart(), reports.get());
    startRun(std::move(run), std::move(reports), StopButton::Hidden, [this](const RunOutcome& outcome) {
        showClosing(outcome, [this] { pgc2->setCurrentWidget(ts3); });
    });
}

// Each toggle adds or drops its own extension in edtgeshi, following its box. ".jpg," and ".jpeg,"
// are separate entries.
void Tfrmzurn::toggleJpgFormat() { edtgeshi->setText(toggledFormats(edtgeshi->text(), QStringLiteral(".jpg,"), chk3->isChecked())); }
void Tfrmzurn::toggleJpegFormat() { edtgeshi->setText(toggledFormats(edtgeshi->text(), QStringLiteral(".jpeg,"), chk4->isChecked())); }
void Tfrmzurn::toggleGifFormat() { edtgeshi->setText(toggledFormats(edtgeshi->text(), QStringLiteral(".gif,"), chk5->isChecked())); }
void Tfrmzurn::togglePngFormat() { edtgeshi->setText(toggledFormats(edtgeshi->text(), QStringLiteral(".png,"), chk6->isChecked())); }

void Tfrmzurn::correctAddresses()
{
    // The memo's lines are corrected against the root in edtjiucuo, which siteRootShown fills in.
    const QList<ImageRow> corrected = correctedRows(splitLines(mmoweb->toPlainText()), edtjiucuo->text());
    lv1->clear();
    // g1 restarts at 0 and climbs one per row, ending at the row count.
    g1->setPosition(0);
    for (const ImageRow& row : corrected) {
        lv1->addRow(row);
        g1->setPosition(g1->state().position() + 1);
        g1->setMaximum(int(corrected.size()));
    }
    pgc2->setCurrentWidget(ts3);
    m_prompts->showMessage(QStringLiteral("纠错完毕，验看效果吧！"));
}
