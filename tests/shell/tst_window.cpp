/*
 * Drives the collector window through its widgets, found by object name through the fixture's find
 * helper, and checks what a user sees and does: start state, layout at two sizes, captions and
 * hints, tree navigation, tab hiding, list editing, menus, saved settings, closing and error
 * handling. init shows a fresh window before every test and cleanup closes it, so no test depends
 * on another's state. Rows built from allMarketRules and marketWindowPage give one check per
 * marketplace rule set, so a new rule set is covered without new code here. Tests that drive
 * handlers also expect the fixture's m_errors list to stay empty, or to hold exactly the expected
 * message.
 */
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "browser/SilentPage.h"
#include "files/SaveRoot.h"
#include "marketplaces/MarketRules.h"
#include "shell/MarketLooks.h"
#include "shell/WindowSettings.h"
#include "shell/Gauge.h"
#include "shell/Guard.h"
#include "shell/ImageList.h"
#include "shell/Language.h"
#include "shell/PageTables.h"
#include "text/Errors.h"

// The collector window as the user meets it, found by object names.
class TestCollectorWindow : public QObject, WindowFixture {
    Q_OBJECT

    QTabWidget* lower() const { return find<QTabWidget>("pgc2"); }
    QTabWidget* upper() const { return find<QTabWidget>("pgcliebiao"); }

    // Walks the lower tabs in tab order and keeps only those with isTabVisible true, so a hidden
    // tab is absent from the list rather than blank.
    QStringList shownLowerTabs() const
    {
        QStringList tabs;
        for (int i = 0; i < lower()->count(); ++i)
            if (lower()->isTabVisible(i)) tabs << lower()->tabText(i);
        return tabs;
    }
    // Assumes the tab widget has a current page; the test names pages by object name, not by tab
    // caption.
    QString front(QTabWidget* pages) const { return pages->currentWidget()->objectName(); }

    // Exact, recursive matching means a child node is found under either group; zero or several
    // matches fail with the searched text as the message.
    void clickNode(const QString& text)
    {
        auto* tree = find<QTreeWidget>("tv1");
        const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY2(items.size() == 1, qPrintable(text));
        // visualItemRect is empty for an item outside the viewport, so scrolling first keeps the
        // click from landing on another node.
        tree->scrollToItem(items.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(items.first()).center());
    }

    // Numbering starts at 1: addRows(3) adds captions NO.1, NO.2, NO.3 with addresses /1.jpg to
    // /3.jpg.
    void addRows(int count)
    {
        for (int i = 1; i <= count; ++i)
            m_window->addRow({QStringLiteral("NO.%1").arg(i), QStringLiteral("http://127.0.0.1/%1.jpg").arg(i),
                              QStringLiteral("图片"), QStringLiteral("网站")});
    }
    // Reads the window's row model, not the widget items, so a check fails if the list and the
    // model disagree about which rows remain.
    QStringList captions() const
    {
        QStringList list;
        for (const ImageRow& row : m_window->rows()) list << row.caption;
        return list;
    }

private slots:
    void init() { QVERIFY(showFreshWindow()); }

    void cleanup() { closeWindow(); }

    void startState()
    {
        QVERIFY(m_window->windowTitle().startsWith(QStringLiteral("Korvane（淘宝、天猫、京东、1688、网页图片采集器）")));
        // 846 × 597 is the sum of the regions checked in regionsAtTheOpeningSize: 154 + 692 wide
        // and 566 + 31 tall.
        QCOMPARE(m_window->centralWidget()->size(), QSize(846, 597));

        QCOMPARE(front(upper()), QStringLiteral("tsdongtai"));
        // With its tab bar hidden, the upper pages change only through the tree.
        QVERIFY(!upper()->tabBar()->isVisible());
        QCOMPARE(front(lower()), QStringLiteral("ts4"));
        QCOMPARE(shownLowerTabs(), QStringList({QStringLiteral("首页公告"), QStringLiteral("问题页面反馈")}));

        QCOMPARE(find<QLabel>("lbldir")->text(), QDir::toNativeSeparators(QDir::currentPath()));
        QCOMPARE(find<QLabel>("lblzhang")->text(), QStringLiteral("0"));
        QCOMPARE(find<Gauge>("g1")->value(), 0);
        QCOMPARE(find<Gauge>("g1")->maximum(), 100);
        QVERIFY(!find<QTimer>("tmr1")->isActive());

        // Two groups: the first holds the two web page nodes, and the second holds one node per
        // marketplace rule set, in the rule sets' order.
        auto* tree = find<QTreeWidget>("tv1");
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
        QStringList shops;
        for (int i = 0; i < tree->topLevelItem(1)->childCount(); ++i) shops << tree->topLevelItem(1)->child(i)->text(0);
        QStringList nodes;
        for (const MarketRules& rules : allMarketRules()) nodes << marketWindowPage(rules.key).node;
        QCOMPARE(shops, nodes);
        QVERIFY(tree->topLevelItem(0)->isExpanded() && tree->topLevelItem(1)->isExpanded());

        // Without a configured address the announcement is the page shipped inside the program.
        QCOMPARE(find<QWebEngineView>("wb1")->url(), QUrl(QStringLiteral("qrc:/korvane/announcement.html")));
        // Checks that the resource exists, so the qrc address above does not point at nothing.
        QVERIFY(QFile::exists(QStringLiteral(":/korvane/announcement.html")));
        QVERIFY(qobject_cast<SilentPage*>(find<QWebEngineView>("wb1")->page()));
        // Preview files carry no charset: the browsers read them in the ANSI code page.
        QCOMPARE(QWebEngineProfile::defaultProfile()->settings()->defaultTextEncoding(), QStringLiteral("GBK"));
    }

    // At the size it opens with, the regions stand where the design puts them.
    void regionsAtTheOpeningSize()
    {
        // The left panel is 154 wide; the upper and lower tab widgets share the other 692, at
        // heights 188 and 378, which together make the panel's 566. The 31-tall progress strip
        // below spans the full 846.
        QCOMPARE(find("pnl11")->geometry(), QRect(0, 0, 154, 566));
        QCOMPARE(find("pgcliebiao")->geometry(), QRect(154, 0, 692, 188));
        QCOMPARE(find("pgc2")->geometry(), QRect(154, 188, 692, 378));
        QCOMPARE(find("pnljindutiao")->geometry(), QRect(0, 566, 846, 31));
    }

    // A larger window gives its room to the controls that hold addresses and pictures.
    void controlsGrowWithTheWindow_data()
    {
        // Each row names a control and the upper and lower pages that must be in front for that
        // control to be on screen, with the directions it must grow in. The tree grows only in
        // height and the gauge only in width.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("upperPage");
        QTest::addColumn<QString>("lowerPage");
        QTest::addColumn<bool>("wider");
        QTest::addColumn<bool>("taller");
        QTest::newRow("function tree") << "tv1" << "tsdongtai" << "ts4" << false << true;
        QTest::newRow("address box") << "edturl" << "tsdongtai" << "ts4" << true << false;
        QTest::newRow("static address box") << "edtweb" << "tsjingtai" << "ts4" << true << false;
        QTest::newRow("marketplace memo") << "mmotaobao" << "tstaobao" << "ts4" << true << true;
        QTest::newRow("announcement browser") << "wb1" << "tsdongtai" << "ts4" << true << true;
        QTest::newRow("image list") << "lv1" << "tsdongtai" << "ts3" << true << true;
        QTest::newRow("picture browser") << "wb3" << "tsdongtai" << "ts3" << false << true;
        QTest::newRow("preview browser") << "wb2" << "tsdongtai" << "ts2" << true << true;
        QTest::newRow("gauge") << "g1" << "tsdongtai" << "ts4" << true << false;
    }

    void controlsGrowWithTheWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, upperPage);
        QFETCH(QString, lowerPage);
        QFETCH(bool, wider);
        QFETCH(bool, taller);
        // Pages are matched by object name, so these rows still hold if tab captions change.
        upper()->setCurrentWidget(find(qPrintable(upperPage)));
        lower()->setCurrentWidget(find(qPrintable(lowerPage)));
        QWidget* control = find(qPrintable(name));
        // Non-null only for the image list. Its column 1 width is measured instead of its own
        // width, since the list's width alone would not show the address column growing.
        auto* list = qobject_cast<ImageList*>(control);
        // The image list grows in its address column.
        auto measure = [&] {
            // Pending layout and resize events run first, so the sizes read reflect the latest
            // resize.
            QCoreApplication::processEvents();
            return list ? QSize(list->columnWidth(1), list->height()) : control->size();
        };
        const QSize before = measure();
        m_window->resize(1400, 1000);
        // Waits until the resize has taken effect, since the window system may apply it later.
        QTRY_VERIFY(m_window->centralWidget()->width() > 1000);
        const QSize after = measure();
        // Growth is compared as a boolean both ways, so a control that must keep its width fails
        // if it widens.
        QCOMPARE(after.width() > before.width(), wider);
        QCOMPARE(after.height() > before.height(), taller);
    }

    // The save root, typed or chosen, and the window's size, place and state are kept in
    // the user's settings for the next start.
    void choicesAreKeptForTheNextStart_data()
    {
        // The two rows cover both ways of setting the root and both window states.
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("typed, normal") << false << false;
        QTest::newRow("chosen, maximised") << true << true;
    }

    void choicesAreKeptForTheNextStart()
    {
        QFETCH(bool, chosen);
        QFETCH(bool, maximised);
        QCOMPARE(m_frmsave->saveRoot(), defaultSaveRoot());   // a first start
        QTemporaryDir pictures;
        if (chosen) {
            answerFolderChooser(pictures.path());
            m_frmsave->chooseSaveRoot();
        } else {
            auto* box = m_frmsave->findChild<QLineEdit*>(QStringLiteral("edtdir"));
            // keyClicks appends to the text, so the default root is removed first.
            box->clear();
            QTest::keyClicks(box, QStringLiteral("/tmp/pics/"));
        }
        // The expected root is read back from the dialog rather than taken from the typed literal,
        // so the check holds however saveRoot normalises a typed path.
        const QString root = m_frmsave->saveRoot();
        const QRect normal(5, 40, 790, 520);
        // The normal geometry is set before maximising, so after reopening, showNormal must return
        // to exactly this rectangle.
        m_window->setGeometry(normal);
        if (maximised) m_window->showMaximized();
        QTRY_COMPARE(m_window->isMaximized(), maximised);
        m_window->close();

        QVERIFY(reopenWindow());
        QCOMPARE(m_frmsave->saveRoot(), root);
        QTRY_COMPARE(m_window->isMaximized(), maximised);
        // A maximised window's geometry is the screen's, so it is restored before the normal
        // rectangle is compared.
        if (maximised) m_window->showNormal();
        QTRY_COMPARE(m_window->geometry(), normal);
    }

    void captionsAndHints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        // Hints keep their \r\n line breaks as stored. An empty hint also matches a control with
        // no hint property, because an invalid QVariant converts to an empty string.
        QTest::newRow("edturl") << "edturl" << "http://" << "";
        QTest::newRow("edt5") << "edt5" << "500" << "";
        QTest::newRow("edtdaxiao") << "edtdaxiao" << "50" << "数值越大采集图片越大, 反之则越小!";
        QTest::newRow("btngunping") << "btngunping" << "自动滚屏" << "打开网页后点击本按钮\r\n可以实现自动滚屏";
        QTest::newRow("btn3") << "btn3" << "②解析" << "打开的页面滚动到页面底部后,\r\n点击此按钮进行图片采集!";
        QTest::newRow("edtgeshi") << "edtgeshi" << ".jpg," << "";
        QTest::newRow("lbl10") << "lbl10" << "       解析到第          张，当前进度    " << "";
        QTest::newRow("lbltaobao") << "lbltaobao" << "【 淘宝 】主图采集操作，上方输入网址，一行一个(双击清空)！" << "";
        QTest::newRow("lblyihaodian") << "lblyihaodian"
                                      << "【 1号店-商城 】主图及描述采集操作，上方输入网址，一行一个(双击清空)！" << "";
        QTest::newRow("btn20") << "btn20" << "折800采集" << "";
        QTest::newRow("edt3") << "edt3" << "200" << "";
        QTest::newRow("btn12") << "btn12" << "看原尺寸" << "查看图片原始尺寸";
        QTest::newRow("btn10") << "btn10" << "预览" << "配合上方缩略图尺寸进行预览";
        QTest::newRow("mmowenti") << "mmowenti" << "将您的问题反馈在这里……" << "";
    }

    void captionsAndHints()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        QWidget* control = find(qPrintable(name));
        // QPlainTextEdit exposes its contents as plainText rather than text, so the property is
        // picked per control. For example, mmowenti is read through plainText and btn3 through
        // text.
        const QByteArray property = control->metaObject()->indexOfProperty("plainText") >= 0 ? "plainText" : "text";
        QCOMPARE(control->property(property).toString(), text);
        QCOMPARE(control->property("hint").toString(), hint);
        QVERIFY(control->toolTip().isEmpty());   // hints are stored, never shown
    }

    // Every marketplace's page holds its controls under the names its rule set gives, once
    // in the window, with their texts: the button's caption, the boxes (main checked,
    // description not), the label's sentence and the sample memo.
    void marketplacePagesCarryTheirNames_data()
    {
        QTest::addColumn<QString>("key");
        // One row per rule set, named by its key.
        for (const MarketRules& rules : allMarketRules()) QTest::newRow(qPrintable(rules.key)) << rules.key;
    }

    void marketplacePagesCarryTheirNames()
    {
        QFETCH(QString, key);
        const MarketWindowPage w = marketWindowPage(key);
        // findChildren searches the whole window recursively, so each name must occur exactly once
        // anywhere, not just once on its page.
        for (const QString& name : {w.page, w.button, w.mainBox, w.descBox, w.label, w.memo})
            QVERIFY2(m_window->findChildren<QWidget*>(name).size() == 1, qPrintable(name));

        // The controls are then looked up inside the page the click brought forward, which proves
        // they sit on that marketplace's own page.
        clickNode(w.node);
        QCOMPARE(front(upper()), w.page);
        QWidget* shown = upper()->currentWidget();
        auto* start = shown->findChild<QToolButton*>(w.button);
        QVERIFY2(start, qPrintable(w.button));
        QCOMPARE(start->text(), w.caption);
        QVERIFY2(w.caption.endsWith(QStringLiteral("采集")), qPrintable(w.caption));
        auto* mainBox = shown->findChild<QCheckBox*>(w.mainBox);
        auto* descBox = shown->findChild<QCheckBox*>(w.descBox);
        QVERIFY2(mainBox && descBox, qPrintable(w.mainBox + ' ' + w.descBox));
        QCOMPARE(mainBox->text(), QStringLiteral("主图"));
        QCOMPARE(descBox->text(), QStringLiteral("描述"));
        QVERIFY(mainBox->isChecked());
        QVERIFY(!descBox->isChecked());
        // Whether the description box can be used comes from the rule set, not from a fixed value.
        QCOMPARE(descBox->isEnabled(), w.descEnabled);
        auto* title = shown->findChild<QLabel*>(w.label);
        QVERIFY2(title, qPrintable(w.label));
        // The exact text comes from the rule set, and the shape check below also catches a rule
        // set whose text breaks the shared pattern.
        QCOMPARE(title->text(), w.labelText);
        QVERIFY2(title->text().startsWith(QStringLiteral("【 "))
                     && title->text().endsWith(QStringLiteral("采集操作，上方输入网址，一行一个(双击清空)！")),
                 qPrintable(title->text()));
        auto* memo = shown->findChild<QPlainTextEdit*>(w.memo);
        QVERIFY2(memo, qPrintable(w.memo));
        QCOMPARE(memo->toPlainText(), w.sample);
    }

    // Suning's pages carry no description the flow can use: its box cannot be checked.
    void suningHasNoDescriptionBox() { QVERIFY(!find<QCheckBox>("chksnms")->isEnabled()); }

    // The web pages come first, then the marketplaces' in the tree's order, except that a
    // page its rule set places before another's stands right before it (1688's before
    // JD's, though the tree lists JD first).
    void upperPagesInTheirOrder()
    {
        // The expected list is the web entries' pages followed by every marketplace page in rule
        // order. The pages with an empty pageBefore are the ones that must keep that order among
        // themselves.
        QStringList pages;
        for (int i = 0; i < upper()->count(); ++i) pages << upper()->widget(i)->objectName();
        QStringList expected;
        for (const WebTreeEntry& entry : kWebTreeEntries) expected << QString::fromLatin1(entry.page);
        QStringList placed;   // the pages that follow the tree's order
        for (const MarketRules& rules : allMarketRules()) {
            const MarketWindowPage w = marketWindowPage(rules.key);
            expected << w.page;
            if (w.pageBefore.isEmpty()) placed << w.page;
        }
        // Equal counts, equal sets and the first two pages matching the two web entries pin down
        // which pages exist and that the web pages lead.
        QCOMPARE(pages.size(), expected.size());
        QCOMPARE(QSet<QString>(pages.begin(), pages.end()), QSet<QString>(expected.begin(), expected.end()));
        QCOMPARE(pages.mid(0, 2), expected.mid(0, 2));
        QStringList inTreeOrder;
        // Keeps only the pages without a pageBefore, in the window's order, so pages moved by
        // pageBefore cannot disturb this comparison.
        for (const QString& page : pages)
            if (placed.contains(page)) inTreeOrder << page;
        QCOMPARE(inTreeOrder, placed);
        for (const MarketRules& rules : allMarketRules()) {
            const MarketWindowPage w = marketWindowPage(rules.key);
            if (w.pageBefore.isEmpty()) continue;
            // pageBefore holds another rule set's key. For example, if a page's pageBefore names
            // the rule set whose page sits at index 5, that page must sit at index 4.
            const int before = pages.indexOf(marketWindowPage(w.pageBefore).page);
            QCOMPARE(pages.indexOf(w.page), before - 1);
        }
        // Pins the one placement the comment above names, independently of the loop.
        QCOMPARE(pages.indexOf("tsalibaba") + 1, pages.indexOf("tsjingdong"));
    }

    // The address column takes what the others leave; a cut address shows whole as the
    // row's tooltip.
    void addressColumnTakesTheRest()
    {
        auto* list = find<ImageList>("lv1");
        lower()->setCurrentWidget(find("ts3"));
        const QString address = QStringLiteral("http://127.0.0.1:40081/img/a-rather-long-picture-name-0001.jpg");
        m_window->addRow({QStringLiteral("NO.01"), address, QStringLiteral("50K"), QStringLiteral("图片")});
        // With 40 rows the list scrolls, so the viewport width used below excludes the vertical
        // scroll bar.
        addRows(40);   // enough for a scroll bar
        for (const QSize size : {QSize(846, 597), QSize(1600, 1000)}) {
            // Adds the window's non-central margin, such as the menu bar, so the central widget
            // reaches exactly the listed size.
            m_window->resize(size + m_window->size() - m_window->centralWidget()->size());
            QTRY_COMPARE(m_window->centralWidget()->size(), size);
            int total = 0;
            for (int i = 0; i < list->columnCount(); ++i) total += list->columnWidth(i);
            // The column widths must add up to the viewport width exactly, which leaves no gap and
            // no horizontal scroll at either size.
            QTRY_COMPARE(total, list->viewport()->width());
        }
        // At the final 1600-wide size the address column has room for the whole address; the
        // tooltip holds it at any width.
        QVERIFY(list->columnWidth(1) > QFontMetrics(list->font()).horizontalAdvance(address));
        QCOMPARE(list->topLevelItem(0)->toolTip(1), address);
    }

    void imageListColumns()
    {
        auto* list = find<ImageList>("lv1");
        // The headings keep their leading spaces and the empty sixth heading as the list shows
        // them.
        const QStringList headings{"编号", "  图片地址", "商品信息", "尺寸", "网站", ""};
        QCOMPARE(list->columnCount(), 6);
        for (int i = 0; i < 6; ++i) QCOMPARE(list->headerItem()->text(i), headings.at(i));
        // Columns 0, 2, 4 and 5 have fixed widths; column 1 takes the remainder, as
        // addressColumnTakesTheRest checks.
        QCOMPARE(list->columnWidth(0), 38);
        QCOMPARE(list->columnWidth(2), 60);
        QCOMPARE(list->columnWidth(4), 53);
        QCOMPARE(list->columnWidth(5), 23);
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // The threshold and pixel-minimum sentences, boxes in them, show whole inside
    // "解析设置", at the opening size and in a large window.
    void parseSettingsShowWhole()
    {
        QCOMPARE(find<QLineEdit>("edtkuan")->text(), QStringLiteral("0"));
        QCOMPARE(find<QLineEdit>("edtgao")->text(), QStringLiteral("0"));
        // simplified collapses runs of spaces, so only the words are compared, not the spacing
        // around the boxes.
        QCOMPARE(find<QLabel>("lblchicun")->text().simplified(), QStringLiteral("且宽高不小于 × px"));
        for (const QSize size : {QSize(846, 597), QSize(1600, 1000)}) {
            m_window->resize(size + m_window->size() - m_window->centralWidget()->size());
            QTRY_COMPARE(m_window->centralWidget()->size(), size);
            for (const char* name : {"lbl3", "edt5", "lbl2", "edtdaxiao", "lblchicun", "edtkuan", "edtgao"}) {
                auto* widget = find(name);
                // A visible region equal to the full rectangle means no part of the control is
                // clipped by its parent or covered by a sibling.
                QCOMPARE(widget->visibleRegion(), QRegion(widget->rect()));
                // A label narrower than its size hint would cut its sentence even while fully
                // visible.
                if (auto* label = qobject_cast<QLabel*>(widget)) QVERIFY2(label->width() >= label->sizeHint().width(), name);
            }
        }
    }

    void treeSelectsUpperPage_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("webTabs");
        // Web page nodes show all six lower tabs; marketplace nodes show two.
        for (const WebTreeEntry& entry : kWebTreeEntries)
            QTest::newRow(entry.child) << QString::fromUtf8(entry.child) << QString::fromLatin1(entry.page) << true;
        for (const MarketRules& rules : allMarketRules()) {
            const MarketWindowPage w = marketWindowPage(rules.key);
            QTest::newRow(qPrintable(w.node)) << w.node << w.page << false;
        }
    }

    void treeSelectsUpperPage()
    {
        QFETCH(QString, node);
        QFETCH(QString, page);
        QFETCH(bool, webTabs);
        // Clicking the last marketplace and then the first web page first means the click under
        // test starts from a known page with six tabs shown.
        clickNode(marketWindowPage(allMarketRules().last().key).node);   // start away from the page under test
        clickNode(QStringLiteral("动态页面"));
        clickNode(node);
        QCOMPARE(front(upper()), page);
        QCOMPARE(shownLowerTabs().size(), webTabs ? 6 : 2);
        // A handler that failed during the clicks would have left its message in m_errors.
        QVERIFY(m_errors.isEmpty());
    }

    // The arrow keys move through the tree as clicks do: the page follows the highlighted
    // node, a group node changes nothing.
    void keyboardSelectionShowsThePage()
    {
        auto* tree = find<QTreeWidget>("tv1");
        clickNode(QStringLiteral("动态页面"));
        lower()->setCurrentWidget(find("ts3"));
        const MarketWindowPage first = marketWindowPage(allMarketRules().at(0).key);
        const MarketWindowPage second = marketWindowPage(allMarketRules().at(1).key);
        struct Step {
            Qt::Key key;
            QString node;
            QString page;
            int lowerTabs;
        };
        // The steps pass over the group node in both directions: moving onto it keeps whatever
        // page was in front, tsjingtai going down and the first marketplace's page going up.
        const Step steps[] = {
            {Qt::Key_Down, "静态页面", "tsjingtai", 6},
            {Qt::Key_Down, "网店信息采集", "tsjingtai", 6},
            {Qt::Key_Down, first.node, first.page, 2},
            {Qt::Key_Down, second.node, second.page, 2},
            {Qt::Key_Up, first.node, first.page, 2},
            {Qt::Key_Up, "网店信息采集", first.page, 2},
            {Qt::Key_Up, "静态页面", "tsjingtai", 6},
        };
        for (const Step& step : steps) {
            QTest::keyClick(tree, step.key);
            QCOMPARE(tree->currentItem()->text(0), step.node);
            QCOMPARE(front(upper()), step.page);
            QCOMPARE(shownLowerTabs().size(), step.lowerTabs);
        }
        QVERIFY(m_errors.isEmpty());
    }

    // Tab moves on from the tree: four presses reach the dynamic page's address box.
    void tabLeavesTheTree()
    {
        // Keyboard focus and Tab handling need the window to be active, so the test waits for
        // activation first.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto* tree = find<QTreeWidget>("tv1");
        tree->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(tree->hasFocus());
        QStringList path;
        // Stops as soon as the address box has focus, after at most four presses, and records each
        // focused widget for the failure message.
        for (int i = 0; i < 4 && !find("edturl")->hasFocus(); ++i) {
            // Each press goes to whichever widget holds focus now, so the press follows the focus
            // chain instead of repeating from the tree.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            path << QApplication::focusWidget()->objectName();
        }
        QVERIFY2(find("edturl")->hasFocus(), qPrintable(path.join(" → ")));
    }

    void groupNodesChangeNothing_data()
    {
        QTest::addColumn<QString>("group");
        QTest::newRow("普通采集") << "普通采集";
        QTest::newRow("网店信息采集") << "网店信息采集";
    }

    void groupNodesChangeNothing()
    {
        QFETCH(QString, group);
        // Starting on a marketplace with tsmail in front makes a group click that changed either
        // tab widget show up in the checks below.
        clickNode(QStringLiteral("京东"));
        lower()->setCurrentWidget(find("tsmail"));
        const QStringList tabsBefore = shownLowerTabs();
        clickNode(group);
        QCOMPARE(front(upper()), QStringLiteral("tsjingdong"));
        QCOMPARE(front(lower()), QStringLiteral("tsmail"));
        QCOMPARE(shownLowerTabs(), tabsBefore);
    }

    // The page in front loses its tab: the page whose tab takes its place comes forward.
    void marketplaceHidesTheMiddleTabs_data()
    {
        // frontBefore is the lower page in front before the marketplace click; frontAfter is the
        // page expected in front after the middle tabs are hidden.
        QTest::addColumn<QString>("frontBefore");
        QTest::addColumn<QString>("frontAfter");
        QTest::newRow("首页公告 stays") << "ts4" << "ts4";
        QTest::newRow("图片编辑") << "ts3" << "tsmail";
        QTest::newRow("图片预览") << "ts2" << "tsmail";
        QTest::newRow("网址推荐") << "tstuijian" << "tsmail";
        QTest::newRow("问题页面反馈 stays") << "tsmail" << "tsmail";
    }

    void marketplaceHidesTheMiddleTabs()
    {
        QFETCH(QString, frontBefore);
        QFETCH(QString, frontAfter);
        clickNode(QStringLiteral("动态页面"));
        lower()->setCurrentWidget(find(qPrintable(frontBefore)));
        clickNode(QStringLiteral("天猫"));
        QCOMPARE(shownLowerTabs(), QStringList({QStringLiteral("首页公告"), QStringLiteral("问题页面反馈")}));
        QCOMPARE(front(lower()), frontAfter);
        // The page left in front must not be one whose tab was hidden.
        QVERIFY(lower()->currentWidget()->isVisible());
        QCOMPARE(front(upper()), QStringLiteral("tstianmao"));
    }

    void staticPageAfterMarketplaceShowsAllTabs()
    {
        clickNode(QStringLiteral("动态页面"));
        lower()->setCurrentWidget(find("ts3"));
        clickNode(QStringLiteral("天猫"));   // 图片编辑 loses its tab: 问题页面反馈 comes forward
        clickNode(QStringLiteral("静态页面"));
        // Every lower tab is shown again after the static page node.
        QCOMPARE(shownLowerTabs().size(), 6);
        QCOMPARE(front(lower()), QStringLiteral("tsmail"));   // the front page is not changed
        QCOMPARE(front(upper()), QStringLiteral("tsjingtai"));
    }

    void deleteRowKeepsTheOtherNumbers()
    {
        // Removing the second of three rows leaves NO.1 and NO.3: the remaining rows are not
        // renumbered.
        addRows(3);
        auto* list = find<ImageList>("lv1");
        list->setCurrentItem(list->topLevelItem(1));
        find<QAction>("N1")->trigger();
        QCOMPARE(captions(), QStringList({"NO.1", "NO.3"}));
    }

    void deleteRowWithoutSelectionDoesNothing()
    {
        find<QAction>("N1")->trigger();   // empty list
        QCOMPARE(m_window->rows().size(), 0);
        addRows(3);
        // With nothing selected, N1 must remove nothing from a list that has rows.
        find<ImageList>("lv1")->clearSelection();
        find<QAction>("N1")->trigger();
        QCOMPARE(captions(), QStringList({"NO.1", "NO.2", "NO.3"}));
        QVERIFY(m_errors.isEmpty());
    }

    void closeRemovesTheScratchFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        // 2.jpg is written in every row as a file that close must leave alone. In the last row, a
        // directory named Preview.html must survive because only files are removed.
        QTest::newRow("both files") << QStringList{"Preview.html", "1.jpg"} << QStringList{};
        QTest::newRow("one file") << QStringList{"1.jpg"} << QStringList{};
        QTest::newRow("none") << QStringList{} << QStringList{};
        QTest::newRow("a folder of that name stays") << QStringList{} << QStringList{"Preview.html"};
    }

    void closeRemovesTheScratchFiles()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        const QDir folder(m_folder->path());
        QFile other(folder.filePath(QStringLiteral("2.jpg")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        for (const QString& name : files) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        for (const QString& name : folders) QVERIFY(folder.mkdir(name));

        m_window->close();

        QVERIFY(!m_window->isVisible());
        // m_ended counts program ends, and one close must end the program exactly once.
        QCOMPARE(m_ended, 1);
        QVERIFY(!folder.exists(QStringLiteral("1.jpg")));
        // Preview.html exists after closing only when the row created it as a directory.
        QCOMPARE(folder.exists(QStringLiteral("Preview.html")), !folders.isEmpty());
        QVERIFY(folder.exists(QStringLiteral("2.jpg")));
        QVERIFY(m_errors.isEmpty());
    }

    // Closed from inside a handler (the menu's browser call), the window ends the program
    // once, its scratch files gone.
    void closeFromInsideAHandler()
    {
        QFile scratch(QDir(m_folder->path()).filePath(QStringLiteral("1.jpg")));
        QVERIFY(scratch.open(QIODevice::WriteOnly));
        scratch.close();
        // The lambda stored in m_desktop->then closes the window while N2's handler is still
        // running, which is the case the comment above describes.
        m_desktop->then = [&](const QUrl&) { m_window->close(); };
        find<QAction>("N2")->trigger();
        QVERIFY(!m_window->isVisible());
        QVERIFY(!scratch.exists());
        QCOMPARE(m_ended, 1);
    }

    void menuOpensTheConfiguredAddresses()
    {
        WindowSettings settings;
        settings.addresses.home = QStringLiteral("http://127.0.0.1/home");
        settings.addresses.download = QStringLiteral("http://127.0.0.1/download");
        settings.addresses.shop = QStringLiteral("http://127.0.0.1/search.htm");
        // createWindow builds the window with these addresses. N2, N4 and N6 must then pass them
        // on in the order they are triggered.
        createWindow(settings);
        for (const char* name : {"N2", "N4", "N6"}) find<QAction>(name)->trigger();
        QCOMPARE(m_desktop->urls, QStringList({settings.addresses.home, settings.addresses.download, settings.addresses.shop}));
        // The menu bar carries four top-level entries.
        QCOMPARE(find<QMenuBar>("mm1")->actions().size(), 4);
    }

    void saveLocationOpensModeless()
    {
        QAction* n3 = find<QAction>("N3");
        n3->trigger();
        QVERIFY(m_frmsave->isVisible());
        QVERIFY(!m_frmsave->isModal());
        m_frmsave->setSaveRoot(QStringLiteral("/tmp/pics/"));
        // The second trigger must keep the dialog open and leave the root set in between
        // untouched.
        n3->trigger();   // already open: only brought forward
        QVERIFY(m_frmsave->isVisible());
        QCOMPARE(m_frmsave->saveRoot(), QStringLiteral("/tmp/pics/"));
    }

    void doubleClickEmptiesTheBox_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("edturl") << "edturl";
        QTest::newRow("edtweb") << "edtweb";
        QTest::newRow("edtjiucuo") << "edtjiucuo";
    }

    void doubleClickEmptiesTheBox()
    {
        QFETCH(QString, name);
        clickNode(QStringLiteral("静态页面"));   // brings the address boxes' pages into reach
        auto* box = find<QLineEdit>(qPrintable(name));
        box->setText(QStringLiteral("http://127.0.0.1/page.html"));
        // A double-click on the box itself is enough to empty it.
        QTest::mouseDClick(box, Qt::LeftButton);
        QCOMPARE(box->text(), QString());
    }

    void doubleClickEmptiesAMarketplaceMemo_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("memo");
        for (const MarketRules& rules : allMarketRules()) {
            const MarketWindowPage w = marketWindowPage(rules.key);
            QTest::newRow(qPrintable(rules.key)) << w.node << w.memo;
        }
    }

    void doubleClickEmptiesAMarketplaceMemo()
    {
        QFETCH(QString, node);
        QFETCH(QString, memo);
        clickNode(node);
        auto* box = find<QPlainTextEdit>(qPrintable(memo));
        const QString lines = QStringLiteral("http://127.0.0.1/a.html\nhttp://127.0.0.1/b.html");
        box->setPlainText(lines);
        // The point lies in the first text line, inside the viewport, where the memo receives
        // mouse events.
        QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
        QCOMPARE(box->toPlainText(), QString());
        // undo restores both lines, so the emptying is an ordinary edit the user can take back.
        box->undo();
        QCOMPARE(box->toPlainText(), lines);
    }

    void timerTickClicksAutoScroll()
    {
        auto* timer = find<QTimer>("tmr1");
        QSignalSpy clicks(find<QPushButton>("btngunping"), &QPushButton::clicked);
        // A 5 ms interval gives at least one tick well within the two-second wait, and each tick
        // must click the auto-scroll button.
        timer->start(5);
        QVERIFY(clicks.wait(2000));
        // Stopping the timer keeps it from clicking again while the window is torn down.
        timer->stop();
    }

    void gaugeHoldsItsPositionAtTheMaximum()
    {
        auto* gauge = find<Gauge>("g1");
        gauge->setMaximum(10);
        // A position above the maximum is held at it: setMaximum(10) then setPosition(15) leaves
        // value 10.
        gauge->setPosition(15);   // held at the maximum
        QCOMPARE(gauge->value(), 10);
        QCOMPARE(gauge->maximum(), 10);
        // Lowering the maximum pulls the value down with it: 0 here.
        gauge->setMaximum(0);
        QCOMPARE(gauge->value(), 0);
    }

    // Qt's own boxes speak the window's language.
    void qtDialogsSpeakChinese()
    {
        // The translations are installed on the application before the boxes are built, since the
        // buttons take their texts at construction.
        installChineseTranslations(*QCoreApplication::instance());
        QMessageBox box(QMessageBox::Information, QStringLiteral("提示信息"), QStringLiteral("继续？"),
                        QMessageBox::Ok | QMessageBox::Cancel, m_window.get());
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
        QFileDialog chooser(m_window.get());
        // A non-native dialog is built from Qt widgets, so its buttons can be found and read.
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setFileMode(QFileDialog::Directory);
        QStringList buttons;
        for (const QPushButton* button : chooser.findChildren<QPushButton*>()) buttons << button->text();
        QVERIFY2(buttons.contains(QStringLiteral("取消")), qPrintable(buttons.join(',')));
    }

    // However short its text, a box is wide enough for the title a window manager draws
    // between its icon and its three buttons.
    void shortBoxesShowTheirTitle()
    {
        // With answerBox cleared, the message appears as a real modal box that whenModalShows
        // receives.
        m_window->prompts().answerBox = nullptr;
        QString title;
        int width = 0;
        // The callback records the title and width, then closes the box so showMessage can return.
        whenModalShows([&](QWidget* box) {
            title = box->windowTitle();
            width = box->width();
            box->close();
        });
        m_window->prompts().showMessage(QStringLiteral("采集完毕！"));
        QTRY_COMPARE(title, QStringLiteral("提示信息"));
        QFont bold = m_window->font();
        bold.setBold(true);
        // The title is measured in bold, plus 4 × 32 pixels for the icon and three buttons. For
        // example, a 70-pixel title needs a box at least 198 wide.
        QVERIFY2(width >= QFontMetrics(bold).horizontalAdvance(title) + 4 * 32, qPrintable(QString::number(width)));
    }

    void handlerErrorsAreShownAndTheProgramGoesOn_data()
    {
        // kind selects what the handler throws; text is the single message the error report must
        // contain.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("client error") << 0 << "Socket Error # 10061 Connection refused.";
        QTest::newRow("conversion") << 1 << QString::fromUtf8("“abc”不是有效的整数");
        QTest::newRow("standard exception") << 2 << "bad thing";
        QTest::newRow("anything else") << 3 << "Unknown error";
    }

    void handlerErrorsAreShownAndTheProgramGoesOn()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        bool after = false;
        Guard::run(m_window.get(), [&] {
            switch (kind) {
            case 0: throw ClientError(text);
            // Converting "abc" fails inside wholeNumberOf. The conversion row expects its message,
            // naming the text, to be reported.
            case 1: wholeNumberOf(QStringLiteral("abc")); break;
            case 2: throw std::runtime_error("bad thing");
            // An int is not an exception type; the report for it is the generic text in the last
            // row.
            default: throw 42;
            }
            after = true;
        });
        // Guard::run catches each of the four kinds and returns normally, with the handler stopped
        // at the throw.
        QVERIFY(!after);   // the handler ended at the error
        QCOMPARE(m_errors, QStringList{text});
        // The window still works.
        clickNode(QStringLiteral("京东"));
        QCOMPARE(front(upper()), QStringLiteral("tsjingdong"));
    }
};

KORVANE_WINDOW_TEST_MAIN(TestCollectorWindow)
#include "tst_window.moc"
