// The lower page control: announcement, image list and previews, address correction,
// recommended sites, problem feedback.
#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "browser/BrowserCookies.h"
#include "browser/SilentPage.h"
#include "shell/ImageList.h"
#include "shell/Theme.h"
#include "shell/Unitzurn.h"
#include "shell/WidgetKit.h"

namespace {

// The preview panel on the image-edit page keeps this width, while the list beside it takes the
// rest of the row.
constexpr int kPictureWidth = 300;

// Each page builder adds its controls to this layout in order, giving stretch 1 to the one that
// should fill the page; the equal margins default to none.
QVBoxLayout* column(QWidget* page, int margin = 0)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}

// A bar above a page's main control.
QHBoxLayout* bar(QVBoxLayout* page)
{
    // The property role=bar lets a style sheet select these bars, and the fixed height keeps every
    // page's bar the same.
    auto* widget = new QWidget;
    widget->setProperty("role", QStringLiteral("bar"));
    widget->setFixedHeight(34);
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(6, 2, 6, 2);
    page->addWidget(widget);
    return row;
}

// A browser for the local preview pages: from its creation it lets them load their
// pictures from the web, and a caption font that is missing falls back to the window's
// Chinese sans-serif font rather than the engine's serif default.
QWebEngineView* previewBrowser(const char* name)
{
    auto* view = make<QWebEngineView>(name);
    // These settings belong to the page the view holds now, so they change this browser alone and
    // not the others.
    QWebEngineSettings* settings = view->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    const QString family = chineseFamily();
    // When no Chinese family is found, the engine keeps its own default fonts.
    if (!family.isEmpty()) {
        settings->setFontFamily(QWebEngineSettings::StandardFont, family);
        settings->setFontFamily(QWebEngineSettings::SansSerifFont, family);
    }
    return view;
}

// The starting text of the recommended-sites memo, decoded as UTF-8; the user can edit it freely.
const char* const kRecommended =
    "推荐网址：\n"
    "==================================================\n"
    "【设计类】\n"
    "花瓣网：https://huaban.com\n"
    "\n"
    "【美女图】\n"
    "https://www.pexels.com\n"
    "https://unsplash.com\n"
    "https://pixabay.com\n"
    "\n"
    "后期更新……";

} // namespace

// m_settings must already be loaded, and pm1 and N1 must already exist, because the image-edit
// page dereferences N1 and hands pm1 to the list.
void Tfrmzurn::createLowerPages()
{
    // Preview pages are written in the ANSI code page without declaring a charset.
    QWebEngineProfile::defaultProfile()->settings()->setDefaultTextEncoding(
        QString::fromLatin1(webEncodingName(m_settings.system.codePage)));

    // pgc2 must exist before the page builders run: each adds its tab to it, so the tabs appear in
    // the order of these calls.
    pgc2 = make<QTabWidget>("pgc2", centralWidget());

    createAnnouncementPage();
    createImageEditPage();
    createPreviewPage();
    createCorrectionPage();
    createRecommendationPage();
    createMailPage();
}

void Tfrmzurn::createAnnouncementPage()
{
    ts4 = make<QWidget>("ts4");
    pgc2->addTab(ts4, QStringLiteral("首页公告"));
    wb1 = make<QWebEngineView>("wb1");
    // The page is set before the profile is read below, so BrowserCookies gets the cookie store of
    // this page's profile.
    wb1->setPage(new SilentPage(m_settings.network.caFile, wb1));
    column(ts4)->addWidget(wb1);
    // A login made in this browser is sent by the collectors too, and kept for korvane-cli.
    m_cookies = new BrowserCookies(wb1->page()->profile()->cookieStore(), CookieJar::browserCookieFile(), this);
}

void Tfrmzurn::createImageEditPage()
{
    ts3 = make<QWidget>("ts3");
    pgc2->addTab(ts3, QStringLiteral("图片编辑"));

    pnlliebiaotu = make<QFrame>("pnlliebiaotu");
    // With the list's column given stretch 1 below, only the list grows or shrinks when the window
    // is resized.
    pnlliebiaotu->setFixedWidth(kPictureWidth);
    pnlliebiaotu->setFrameShape(QFrame::StyledPanel);
    auto* heading = new QLabel(QStringLiteral("图片预览"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setFixedHeight(26);
    heading->setProperty("role", QStringLiteral("heading"));
    wb3 = previewBrowser("wb3");
    QVBoxLayout* left = column(pnlliebiaotu);
    left->addWidget(heading);
    left->addWidget(wb3, 1);

    auto* right = new QWidget;
    QVBoxLayout* list = column(right);
    QHBoxLayout* top = bar(list);
    auto* title = new QLabel(QStringLiteral("图片列表："));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    btn11 = make<QPushButton>("btn11", QStringLiteral("预览"));
    top->addWidget(title);
    top->addWidget(btn11);
    top->addWidget(new QLabel(QStringLiteral("点击网址查看相关图片预览图")), 1);
    lv1 = make<ImageList>("lv1");
    // The list only stores this pointer; if pm1 were null, a right click would show nothing.
    lv1->setPopupMenu(pm1);
    // Delete does what the menu's one item does, while the list has the keyboard.
    N1->setShortcut(QKeySequence(Qt::Key_Delete));
    // A widget shortcut fires only when the action belongs to the focused widget, which is why the
    // action is also added to lv1 on the next line.
    N1->setShortcutContext(Qt::WidgetShortcut);
    lv1->addAction(N1);
    // The picture beside the list belongs to a row: it goes with the row, and with the
    // rows when the list is emptied or filled anew.
    connect(lv1, &ImageList::pictureRowGone, wb3, [view = wb3] { view->setUrl(QUrl(QStringLiteral("about:blank"))); });
    list->addWidget(lv1, 1);

    // The page's own layout places the fixed preview panel on the left and the list column on the
    // right, without margins or gaps.
    auto* row = new QHBoxLayout(ts3);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(pnlliebiaotu);
    row->addWidget(right, 1);
}

void Tfrmzurn::createPreviewPage()
{
    ts2 = make<QWidget>("ts2");
    pgc2->addTab(ts2, QStringLiteral("图片预览"));
    QVBoxLayout* page = column(ts2);
    QHBoxLayout* top = bar(page);

    // The label's text is these words followed by blanks and px, and placeInGap is given the same
    // words to find its place; the two must change together.
    const QString before = QStringLiteral("设置预览图高度");
    auto* previewHeight = make<GapLabel>("lbl1", before + QStringLiteral("              px"));
    lbl1 = previewHeight;
    // The preview height starts at 200 px, and the user can change it.
    edt3 = make<QLineEdit>("edt3", QStringLiteral("200"));
    previewHeight->placeInGap(edt3, before, 14);
    btn12 = make<QPushButton>("btn12", QStringLiteral("看原尺寸"));
    setHint(btn12, QStringLiteral("查看图片原始尺寸"));
    btn10 = make<QPushButton>("btn10", QStringLiteral("预览"));
    setHint(btn10, QStringLiteral("配合上方缩略图尺寸进行预览"));
    top->addWidget(lbl1);
    top->addSpacing(12);
    top->addWidget(btn12);
    top->addWidget(btn10);
    top->addStretch(1);

    wb2 = previewBrowser("wb2");
    page->addWidget(wb2, 1);
}

void Tfrmzurn::createCorrectionPage()
{
    tsjiucuo = make<QWidget>("tsjiucuo");
    pgc2->addTab(tsjiucuo, QStringLiteral("地址纠错"));
    QVBoxLayout* page = column(tsjiucuo);
    QHBoxLayout* top = bar(page);

    lbl15 = make<QLabel>("lbl15",
        QStringLiteral("仅限网站图片纠错『借助浏览器审核元素观察图片地址结构』修改网址格式："));
    edtjiucuo = make<QLineEdit>("edtjiucuo", QStringLiteral("www.nipic.com"));
    btn16 = make<QPushButton>("btn16", QStringLiteral("提交"));
    btn16->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    top->addWidget(lbl15);
    top->addWidget(edtjiucuo, 1);
    top->addWidget(btn16);

    mmoweb = make<QPlainTextEdit>("mmoweb");
    letTabLeave(mmoweb);
    // Each line is kept whole rather than wrapped, and both scroll bars are always shown, so a
    // long address scrolls.
    mmoweb->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoweb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoweb->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    page->addWidget(mmoweb, 1);
}

void Tfrmzurn::createRecommendationPage()
{
    tstuijian = make<QWidget>("tstuijian");
    pgc2->addTab(tstuijian, QStringLiteral("网址推荐"));
    // The memo opens with the text from kRecommended; what the user types there is not kept by
    // this code.
    mmo2 = make<QPlainTextEdit>("mmo2", QString::fromUtf8(kRecommended));
    letTabLeave(mmo2);
    column(tstuijian)->addWidget(mmo2);
}

void Tfrmzurn::createMailPage()
{
    tsmail = make<QWidget>("tsmail");
    pgc2->addTab(tsmail, QStringLiteral("问题页面反馈"));

    auto* caption = new QLabel(QStringLiteral("采集问题页面地址及问题反馈："));
    // This starting text is real content rather than a placeholder, so it stays in the memo until
    // the user replaces it.
    mmowenti = make<QPlainTextEdit>("mmowenti", QStringLiteral("将您的问题反馈在这里……"));
    mmowenti->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    letTabLeave(mmowenti);
    btn6 = make<QPushButton>("btn6", QStringLiteral("提交"));
    btn6->setMinimumWidth(100);

    // Unlike the other pages, this one uses its own margins rather than column(), with the submit
    // button aligned to the right below the memo.
    auto* page = new QVBoxLayout(tsmail);
    page->setContentsMargins(10, 8, 10, 8);
    page->addWidget(caption);
    page->addWidget(mmowenti, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn6);
    page->addLayout(buttons);
}
