// The collector window's frame: main menu, status bar and function list.
#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "marketplaces/MarketRules.h"
#include "shell/MarketLooks.h"
#include "shell/Gauge.h"
#include "shell/Icons.h"
#include "shell/PageTables.h"
#include "shell/Unitzurn.h"
#include "shell/WidgetKit.h"

namespace {
constexpr int kHeadingHeight = 31;
}

void Tfrmzurn::createStatusBar()
{
    QWidget* client = centralWidget();
    // The status bar: a fixed-height panel holding the path, the progress count, the gauge and the
    // stop button in one row.
    pnljindutiao = make<QFrame>("pnljindutiao", client);
    pnljindutiao->setFrameShape(QFrame::StyledPanel);
    pnljindutiao->setFixedHeight(Regions::statusHeight);

    lbl9 = make<QLabel>("lbl9", QStringLiteral("         当前路径："), pnljindutiao);
    lbldir = make<QLabel>("lbldir", QStringLiteral("……"), pnljindutiao);
    const QString before = QStringLiteral("       解析到第");
    auto* progress = make<GapLabel>("lbl10", before + QStringLiteral("          张，当前进度    "), pnljindutiao);
    lbl10 = progress;
    lblzhang = make<QLabel>("lblzhang", QStringLiteral("0"), pnljindutiao);
    QFont bold = lblzhang->font();
    bold.setBold(true);
    lblzhang->setFont(bold);
    lblzhang->setStyleSheet(QStringLiteral("color: red;"));
    lblzhang->setAlignment(Qt::AlignCenter);
    // The label's text keeps a run of blanks right after `before`; placeInGap is given that prefix
    // and the count label to place there.
    progress->placeInGap(lblzhang, before, 10);

    g1 = make<Gauge>("g1", pnljindutiao);
    g1->setMinimumWidth(120);
    btnStop = make<QPushButton>("btnStop", QStringLiteral("停止采集"), pnljindutiao);
    // Starts hidden; while hidden the row's layout gives it no room.
    btnStop->hide();

    auto* row = new QHBoxLayout(pnljindutiao);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(lbl9);
    row->addWidget(lbldir);
    row->addWidget(lbl10);
    auto* gaugeBox = new QVBoxLayout;
    gaugeBox->setContentsMargins(0, 11 - 2, 11, 11 - 2);   // less the panel's own frame
    gaugeBox->addWidget(g1);
    // Stretch 1 gives the gauge all the width that the labels and the button do not use.
    row->addLayout(gaugeBox, 1);
    row->addWidget(btnStop);
    // 6 pixels of space after the last widget, at the panel's right end.
    row->addSpacing(6);
}

// The function list: a fixed-width panel with a heading above a one-column tree of two groups.
void Tfrmzurn::createFunctionTree()
{
    QWidget* client = centralWidget();
    pnl11 = make<QFrame>("pnl11", client);
    pnl11->setFrameShape(QFrame::StyledPanel);
    pnl11->setFixedWidth(Regions::listWidth);

    auto* heading = new QLabel(QStringLiteral("功能列表"), pnl11);
    heading->setObjectName(QStringLiteral("pnlgongneng"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setFixedHeight(kHeadingHeight);
    heading->setProperty("role", QStringLiteral("heading"));

    tv1 = make<QTreeWidget>("tv1", pnl11);
    tv1->setHeaderHidden(true);
    tv1->setColumnCount(1);
    tv1->setIndentation(27);
    tv1->setIconSize(QSize(24, 24));
    tv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse tracking and WA_Hover let the tree receive hover events without a pressed button.
    tv1->setMouseTracking(true);
    tv1->setAttribute(Qt::WA_Hover);
    tv1->setAnimated(false);

    const QIcon icon = treeNodeIcon();
    // Adds a top-level item with the given text and one child per string; the group and its
    // children share the same icon.
    auto addGroup = [&](const char* text, const QStringList& children) {
        auto* group = new QTreeWidgetItem(tv1, QStringList{QString::fromUtf8(text)});
        group->setIcon(0, icon);
        for (const QString& child : children) (new QTreeWidgetItem(group, QStringList{child}))->setIcon(0, icon);
    };
    QStringList webNodes, marketNodes;
    for (const WebTreeEntry& entry : kWebTreeEntries) webNodes << QString::fromUtf8(entry.child);
    // One child per marketplace rule set, labelled with the node text of that set's window page.
    for (const MarketRules& rules : allMarketRules()) marketNodes << marketWindowPage(rules.key).node;
    addGroup(kWebGroup, webNodes);
    addGroup(kMarketGroup, marketNodes);

    auto* column = new QVBoxLayout(pnl11);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(heading);
    // Stretch 1 lets the tree take all the height below the heading.
    column->addWidget(tv1, 1);
}

void Tfrmzurn::layOutRegions()
{
    // The function list keeps its width and the status bar its height; the page controls
    // take the rest, the lower one (browsers and image list) most of the height.
    auto* grid = new QGridLayout(centralWidget());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The function list spans rows 0 and 1 of column 0; row 2 is the status bar across both
    // columns.
    grid->addWidget(pnl11, 0, 0, 2, 1);
    grid->addWidget(pgcliebiao, 0, 1);
    grid->addWidget(pgc2, 1, 1);
    grid->addWidget(pnljindutiao, 2, 0, 1, 2);
    pgcliebiao->setMinimumHeight(Regions::upperHeight);
    grid->setRowStretch(0, 1);
    // Extra height splits 1:3 between the upper and lower page controls, so 400 spare pixels give
    // 100 and 300; the status row has no stretch.
    grid->setRowStretch(1, 3);
    grid->setColumnStretch(1, 1);
}

// Fills the main menu bar with four actions and builds the pm1 popup with its one action.
void Tfrmzurn::createMenu()
{
    mm1 = menuBar();
    mm1->setObjectName(QStringLiteral("mm1"));
    struct Item {
        QAction* Tfrmzurn::*action;
        const char* name;
        const char* caption;
    };
    // Each entry ends with the caption; the member pointer and the object name come before it.
    const Item items[] = {
        {KORVANE_MEMBER(N2), "官方首页"}, {KORVANE_MEMBER(N3), "保存位置"},
        {KORVANE_MEMBER(N4), "软件更新"}, {KORVANE_MEMBER(N6), "淘宝网店"},
    };
    for (const Item& item : items) {
        QAction* action = mm1->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        // Stores the new action in that member through the pointer-to-member.
        this->*item.action = action;
    }

    // pm1 is only created here; it is not attached to the menu bar.
    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    N1 = pm1->addAction(QStringLiteral("删除该数据"));
    N1->setObjectName(QStringLiteral("N1"));
}
