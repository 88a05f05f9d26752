/*
 * Builds the collector window and keeps its run bookkeeping. The constructor creates each region,
 * binds every control's signal to a slot through runHandler so each handler runs inside
 * Guard::run, restores stored choices and sets the start state. At most one Job lives in m_run,
 * with its observer and done callback: startRun fills them and runEnded empties them, turning the
 * outcome into a message, an error or the callback. The feedback mail lives apart in m_mail.
 * Closing sets m_closing, stops both, removes scratch files and the picture cache, and saves
 * cookies.
 */
#include "shell/Unitzurn.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebEngineView>

#include <utility>

#include "browser/BrowserCookies.h"
#include "browser/WebEngineBrowser.h"
#include "browser/WebEngineRenderer.h"
#include "files/FileHelpers.h"
#include "marketplaces/MarketRules.h"
#include "settings/Unitsave.h"
#include "shell/Gauge.h"
#include "shell/Guard.h"
#include "shell/ImageList.h"
#include "shell/PageTables.h"
#include "shell/SettingsWarning.h"
#include "shell/UserChoices.h"
#include "shell/WidgetKit.h"
#include "shell/WindowPrompts.h"
#include "text/TextRules.h"

namespace {

const QString kCaption = QStringLiteral("Korvane（淘宝、天猫、京东、1688、网页图片采集器） —— Korvane 工作室出品");

// The built-in announcement page, shipped inside the program.
const QString kLocalAnnouncement = QStringLiteral("qrc:/korvane/announcement.html");

// Edit boxes have no double-click signal: this filter turns the event into a call.
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject* parent, std::function<void()> onDoubleClick)
        : QObject(parent), m_onDoubleClick(std::move(onDoubleClick)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_onDoubleClick();
            // Returning true consumes the double-click, so a line edit does not also select the
            // word under the mouse; all other events pass through.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onDoubleClick;
};

} // namespace

Tfrmzurn::Tfrmzurn(const WindowSettings& settings, Tfrmsave* save, QWidget* parent)
    : QMainWindow(parent), m_settings(settings), m_frmsave(save), m_prompts(std::make_unique<WindowPrompts>(this))
{
    setObjectName(QStringLiteral("frmzurn"));
    setWindowTitle(kCaption);

    setCentralWidget(new QWidget(this));

    createMenu();
    createStatusBar();
    createFunctionTree();
    createUpperPages();
    createLowerPages();
    layOutRegions();
    // m_browser is made from wb1's page, so it is created only after the create calls above have
    // built the pages.
    m_browser = std::make_unique<WebEngineBrowser>(wb1->page());

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setInterval(1000);

    // Binding comes after tmr1 exists, since connectHandlers binds its timeout.
    connectHandlers();

    // A first start opens centred at the designed size; later ones as the user left it.
    resize(Regions::clientWidth, Regions::clientHeight + mm1->sizeHint().height());
    // Without a primary screen the window keeps its default position; UserChoices::restore may
    // then override both size and place.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    UserChoices::restore(*this, *m_frmsave, chkdtyuantu, chkjtyuantu, chkdtlaiyuan);

    // The start state runs through the guard like any slot, so an error in it is handled the same
    // way a slot's would be.
    runHandler(&Tfrmzurn::setUpStartState);
}

Tfrmzurn::~Tfrmzurn()
{
    // A run outlives no window: it ends here, its outcome unheard.
    m_closing = true;
    // m_closing is set before the stops, so a runEnded reached while stopping still frees the run
    // but shows nothing.
    if (m_run) m_run->stop();
    if (m_mail) m_mail->stop();
}

WindowPrompts& Tfrmzurn::prompts() { return *m_prompts; }

void Tfrmzurn::openUrl(const QString& url) { m_prompts->openUrl(url); }

QString Tfrmzurn::saveRoot() const { return m_frmsave->saveRoot(); }
QString Tfrmzurn::sizeThreshold() const { return m_frmsave->sizeThreshold(); }
QString Tfrmzurn::currentPath() const { return lbldir->text(); }

QList<ImageRow> Tfrmzurn::rows() const
{
    QList<ImageRow> rows;
    // Copies the rows in list order from index 0; an empty list gives an empty result.
    for (int i = 0; i < lv1->rowCount(); ++i) rows << lv1->rowAt(i);
    return rows;
}

void Tfrmzurn::addRow(const ImageRow& row) { lv1->addRow(row); }
void Tfrmzurn::setCounter(const QString& text) { lblzhang->setText(text); }

QStringList Tfrmzurn::memoLines(const QPlainTextEdit* memo)
{
    // The raw text keeps what was typed (toPlainText would turn no-break spaces into blanks).
    QString text = memo->document()->toRawText();
    // The raw text marks breaks with Unicode paragraph and line separators rather than '\n'; both
    // become '\n' so that splitLines sees ordinary line ends.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
    return splitLines(text);
}

// ---------------------------------------------------------------- handler binding

void Tfrmzurn::runHandler(void (Tfrmzurn::*slot)())
{
    runHandler([this, slot] { (this->*slot)(); });
}

void Tfrmzurn::runHandler(const std::function<void()>& handler) { Guard::run(this, handler); }

// ---------------------------------------------------------------- runs

RunStart Tfrmzurn::runStart() const
{
    // The gauge moves on from where it stands; the counter starts again from 0, so that no
    // run shows the number an earlier one left.
    RunStart start = m_settings.runStart();
    start.gauge = g1->state();
    return start;
}

bool Tfrmzurn::isRunning() const { return m_run != nullptr; }
// isBusy counts the mail too, while refuseWhileRunning checks only m_run, so a run can start while
// the feedback mail is still being sent.
bool Tfrmzurn::isBusy() const { return m_run || m_mail; }

bool Tfrmzurn::refuseWhileRunning()
{
    if (!m_run) return false;
    m_prompts->showMessage(QStringLiteral("上一项采集还没有结束，请等它完成（或点击“停止采集”）后再开始新的采集。"));
    return true;
}

bool Tfrmzurn::startRun(std::unique_ptr<Job> run, std::unique_ptr<RunObserver> reports, StopButton stop,
                        std::function<void(const RunOutcome&)> done)
{
    // On refusal, run, reports and done are destroyed with the arguments and nothing in the window
    // changes.
    if (refuseWhileRunning()) return false;
    m_run = std::move(run);
    m_reports = std::move(reports);
    m_runDone = std::move(done);
    // The counter is reset before the start, so the run's first report counts on from 0.
    lblzhang->setText(QStringLiteral("0"));
    if (stop == StopButton::Shown) btnStop->show();
    // Connected before start, so a finished signal emitted from inside start still reaches
    // runEnded.
    connect(m_run.get(), &Job::finished, this, &Tfrmzurn::runEnded);
    m_run->start();
    return true;
}

void Tfrmzurn::runEnded()
{
    // A second finished signal, or one arriving after the run was already cleared, does nothing.
    if (!m_run) return;
    // The run goes once the event that ended it is over.
    Job* ended = m_run.release();
    // ended stays valid for the rest of this function, which still reads its outcome below.
    ended->deleteLater();
    const std::unique_ptr<RunObserver> reports = std::move(m_reports);
    // Both are taken out of the members before any box or callback runs, so a run started from
    // done finds m_run, m_reports and m_runDone empty; the old reports are destroyed when this
    // function returns.
    const auto done = std::exchange(m_runDone, nullptr);
    btnStop->hide();
    // While closing, the run is freed and the stop button hidden, but no box shows and runFinished
    // is not emitted.
    if (m_closing) return;
    const RunOutcome& outcome = ended->outcome();
    // The order decides which outcome wins: a stopped run shows only the stop message even if it
    // also has an error, and done runs only when the run was neither stopped nor failed.
    if (outcome.stopped) {
        // What the stopped run had counted means nothing now.
        g1->setPosition(0);
        g1->setMaximum(100);
        lblzhang->setText(QStringLiteral("0"));
        m_prompts->showMessage(outcome.stoppedText());
    } else if (outcome.error) {
        m_prompts->showError(outcome.error->text);
    } else if (done) {
        done(outcome);
    }
    emit runFinished();
}

void Tfrmzurn::showClosing(const RunOutcome& outcome, std::function<void()> then)
{
    // With no closing message, then runs at once; for example, saveImageList's folder opens with
    // no box first.
    if (outcome.closingMessage.isEmpty()) {
        if (then) then();
        return;
    }
    m_prompts->showMessage(outcome.closingText(outcome.closingMessage), outcome.failureDetails(), std::move(then));
}

void Tfrmzurn::stopRun()
{
    if (m_run) m_run->stop();
}

QString Tfrmzurn::pictureCacheFolder() const
{
    // For example, a status path of "D:\pics" and process id 4321 give
    // "D:\pics/.korvane-cache-4321"; the id keeps two running copies from sharing one cache.
    return lbldir->text() + QStringLiteral("/.korvane-cache-") + QString::number(QCoreApplication::applicationPid());
}

template <typename Sender, typename Signal>
void Tfrmzurn::bind(Sender* sender, Signal signal, void (Tfrmzurn::*slot)())
{
    // The signal's own arguments are dropped; the slot pointer is copied into the lambda and run
    // through the guard.
    connect(sender, signal, this, [this, slot] { runHandler(slot); });
}

void Tfrmzurn::connectHandlers()
{
    // A click or the arrow keys: the page follows the highlighted node.
    bind(tv1, &QTreeWidget::currentItemChanged, &Tfrmzurn::showChosenPage);
    bind(N1, &QAction::triggered, &Tfrmzurn::deleteSelectedRow);
    bind(N2, &QAction::triggered, &Tfrmzurn::openHomePage);
    bind(N3, &QAction::triggered, &Tfrmzurn::showSaveLocationWindow);
    bind(N4, &QAction::triggered, &Tfrmzurn::openDownloadPage);
    bind(N6, &QAction::triggered, &Tfrmzurn::openShopPage);
    bind(tmr1, &QTimer::timeout, &Tfrmzurn::scrollOnTimer);

    const std::pair<QLineEdit*, void (Tfrmzurn::*)()> doubleClicks[] = {
        {edturl, &Tfrmzurn::clearDynamicAddress},
        {edtweb, &Tfrmzurn::clearStaticAddress},
        {edtjiucuo, &Tfrmzurn::clearCorrectionRoot},
    };
    for (const auto& [box, slot] : doubleClicks)
        box->installEventFilter(new DoubleClickFilter(box, [this, slot = slot] { runHandler(slot); }));

    // dynamic and static pages, address correction
    bind(btn1, &QPushButton::clicked, &Tfrmzurn::openDynamicPage);
    bind(btngunping, &QPushButton::clicked, &Tfrmzurn::scrollDynamicPage);
    bind(btn7, &QPushButton::clicked, &Tfrmzurn::stopPageScrolling);
    bind(btn3, &QPushButton::clicked, &Tfrmzurn::parseDynamicPage);
    bind(btn8, &QPushButton::clicked, &Tfrmzurn::collectStaticPage);
    bind(chk3, &QCheckBox::toggled, &Tfrmzurn::toggleJpgFormat);
    bind(chk4, &QCheckBox::toggled, &Tfrmzurn::toggleJpegFormat);
    bind(chk5, &QCheckBox::toggled, &Tfrmzurn::toggleGifFormat);
    bind(chk6, &QCheckBox::toggled, &Tfrmzurn::togglePngFormat);
    bind(btn16, &QPushButton::clicked, &Tfrmzurn::correctAddresses);

    // previews and saving: two buttons each share one handler
    bind(btn4, &QPushButton::clicked, &Tfrmzurn::saveImageList);
    bind(btn9, &QPushButton::clicked, &Tfrmzurn::saveImageList);
    bind(btn10, &QPushButton::clicked, &Tfrmzurn::showGridPreview);
    bind(btn11, &QPushButton::clicked, &Tfrmzurn::showGridPreview);
    bind(btn12, &QPushButton::clicked, &Tfrmzurn::showNaturalPreview);
    bind(lv1, &ImageList::listClicked, &Tfrmzurn::showClickedPicture);

    for (const MarketPage& market : markets) {
        connect(market.button, &QToolButton::clicked, this,
                [this, market] { runHandler([&] { collectFromMarketplace(market); }); });
        // The labels promise "(双击清空)": a double-click empties the memo, undoably.
        QPlainTextEdit* memo = market.memo;
        // The filter sits on the viewport because a plain text edit's mouse events arrive there,
        // not at the edit itself.
        memo->viewport()->installEventFilter(new DoubleClickFilter(memo, [memo] {
            QTextCursor all(memo->document());
            all.select(QTextCursor::Document);
            // Removing through a cursor is recorded as a single edit that Undo can bring back.
            all.removeSelectedText();
        }));
    }

    bind(btn6, &QPushButton::clicked, &Tfrmzurn::sendFeedback);
    bind(btnStop, &QPushButton::clicked, &Tfrmzurn::stopRun);
}

// ---------------------------------------------------------------- window and navigation

void Tfrmzurn::setUpStartState()
{
    const QString announcement = m_settings.addresses.announcement;
    // An empty announcement address in the settings shows the built-in page instead.
    wb1->setUrl(QUrl(announcement.isEmpty() ? kLocalAnnouncement : announcement));
    // The status path starts as the process's working directory, in native separators; previews,
    // the picture cache and the close-time cleanup all build on this text.
    lbldir->setText(QDir::toNativeSeparators(QDir::currentPath()));
    showSettingsWarnings(pnljindutiao, m_settings.warnings);
    tv1->expandAll();

    // With the tab bar hidden, the upper page changes only through the function tree.
    pgcliebiao->tabBar()->hide();
    pgcliebiao->setCurrentWidget(tsdongtai);

    // Of the lower tabs only "首页公告" and "问题页面反馈" show; the announcement is in front.
    pgc2->setCurrentWidget(ts4);
    // The first and last tab stay shown, e.g. with six tabs 0 and 5, and 1 to 4 are hidden.
    for (int i = 0; i < pgc2->count(); ++i) setLowerTabVisible(i, i == 0 || i == pgc2->count() - 1);
}

void Tfrmzurn::showChosenPage()
{
    const QTreeWidgetItem* node = tv1->currentItem();
    if (!node || !node->parent()) return;   // a group node changes nothing

    const QString text = node->text(0);
    QWidget* page = nullptr;
    bool webPage = false;
    // The loop goes on after a match, but the entries' names differ, so at most one sets page.
    for (const WebTreeEntry& entry : kWebTreeEntries) {
        if (text == QString::fromUtf8(entry.child)) {
            page = pgcliebiao->findChild<QWidget*>(QLatin1String(entry.page));
            webPage = true;
        }
    }
    // Market nodes are checked only when no web entry matched, and the first market whose node
    // text matches wins.
    for (const MarketPage& market : markets)
        if (!page && text == market.node) page = market.page;

    // Tabs 0 to 4 follow the choice; the feedback tab (5) is never touched here.
    if (webPage) setLowerTabVisible(0, true);
    // A web node shows tabs 0 to 4; a market node hides 1 to 4 and leaves tab 0 as it was.
    for (int i = 1; i <= 4; ++i) setLowerTabVisible(i, webPage);

    // A child node that matches nothing leaves the upper page where it was, though tabs 1 to 4
    // still hide.
    if (page) pgcliebiao->setCurrentWidget(page);
}

void Tfrmzurn::setLowerTabVisible(int index, bool visible)
{
    // No change means no work, and the page in front stays.
    if (pgc2->isTabVisible(index) == visible) return;
    const bool inFront = pgc2->currentIndex() == index;
    int place = 0;   // the tab's place in the row of shown tabs
    // Example: tabs 0 to 5 with 0, 2, 3 and 5 shown, hiding 3 while it is in front gives place 2,
    // since 0 and 2 come before it.
    for (int i = 0; i < index; ++i)
        if (pgc2->isTabVisible(i)) ++place;

    pgc2->setTabVisible(index, visible);
    // Showing a tab, or hiding one that is not in front, needs no new front page.
    if (visible || !inFront) return;

    QList<int> shown;
    for (int i = 0; i < pgc2->count(); ++i)
        if (pgc2->isTabVisible(i)) shown << i;
    // In the example, the shown tabs become 0, 2 and 5, and place 2 picks tab 5. Hiding 5 when
    // only 0 and 5 show gives place 1, which is past the one remaining tab, so the last one, 0,
    // comes to the front. With nothing shown, the index is left alone.
    if (!shown.isEmpty()) pgc2->setCurrentIndex(place < shown.size() ? shown.at(place) : shown.last());
}

void Tfrmzurn::closeEvent(QCloseEvent* event)
{
    // The window's geometry is stored first, while it is still as the user left it.
    UserChoices::storeWindow(*this);
    // A run under way stops at once, keeping what it saved; no box of its comes up.
    m_closing = true;
    if (m_run) m_run->stop();
    if (m_mail) m_mail->stop();
    runHandler(&Tfrmzurn::cleanUpOnClose);
    // windowClosed is emitted only after the cleanup, so whatever ends the program on it finds the
    // scratch files already gone.
    event->accept();
    emit windowClosed();
}

void Tfrmzurn::cleanUpOnClose()
{
    const QString folder = lbldir->text();
    for (const QString& name : {QStringLiteral("/Preview.html"), QStringLiteral("/1.jpg")}) {
        const QString scratch = folder + name;
        // Only plain files go to the trash; a missing file, or a folder of that name, is skipped.
        if (QFileInfo(scratch).isFile()) moveToTrash(scratch);
    }
    // The picture cache is this session's own: deleted outright, not kept in the trash.
    QDir(pictureCacheFolder()).removeRecursively();
    m_cookies->save();
}

void Tfrmzurn::deleteSelectedRow()
{
    const int row = lv1->selectedRow();
    if (row < 0) return;
    // Read before the delete, while row still names the same row the picture view may be showing.
    const bool pictureShown = row == lv1->pictureRow();
    lv1->deleteRow(row);   // the other rows keep their numbers
    // A blank page keeps the picture view from showing a row that is no longer in the list.
    if (pictureShown) wb3->setUrl(QUrl(QStringLiteral("about:blank")));
}

void Tfrmzurn::openHomePage() { openUrl(m_settings.addresses.home); }
void Tfrmzurn::openDownloadPage() { openUrl(m_settings.addresses.download); }
void Tfrmzurn::openShopPage() { openUrl(m_settings.addresses.shop); }

void Tfrmzurn::showSaveLocationWindow()
{
    m_frmsave->show();
    m_frmsave->raise();
    // Raising and activating also bring an already open save-location window to the front.
    m_frmsave->activateWindow();
}

void Tfrmzurn::clearDynamicAddress() { edturl->clear(); }
void Tfrmzurn::clearStaticAddress() { edtweb->clear(); }
void Tfrmzurn::clearCorrectionRoot() { edtjiucuo->clear(); }

// A tick clicks the button, so each scroll step goes through the same bound, guarded handler as a
// user's click.
void Tfrmzurn::scrollOnTimer() { btngunping->click(); }
