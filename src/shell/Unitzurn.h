#pragma once
#include <QList>
#include <QMainWindow>
#include <functional>
#include <memory>

#include "run/BuildSettings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWebEngineView;
class QWidget;
class QFrame;

class GaugeState;
struct ImageRow;
struct MarketRules;

class BrowserCookies; // wb1's cookies, mirrored for the collectors
class Gauge;          // g1: a bar gauge with the position held at the maximum
class ImageList;      // lv1: report view of image rows
class WindowSurface;  // the engine's view of this window
class Tfrmsave;

// The collector window: one slot per event, named as the events' handlers. The slots of
// each way of collecting live in their own source file (MarketSlots.cpp,
// PreviewSlots.cpp, WebpageSlots.cpp, MailSlots.cpp); this class only binds controls.
// The controls are its own: the engine reaches them through the few members below (by
// way of WindowSurface), tests and tools find them by objectName.
class Tfrmzurn : public QMainWindow {
    Q_OBJECT
public:
    // The window runs with its own copy of `settings`, read by everything in it.
    Tfrmzurn(const BuildSettings& settings, Tfrmsave* save, QWidget* parent = nullptr);
    ~Tfrmzurn() override;

    WindowSurface& surface();
    Tfrmsave* frmsave() const { return m_frmsave; }
    const BuildSettings& settings() const { return m_settings; }

    // Opens a web address with the shell's default action (the user's browser).
    void openUrl(const QString& url);

    // Ends the program once the window has closed (quits the application; tests replace it).
    std::function<void()> endProgram;

    // What the engine reads and writes at the moment of use (the surface's side).
    QString saveRoot() const;        // the save-location window's box
    QString sizeThreshold() const;   // the save-location window's KB threshold
    QString currentPath() const;     // the status bar's path
    QString counter() const;
    void setCounter(const QString& text);
    GaugeState& gaugeState();
    void gaugeChanged();             // draws the gauge again after its state changed
    void clearRows();
    void addRow(const ImageRow& row);
    int rowCount() const;
    ImageRow rowAt(int index) const;
    int selectedRow() const;         // -1 when no row is selected

public slots:
    // window and navigation (Unitzurn.cpp)
    void FormCreate();
    void tv1Click();
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();
    void N6Click();
    void edturlDblClick();
    void edtwebDblClick();
    void edtjiucuoDblClick();
    void tmr1Timer();

    // previews and saving (PreviewSlots.cpp)
    void btn10Click();
    void btn12Click();
    void lv1Click();
    void btn4Click();

    // web page collectors (WebpageSlots.cpp)
    void btn1Click();
    void btngunpingClick();
    void btn7Click();
    void btn3Click();
    void btn8Click();
    void chk3Click();
    void chk4Click();
    void chk5Click();
    void chk6Click();
    void btn16Click();

    // feedback mail (MailSlots.cpp)
    void btn6Click();

    // "停止采集": every run fetching pictures ends at its next wait.
    void btnStopClick();
    bool stopRequested() const { return m_stopRequested; }
    // Where the pictures fetched this session are kept (deleted when the window closes).
    QString pictureCacheFolder() const;
    // Runs the body of a handler that fetches pictures with the stop button shown.
    void withStopButton(const std::function<void()>& body);
    // The innermost run has reached its closing box: it fetches nothing more, so the stop
    // button goes with it when no other run is fetching.
    void runClosing();

protected:
    void closeEvent(QCloseEvent* event) override;   // runs FormClose
    void FormClose();

private:
    // Construction, one region at a time.
    void createMenu();
    void createStatusBar();
    void createFunctionTree();
    void createUpperPages();
    void createDynamicPage();
    void createStaticPage();
    void createMarketPages();
    void createLowerPages();
    void createAnnouncementPage();
    void createImageEditPage();
    void createPreviewPage();
    void createCorrectionPage();
    void createRecommendationPage();
    void createMailPage();
    void layOutRegions();
    void connectHandlers();

    // Runs one handler inside the error wrapper; ends the program when the window was
    // closed while handlers were running and the outermost one has returned.
    void runHandler(void (Tfrmzurn::*slot)());
    void runHandler(const std::function<void()>& handler);
    template <typename Sender, typename Signal>
    void bind(Sender* sender, Signal signal, void (Tfrmzurn::*slot)());

    // Shows or hides the tab of one page of pgc2. When the page in front loses its tab,
    // the page whose tab takes the freed place comes to the front (the last tab's page
    // when the freed place was the last).
    void setLowerTabVisible(int index, bool visible);

    BuildSettings m_settings;
    Tfrmsave* m_frmsave = nullptr;
    std::unique_ptr<WindowSurface> m_surface;
    BrowserCookies* m_cookies = nullptr;
    bool m_endAfterRun = false;
    // The runs fetching pictures, by their handler depth.
    void endFetching(int depth);

    bool m_stopRequested = false;
    QList<int> m_fetchingRuns;

    // The engine's views of the window's pages, each in the slot file that uses it.
    class CollectorPageView;   // a marketplace page (MarketSlots.cpp)
    class PreviewView;         // the preview browsers (PreviewSlots.cpp)
    class StaticPageView;      // the static page and address correction (WebpageSlots.cpp)
    class DynamicPageView;     // the dynamic page and its scroll timer (WebpageSlots.cpp)

    // The controls, each named as its objectName: tests and accessibility tools find
    // them by that name, and only the window's own files reach them.
    // --- status bar
    QFrame* pnljindutiao = nullptr;
    QPushButton* btnStop = nullptr;   // "停止采集": shown while pictures are being fetched
    QLabel* lbl9 = nullptr;
    QLabel* lbldir = nullptr;
    QLabel* lbl10 = nullptr;
    QLabel* lblzhang = nullptr;
    Gauge* g1 = nullptr;

    // --- function list
    QFrame* pnl11 = nullptr;
    QTreeWidget* tv1 = nullptr;

    // --- upper page control and its pages
    QTabWidget* pgcliebiao = nullptr;
    QWidget* tsdongtai = nullptr;
    QWidget* tsjingtai = nullptr;

    // dynamic page (tsdongtai)
    QLineEdit* edturl = nullptr;
    QPushButton* btn1 = nullptr;
    QGroupBox* grp1 = nullptr;
    QLabel* lbl3 = nullptr;
    QLineEdit* edt5 = nullptr;
    QLabel* lbl4 = nullptr;
    QComboBox* cbb1 = nullptr;
    QLabel* lbl2 = nullptr;
    QLineEdit* edtdaxiao = nullptr;
    QLabel* lblchicun = nullptr;     // "且宽高不小于 [edtkuan] × [edtgao] px"
    QLineEdit* edtkuan = nullptr;
    QLineEdit* edtgao = nullptr;
    QCheckBox* chkdtyuantu = nullptr;   // "原图": list the thumbnails' originals
    QPushButton* btngunping = nullptr;
    QPushButton* btn7 = nullptr;
    QPushButton* btn3 = nullptr;
    QPushButton* btn4 = nullptr;
    QLabel* lbl7 = nullptr;

    // static page (tsjingtai)
    QLabel* lbl16 = nullptr;
    QCheckBox* chk3 = nullptr;
    QCheckBox* chk4 = nullptr;
    QCheckBox* chk5 = nullptr;
    QCheckBox* chk6 = nullptr;
    QCheckBox* chkjtyuantu = nullptr;   // "原图": rows carry the thumbnails' originals
    QLineEdit* edtweb = nullptr;
    QLineEdit* edtgeshi = nullptr;
    QPushButton* btn8 = nullptr;
    QPushButton* btn9 = nullptr;
    QLabel* lbl12 = nullptr;
    QLabel* lblwebname = nullptr;

    // marketplace pages, one per rule set in its order; controls named as the rule set says
    struct MarketPage {
        const MarketRules* rules;
        QWidget* page;
        QToolButton* button;
        QCheckBox* mainBox;
        QCheckBox* descBox;
        QLabel* label;
        QPlainTextEdit* memo;
    };
    QList<MarketPage> markets;
    // Every start button's click: the product flow over its own page (MarketSlots.cpp).
    void marketClick(const MarketPage& market);

    // --- lower page control and its pages
    QTabWidget* pgc2 = nullptr;
    QWidget* ts4 = nullptr;       // "首页公告"
    QWidget* ts3 = nullptr;       // "图片编辑"
    QWidget* ts2 = nullptr;       // "图片预览"
    QWidget* tsjiucuo = nullptr;  // "地址纠错"
    QWidget* tstuijian = nullptr; // "网址推荐"
    QWidget* tsmail = nullptr;    // "问题页面反馈"

    QWebEngineView* wb1 = nullptr;
    QFrame* pnlliebiaotu = nullptr;
    QWebEngineView* wb3 = nullptr;
    QPushButton* btn11 = nullptr;
    ImageList* lv1 = nullptr;
    QMenu* pm1 = nullptr;
    QAction* N1 = nullptr;
    QLabel* lbl1 = nullptr;
    QLineEdit* edt3 = nullptr;
    QPushButton* btn12 = nullptr;
    QPushButton* btn10 = nullptr;
    QWebEngineView* wb2 = nullptr;
    QLabel* lbl15 = nullptr;
    QLineEdit* edtjiucuo = nullptr;
    QPushButton* btn16 = nullptr;
    QPlainTextEdit* mmoweb = nullptr;
    QPlainTextEdit* mmo2 = nullptr;
    QPlainTextEdit* mmowenti = nullptr;
    QPushButton* btn6 = nullptr;

    // --- main menu and timer
    QMenuBar* mm1 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N4 = nullptr;
    QAction* N6 = nullptr;
    QTimer* tmr1 = nullptr;
};
