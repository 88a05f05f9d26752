#pragma once
#include <QList>
#include <QMainWindow>
#include <functional>
#include <memory>

#include "shell/WindowSettings.h"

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
class Job;
class RunObserver;
class RunOutcome;
class WebEngineBrowser;
class WebEngineRenderer;
class PageRenderer;
struct ImageRow;
struct MarketRules;
struct RunStart;

class BrowserCookies; // wb1's cookies, mirrored for the collectors
class Gauge;          // g1: a bar gauge with the position held at the maximum
class ImageList;      // lv1: report view of image rows
class WindowPrompts;  // message boxes, the file manager and the browser
class Tfrmsave;

// The collector window: one slot per event, named for what it does. The slots of
// each way of collecting live in their own source file (MarketSlots.cpp,
// PreviewSlots.cpp, WebpageSlots.cpp, MailSlots.cpp); this class only binds controls.
// A click that collects builds a request from the controls and starts a run (a Job); the
// run reports to observers that update the controls, and its outcome becomes the boxes.
// One run at a time: a click that would start another while one runs is refused with a
// message. Tests and tools find the controls by objectName.
class Tfrmzurn : public QMainWindow {
    Q_OBJECT
public:
    // The window runs with its own copy of `settings`, read by everything in it.
    Tfrmzurn(const WindowSettings& settings, Tfrmsave* save, QWidget* parent = nullptr);
    ~Tfrmzurn() override;

    WindowPrompts& prompts();
    const WindowSettings& settings() const { return m_settings; }

    // Opens a web address with the shell's default action (the user's browser).
    void openUrl(const QString& url);

    // Whether a run is under way; whether anything is (a run, or the feedback mail).
    bool isRunning() const;
    bool isBusy() const;
    // The image list as it stands, and rows added to it (the start-up instruments).
    QList<ImageRow> rows() const;
    void addRow(const ImageRow& row);
    void setCounter(const QString& text);

signals:
    // A run has ended and its outcome has been handed to the boxes.
    void runFinished();
    // The window has closed, its scratch files gone: the program ends.
    void windowClosed();

public slots:
    // Each slot is named for what it does; the comment names the control that fires it.
    // window and navigation (Unitzurn.cpp)
    void setUpStartState();          // once, when the window is built
    void showChosenPage();           // tv1: the page of the highlighted node
    void deleteSelectedRow();        // N1 "删除该数据"
    void openHomePage();             // N2 "官方首页"
    void showSaveLocationWindow();   // N3 "保存位置"
    void openDownloadPage();         // N4 "软件更新"
    void openShopPage();             // N6 "淘宝网店"
    void clearDynamicAddress();      // double-click on edturl
    void clearStaticAddress();       // double-click on edtweb
    void clearCorrectionRoot();      // double-click on edtjiucuo
    void scrollOnTimer();            // tmr1: one more scroll step

    // previews and saving (PreviewSlots.cpp)
    void showGridPreview();          // btn10, btn11 "预览"
    void showNaturalPreview();       // btn12 "看原尺寸"
    void showClickedPicture();       // a click on a row of lv1
    void saveImageList();            // btn4 "③保存", btn9 "保存"

    // web page collectors (WebpageSlots.cpp)
    void openDynamicPage();          // btn1 "①打开"
    void scrollDynamicPage();        // btngunping "自动滚屏"
    void stopPageScrolling();        // btn7 "停止"
    void parseDynamicPage();         // btn3 "②解析"
    void collectStaticPage();        // btn8 "开始"
    void toggleJpgFormat();          // chk3 "JPG"
    void toggleJpegFormat();         // chk4 "JPEG"
    void toggleGifFormat();          // chk5 "GIF"
    void togglePngFormat();          // chk6 "PNG"
    void correctAddresses();         // btn16 "提交" on the address-correction page

    // feedback mail (MailSlots.cpp)
    void sendFeedback();             // btn6 "提交" on the problem-feedback page

    // btnStop "停止采集": the run ends now, keeping what it saved.
    void stopRun();
    // Where the pictures fetched this session are kept (deleted when the window closes).
    QString pictureCacheFolder() const;

protected:
    void closeEvent(QCloseEvent* event) override;   // runs cleanUpOnClose
    // Removes the scratch files and the picture cache, keeps the cookies.
    void cleanUpOnClose();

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

    // Runs one handler inside the error wrapper.
    void runHandler(void (Tfrmzurn::*slot)());
    void runHandler(const std::function<void()>& handler);

    // How a run is started and ended.
    enum class StopButton { Hidden, Shown };
    // Starts `run` unless one is under way (then the user hears why not and it is dropped);
    // `done` turns its outcome into what the window shows when it ran to its end. The stop
    // button shows while it runs when asked.
    bool startRun(std::unique_ptr<Job> run, std::unique_ptr<RunObserver> reports, StopButton stop,
                  std::function<void(const RunOutcome&)> done);
    // Whether a run is under way; if so the user hears that the click must wait.
    bool refuseWhileRunning();
    void runEnded();
    // The closing box of a run that ran to its end: its message, a line for each kind of
    // failure and their list, then `then`.
    void showClosing(const RunOutcome& outcome, std::function<void()> then = {});
    // What every run starts from: the limits of the settings, the status bar as it stands.
    RunStart runStart() const;
    QString saveRoot() const;        // the save-location window's box
    QString sizeThreshold() const;   // the save-location window's KB threshold
    QString currentPath() const;     // the status bar's path
    template <typename Sender, typename Signal>
    void bind(Sender* sender, Signal signal, void (Tfrmzurn::*slot)());

    // Shows or hides the tab of one page of pgc2. When the page in front loses its tab,
    // the page whose tab takes the freed place comes to the front (the last tab's page
    // when the freed place was the last).
    void setLowerTabVisible(int index, bool visible);

    WindowSettings m_settings;
    Tfrmsave* m_frmsave = nullptr;
    std::unique_ptr<WindowPrompts> m_prompts;
    BrowserCookies* m_cookies = nullptr;
    std::unique_ptr<WebEngineBrowser> m_browser;   // wb1 as the dynamic page's runs see it
    std::unique_ptr<WebEngineRenderer> m_renderer; // product pages shown for a marketplace run; outlives it
    std::unique_ptr<Job> m_run;                     // the run under way
    std::unique_ptr<RunObserver> m_reports;         // how it reports to the controls
    std::function<void(const RunOutcome&)> m_runDone;
    std::unique_ptr<Job> m_mail;                    // the feedback mail on its way
    bool m_closing = false;

    // How a run reports to the status bar and the image list, and each page's more
    // (WindowReports.h); the scroll timer as the scrolling sees it (WebpageSlots.cpp).
    template <typename Observer> class Reports;
    class MarketReports;
    class StaticPageReports;
    class DynamicPageReports;
    class ScrollTimerView;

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
    QCheckBox* chkdtlaiyuan = nullptr;  // "更多来源": also backgrounds, links, metadata, script loads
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

    // marketplace pages, one per rule set in its order; controls named as MarketLooks says
    struct MarketPage {
        const MarketRules* rules;
        QString node;           // its node in the function tree
        QWidget* page;
        QToolButton* button;
        QCheckBox* mainBox;
        QCheckBox* descBox;
        QLabel* label;
        QPlainTextEdit* memo;
    };
    QList<MarketPage> markets;
    // Every start button's click: the product flow over its own page (MarketSlots.cpp).
    void collectFromMarketplace(const MarketPage& market);
    // What shows product pages built by script to a marketplace run (made at its first use).
    PageRenderer* productPageRenderer();
    // The memo's lines as typed.
    static QStringList memoLines(const QPlainTextEdit* memo);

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
