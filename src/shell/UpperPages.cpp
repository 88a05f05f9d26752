// The upper page control: one page per way of collecting, tabs never shown.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "marketplaces/MarketRules.h"
#include "shell/MarketLooks.h"
#include "shell/Icons.h"
#include "shell/Unitzurn.h"
#include "shell/WidgetKit.h"

namespace {
constexpr int kBarHeight = 27;
// Thresholds and pixel floors show numbers of up to this many digits whole.
constexpr int kNumberDigits = 5;
const QString kOriginalsHint = QStringLiteral("勾选后列出缩略图的原图（大图），\r\n取不到原图的仍列出缩略图");
}

void Tfrmzurn::createUpperPages()
{
    pgcliebiao = make<QTabWidget>("pgcliebiao", centralWidget());
    pgcliebiao->tabBar()->hide();
    // The tree chooses the page. Taking focus would hand it to the hidden tab bar, where
    // Tab stops for good.
    pgcliebiao->setFocusPolicy(Qt::NoFocus);

    createDynamicPage();
    createStaticPage();
    createMarketPages();
}

// Builds the JS page: an address row, a settings group whose number boxes sit inside blank runs of
// their labels' captions, and a hint line. Each caption's run of spaces must hold at least as many
// blanks as the count passed to placeInGap, because the box's natural width is measured from that
// many spaces.
void Tfrmzurn::createDynamicPage()
{
    tsdongtai = make<QWidget>("tsdongtai");
    pgcliebiao->addTab(tsdongtai, QStringLiteral("JS"));

    edturl = make<QLineEdit>("edturl", QStringLiteral("http://"));
    btn1 = make<QPushButton>("btn1", QStringLiteral("①打开"));
    btn1->setMinimumWidth(90);

    grp1 = make<QGroupBox>("grp1", QStringLiteral("解析设置"));
    const QString scrollBefore = QStringLiteral("滚屏范围");
    auto* scrollRange = make<GapLabel>("lbl3", scrollBefore + QStringLiteral("               px"));
    lbl3 = scrollRange;
    edt5 = make<QLineEdit>("edt5", QStringLiteral("500"));
    // edt5 covers the 15 blanks between the text and "px", and has no digit count.
    scrollRange->placeInGap(edt5, scrollBefore, 15);

    lbl4 = make<QLabel>("lbl4", QStringLiteral("滚屏速度"));
    cbb1 = make<QComboBox>("cbb1");
    // The scrolling code reads cbb1's text as it stands. The list is not editable, so that text is
    // always 200, 300 or 500, and index 0 starts it at 200.
    cbb1->addItems({QStringLiteral("200"), QStringLiteral("300"), QStringLiteral("500")});
    cbb1->setCurrentIndex(0);
    cbb1->setEditable(false);

    const QString sizeBefore = QStringLiteral("设置提取大于");
    auto* threshold = make<GapLabel>("lbl2", sizeBefore + QStringLiteral("            KB，的图片"));
    lbl2 = threshold;
    edtdaxiao = make<QLineEdit>("edtdaxiao", QStringLiteral("50"));
    // With kNumberDigits, the gap widens when five digits do not fit in the 12 blanks, so a large
    // threshold is not clipped.
    threshold->placeInGap(edtdaxiao, sizeBefore, 12, kNumberDigits);
    setHint(edtdaxiao, QStringLiteral("数值越大采集图片越大, 反之则越小!"));

    // The pixel minimum reads as one sentence with its two boxes, like the threshold;
    // each box leaves a little of its gap free before the text after it.
    const QString gap(12, QLatin1Char(' '));
    const QString widthBefore = QStringLiteral("且宽高不小于");
    // The height box's caption index lies past the first gap and the ×, so the whole caption reads
    // widthBefore, 12 blanks, ×, 12 blanks, px.
    const QString heightBefore = widthBefore + gap + QStringLiteral("×");
    auto* pixelFloor = make<GapLabel>("lblchicun", heightBefore + gap + QStringLiteral("px"));
    lblchicun = pixelFloor;
    edtkuan = make<QLineEdit>("edtkuan", QStringLiteral("0"));
    edtgao = make<QLineEdit>("edtgao", QStringLiteral("0"));
    // Each box measures 10 of its 12 blanks, leaving two space widths free before × or px. The
    // width box must be placed first: a gap it adds ends before heightBefore, so xAt then moves
    // edtgao right, whereas placing edtgao first would fix its position without that widening.
    pixelFloor->placeInGap(edtkuan, widthBefore, int(gap.size()) - 2, kNumberDigits);
    pixelFloor->placeInGap(edtgao, heightBefore, int(gap.size()) - 2, kNumberDigits);
    chkdtyuantu = make<QCheckBox>("chkdtyuantu", QStringLiteral("原图"));
    setHint(chkdtyuantu, kOriginalsHint);
    chkdtlaiyuan = make<QCheckBox>("chkdtlaiyuan", QStringLiteral("更多来源"));
    setHint(chkdtlaiyuan, QStringLiteral("勾选后解析时还列出背景图、链接到的图片、\r\n页面元数据中的图片和脚本加载的图片"));

    btngunping = make<QPushButton>("btngunping", QStringLiteral("自动滚屏"));
    setHint(btngunping, QStringLiteral("打开网页后点击本按钮\r\n可以实现自动滚屏"));
    btn7 = make<QPushButton>("btn7", QStringLiteral("停止"));
    setHint(btn7, QStringLiteral("停止自动滚屏"));
    btn3 = make<QPushButton>("btn3", QStringLiteral("②解析"));
    setHint(btn3, QStringLiteral("打开的页面滚动到页面底部后,\r\n点击此按钮进行图片采集!"));
    btn4 = make<QPushButton>("btn4", QStringLiteral("③保存"));

    lbl7 = make<QLabel>("lbl7",
        QStringLiteral("提示信息：输入网址后点击打开，待页面显示后点击自动滚屏，待滑到页面底部时，解析即可！"));
    lbl7->setProperty("role", QStringLiteral("note"));
    lbl7->setTextFormat(Qt::PlainText);   // shows page titles, which come from the web

    // The pixel minimum continues the threshold's sentence on the buttons' row, under it,
    // so the group keeps the window's narrowest width.
    auto* settings = new QGridLayout(grp1);
    settings->setHorizontalSpacing(14);
    settings->addWidget(lbl3, 0, 0);
    settings->addWidget(lbl4, 0, 1, Qt::AlignRight);
    settings->addWidget(cbb1, 0, 2, Qt::AlignLeft);
    settings->addWidget(lbl2, 0, 3);
    // A few pixels apart, the four buttons take the room they took side by side.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    for (QPushButton* b : {btngunping, btn7, btn3, btn4}) {
        b->setMinimumWidth(82);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    settings->addLayout(buttons, 1, 0, 1, 3);
    settings->addWidget(lblchicun, 1, 3);
    // Column 3 takes all spare width, so the two gap labels, which grow by their widened gaps, get
    // their room first.
    settings->setColumnStretch(3, 1);

    // Enter in the address box opens the page, as the button does.
    connect(edturl, &QLineEdit::returnPressed, btn1, &QPushButton::click);
    auto* address = new QHBoxLayout;
    address->addWidget(edturl, 1);
    address->addWidget(chkdtyuantu);
    address->addWidget(chkdtlaiyuan);
    address->addWidget(btn1);

    auto* page = new QVBoxLayout(tsdongtai);
    page->setContentsMargins(10, 8, 10, 6);
    page->addLayout(address);
    page->addWidget(grp1);
    page->addWidget(lbl7);
    page->addStretch(1);
}

// Builds the Static page: a site-name line, an address row with start and save, and a row of
// format boxes.
void Tfrmzurn::createStaticPage()
{
    tsjingtai = make<QWidget>("tsjingtai");
    pgcliebiao->addTab(tsjingtai, QStringLiteral("Static"));

    lbl12 = make<QLabel>("lbl12", QStringLiteral("网站名称："));
    // lblwebname shows titles found on the web page, so it is kept as plain text.
    lblwebname = make<QLabel>("lblwebname", QStringLiteral("当前未操作"));
    lblwebname->setTextFormat(Qt::PlainText);
    lbl16 = make<QLabel>("lbl16", QStringLiteral("选择要采集的图片格式："));
    chk3 = make<QCheckBox>("chk3", QStringLiteral("JPG"));
    // Only JPG starts checked, matching edtgeshi's initial ".jpg,". The box states and edtgeshi's
    // text must agree, since the format toggles edit that text.
    chk3->setChecked(true);
    chk4 = make<QCheckBox>("chk4", QStringLiteral("JPEG"));
    chk5 = make<QCheckBox>("chk5", QStringLiteral("GIF"));
    chk6 = make<QCheckBox>("chk6", QStringLiteral("PNG"));
    chkjtyuantu = make<QCheckBox>("chkjtyuantu", QStringLiteral("原图"));
    setHint(chkjtyuantu, kOriginalsHint);
    edtweb = make<QLineEdit>("edtweb", QStringLiteral("http://www.nipic.com/photo/jianzhu/index.html"));
    // edtgeshi gets the page as its parent but joins no layout, and it stays hidden. It only
    // carries the formats list that collectStaticPage sends.
    edtgeshi = make<QLineEdit>("edtgeshi", QStringLiteral(".jpg,"), tsjingtai);
    edtgeshi->hide();
    btn8 = make<QPushButton>("btn8", QStringLiteral("开始"));
    btn9 = make<QPushButton>("btn9", QStringLiteral("保存"));
    btn8->setMinimumWidth(90);
    btn9->setMinimumWidth(90);

    auto* title = new QHBoxLayout;
    title->addWidget(lbl12);
    title->addWidget(lblwebname, 1);

    // Enter in the address box starts the collection, as the button does.
    connect(edtweb, &QLineEdit::returnPressed, btn8, &QPushButton::click);
    auto* address = new QHBoxLayout;
    address->addWidget(edtweb, 1);
    address->addWidget(btn8);
    address->addWidget(btn9);

    auto* formats = new QHBoxLayout;
    formats->addWidget(lbl16);
    // The four format boxes appear in JPG, JPEG, GIF, PNG order.
    for (QCheckBox* box : {chk3, chk4, chk5, chk6}) formats->addWidget(box);
    formats->addSpacing(24);
    formats->addWidget(chkjtyuantu);
    formats->addStretch(1);

    auto* page = new QVBoxLayout(tsjingtai);
    page->setContentsMargins(10, 10, 10, 8);
    page->setSpacing(12);
    page->addLayout(title);
    page->addLayout(address);
    page->addLayout(formats);
    page->addStretch(1);
}

// Adds one page per entry of allMarketRules. Each page has a bar (start button, 主图 and 描述 boxes,
// label) over a memo, and each is recorded in markets.
void Tfrmzurn::createMarketPages()
{
    for (const MarketRules& rules : allMarketRules()) {
        const MarketWindowPage w = marketWindowPage(rules.key);
        QWidget* page = make<QWidget>(w.page);
        // The loop keeps the last earlier market page whose key matches pageBefore and inserts in
        // front of it. If that page does not exist yet, or none matches, at stays -1 and insertTab
        // appends.
        int at = -1;   // out of range: appended
        for (const MarketPage& other : std::as_const(markets))
            if (other.rules->key == w.pageBefore) at = pgcliebiao->indexOf(other.page);
        pgcliebiao->insertTab(at, page, w.tab);

        auto* buttonPanel = new QWidget;
        // The panel is 98 wide, and the button sits at x 6, 86 wide, leaving 6 pixels free on the
        // right.
        buttonPanel->setFixedWidth(98);
        QToolButton* start = make<QToolButton>(w.button, buttonPanel);
        start->setText(w.caption);
        start->setIcon(markIcon(w.mark, QColor::fromRgba(w.markColour)));
        start->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        start->setAutoRaise(true);
        start->setGeometry(6, 0, 86, kBarHeight);

        QCheckBox* mainBox = make<QCheckBox>(w.mainBox, QStringLiteral("主图"));
        mainBox->setFixedWidth(47);
        // The main-picture box starts checked. Whether the description box can be used at all
        // comes from the page's descEnabled.
        mainBox->setChecked(true);

        QCheckBox* descBox = make<QCheckBox>(w.descBox, QStringLiteral("描述"));
        descBox->setFixedWidth(47);
        descBox->setEnabled(w.descEnabled);

        QLabel* label = make<QLabel>(w.label, w.labelText);
        label->setTextFormat(Qt::PlainText);

        QPlainTextEdit* memo = make<QPlainTextEdit>(w.memo, w.sample);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab now moves focus out of the memo, and Ctrl+Tab types a tab.
        letTabLeave(memo);

        auto* barWidget = new QWidget;
        barWidget->setFixedHeight(kBarHeight);
        barWidget->setProperty("role", QStringLiteral("bar"));
        auto* bar = new QHBoxLayout(barWidget);
        bar->setContentsMargins(0, 0, 0, 0);
        bar->setSpacing(0);
        bar->addWidget(buttonPanel);
        bar->addWidget(mainBox);
        bar->addWidget(descBox);
        bar->addWidget(label, 1);

        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(barWidget);
        column->addWidget(memo, 1);

        // Later market pages look up their insertion point through this list, so each page is
        // appended as soon as it is built.
        markets << MarketPage{&rules, w.node, page, start, mainBox, descBox, label, memo};
    }
}
