// The collector window as a seller handles it, on a desktop with a window manager: what
// its boxes show (numbers, titles, failure details, the picture beside the list) and the
// keys a seller expects (Enter, Tab, Delete).
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "LoopbackServer.h"
#include "OwnDisplay.h"
#include "Ports.h"
#include "WindowFixture.h"
#include "marketplaces/MarketRules.h"
#include "shell/MarketLooks.h"
#include "settings/Unitsave.h"
#include "shell/ImageList.h"
#include "shell/MessageBoxes.h"
#include "shell/Theme.h"

namespace {

// Whether `box` shows `text` whole: with the text wider than its room, the box scrolls
// it to keep the cursor in view, and the cursor at the end stands short of the text's
// width from the cursor at the start.
bool showsWhole(QLineEdit* box, const QString& text)
{
    box->setText(text);
    box->end(false);
    box->repaint();
    const int atEnd = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
    box->home(false);
    box->repaint();
    const int atStart = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
    return atEnd - atStart >= box->fontMetrics().horizontalAdvance(text);
}

// Whether any of `label`'s own text is drawn where `box` (one of its children) stands.
bool textUnder(QLabel* label, QWidget* box)
{
    QImage image(label->size(), QImage::Format_RGB32);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QRgb background = image.pixel(0, 0);
    const QRect area = box->geometry() & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background) return true;
    return false;
}

// The picture of a box (a window as the window manager frames it), into
// $KORVANE_BOX_SHOTS/<name>.png when that folder is given: for looking at, at any
// QT_SCALE_FACTOR.
void shootBox(QWidget* box, const QString& name)
{
    const QString folder = qEnvironmentVariable("KORVANE_BOX_SHOTS");
    if (folder.isEmpty()) return;
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!box->isWindow()) {
        box->grab().save(file, "PNG");
        return;
    }
    QTest::qWait(300);   // the window manager's frame is drawn
    const QRect frame = box->frameGeometry();
    box->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(file, "PNG");
}

// The least width a box needs to show `title` between a title bar's icon and its buttons.
int titleRoom(const QWidget* box, const QString& title)
{
    QFont bold = box->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + 4 * 32;
}

} // namespace

class TestWindowInHand : public QObject, WindowFixture {
    Q_OBJECT

    WindowManager m_windowManager;
    LoopbackServer m_server;
    QFont m_font;

    QTabWidget* lower() const { return find<QTabWidget>("pgc2"); }

    void clickNode(const QString& text)
    {
        auto* tree = find<QTreeWidget>("tv1");
        const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY2(items.size() == 1, qPrintable(text));
        tree->scrollToItem(items.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(items.first()).center());
    }

    bool activate()
    {
        m_window->activateWindow();
        return QTest::qWaitForWindowActive(m_window.get());
    }

    void addRows(int count)
    {
        for (int i = 1; i <= count; ++i)
            m_window->addRow({QStringLiteral("NO.%1").arg(i), QStringLiteral("http://127.0.0.1:9/%1.jpg").arg(i),
                              QStringLiteral("图片"), QStringLiteral("网站")});
    }

    QStringList captions() const
    {
        QStringList list;
        for (const ImageRow& row : m_window->rows()) list << row.caption;
        return list;
    }

    // The image list in front, row `index` clicked: selected, its picture beside the list.
    void clickRow(int index)
    {
        lower()->setCurrentWidget(find("ts3"));
        auto* list = find<ImageList>("lv1");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(index)).center());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_windowManager.start());
        applyTheme(*qApp);   // the style, palette and font the program runs with
        m_font = QApplication::font();
        m_server.serve(QStringLiteral("/shop.html"),
                       "<html><head><title>Seller shop</title></head><body><img src=\"/a.jpg\"></body></html>");
    }

    void cleanupTestCase() { m_windowManager.stop(); }

    void init() { QVERIFY(showFreshWindow()); }

    void cleanup()
    {
        closeWindow();
        QApplication::setFont(m_font);
    }

    // The threshold and the pixel floors show five digits whole, in the window's font and
    // in a larger one; the sentence around each box keeps clear of it.
    void numberBoxesHoldFiveDigits_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::newRow("the window's font") << 12;
        QTest::newRow("a larger font") << 16;
    }

    void numberBoxesHoldFiveDigits()
    {
        QFETCH(int, pixels);
        QFont font = QApplication::font();
        if (!chineseFamily().isEmpty()) font.setFamily(chineseFamily());
        font.setPixelSize(pixels);
        QApplication::setFont(font);
        QVERIFY(showWindow());

        const std::pair<const char*, const char*> boxes[] = {
            {"edtdaxiao", "lbl2"}, {"edtkuan", "lblchicun"}, {"edtgao", "lblchicun"}};
        for (const auto& [name, labelName] : boxes) {
            auto* box = find<QLineEdit>(name);
            auto* label = find<QLabel>(labelName);
            QVERIFY2(showsWhole(box, QStringLiteral("20000")), name);
            QVERIFY2(!textUnder(label, box), name);
            QVERIFY2(label->width() >= label->sizeHint().width(), labelName);
        }
        QCOMPARE(find<QLabel>("lbl2")->text(), QStringLiteral("设置提取大于            KB，的图片"));
        shootBox(find("grp1"), QStringLiteral("numbers-%1px").arg(pixels));

        // The save-location window's threshold, its group (never shown) brought into view.
        auto* thresholdGroup = m_frmsave->findChild<QGroupBox*>(QStringLiteral("grp3"));
        auto* threshold = m_frmsave->findChild<QLineEdit*>(QStringLiteral("edtdaxiao"));
        thresholdGroup->move(20, 90);
        thresholdGroup->show();
        m_frmsave->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frmsave.get()));
        QVERIFY(showsWhole(threshold, QStringLiteral("20000")));
        QVERIFY(m_frmsave->findChild<QLabel*>(QStringLiteral("lbl1"))->x() > threshold->geometry().right());
    }

    // ③保存 asks for the folder name in a box wide enough for its whole title.
    void folderNameBoxShowsItsTitle()
    {
        QTemporaryDir root;
        m_frmsave->setSaveRoot(root.path() + QLatin1Char('/'));
        addRows(1);   // an empty list has nothing to save: no name is asked for
        QString title, prompt, offered;
        int width = 0;
        whenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QInputDialog*>(modal);
            if (!box) {
                modal->close();
                return;
            }
            title = box->windowTitle();
            prompt = box->labelText();
            offered = box->textValue();
            width = box->width();
            shootBox(box, QStringLiteral("folder-name"));
            box->reject();
        });
        find<QPushButton>("btn4")->click();
        QTRY_VERIFY(!title.isEmpty());
        QCOMPARE(title, QStringLiteral("请输入要保存的文件夹名"));
        QCOMPARE(prompt, QStringLiteral("文件夹名"));
        QCOMPARE(offered, QStringLiteral("网站采集"));
        QVERIFY2(width >= titleRoom(m_window.get(), title), qPrintable(QString::number(width)));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
    }

    void askTextGivesTheAnswerOrTheDefault()
    {
        whenModalShows([](QWidget* modal) {
            qobject_cast<QInputDialog*>(modal)->setTextValue(QStringLiteral("夏装"));
            qobject_cast<QInputDialog*>(modal)->accept();
        });
        QCOMPARE(askText(m_window.get(), QStringLiteral("标题"), QStringLiteral("名"), QStringLiteral("默认")),
                 QStringLiteral("夏装"));
        whenModalShows([](QWidget* modal) { qobject_cast<QInputDialog*>(modal)->reject(); });
        QCOMPARE(askText(m_window.get(), QStringLiteral("标题"), QStringLiteral("名"), QStringLiteral("默认")),
                 QStringLiteral("默认"));
    }

    // A closing box's details name addresses and paths: each shows on one line, the area
    // as wide as they need up to the widest box the screen allows, then it scrolls.
    void detailsShowPathsWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("paths that fit")
            << "details" << "/home/seller/图片/网站采集/夏季新款连衣裙-雪纺-碎花/NO.12.jpg";
        QTest::newRow("a path wider than the screen allows")
            << "details-long" << "/home/seller/图片/" + QString(40, QLatin1Char('x')) + "/" + QString(120, QLatin1Char('y'))
                                     + ".jpg";
    }

    void detailsShowPathsWhole()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        const QString address = QStringLiteral("http://127.0.0.1:40081/shop/photos/2024/summer-dress-chiffon-0012.jpg");
        const QString details =
            address + QStringLiteral("\n    服务器回答 404（找不到文件）\n") + path + QStringLiteral("\n    磁盘已满\n");
        QStringList lines;
        int boxWidth = 0, areaWidth = 0, needed = 0, screenWidth = 0;
        bool settled = false;   // the area as wide as the box, the box on the screen
        QMargins margins;
        whenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                modal->close();
                return;
            }
            for (QPushButton* button : box->findChildren<QPushButton*>())   // "显示详细信息…"
                if (box->buttonRole(button) == QMessageBox::ActionRole) button->click();
            auto* area = box->findChild<QTextEdit*>();
            // The box grows, lays the area out and moves, one step after another: the
            // test waits for all three, and the box is answered whatever came of it.
            margins = box->layout()->contentsMargins();
            settled = QTest::qWaitFor([&] {
                return area->isVisible() && area->width() == box->width() - margins.left() - margins.right()
                       && box->screen()->availableGeometry().contains(box->frameGeometry());
            }, 5000);
            boxWidth = box->width();
            areaWidth = area->width();
            screenWidth = box->screen()->availableGeometry().width();
            for (const QString& line : details.split('\n'))
                needed = qMax(needed, area->fontMetrics().horizontalAdvance(line));
            needed += 2 * area->frameWidth() + 2 * int(area->document()->documentMargin());
            for (QTextBlock block = area->document()->begin(); block.isValid(); block = block.next()) {
                area->document()->documentLayout()->blockBoundingRect(block);   // lays the block out
                if (block.layout()->lineCount() > 1) lines << block.text();
            }
            shootBox(box, name);
            box->accept();
        });
        showMessageBox(m_window.get(), QMessageBox::Information, QStringLiteral("提示信息"),
                       QStringLiteral("批量采集完毕！\n其中 2 张图片下载失败"), QMessageBox::Ok, details);
        QVERIFY2(settled, qPrintable(QStringLiteral("details %1 wide in a box of %2").arg(areaWidth).arg(boxWidth)));
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join('\n')));   // no line is broken
        // A box never grows wider than the screen, nor wider than 1000 pixels on a wide one.
        const int widest = screenWidth <= 1024 ? screenWidth : qMin(screenWidth - 480, 1000);
        QVERIFY2(areaWidth >= needed || boxWidth == widest,
                 qPrintable(QStringLiteral("%1 of %2 in a box of %3").arg(areaWidth).arg(needed).arg(boxWidth)));
        QVERIFY(boxWidth <= widest);
    }

    // The picture beside the list shows a row's picture, and goes with that row: with the
    // list emptied, refilled, or the row deleted; another row's deletion leaves it.
    void pictureBesideTheListGoesWithItsRow_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("list emptied") << 0 << true;
        QTest::newRow("list filled anew") << 1 << true;
        QTest::newRow("its row deleted") << 2 << true;
        QTest::newRow("another row deleted") << 3 << false;
    }

    void pictureBesideTheListGoesWithItsRow()
    {
        QFETCH(int, change);
        QFETCH(bool, cleared);
        clickNode(QStringLiteral("动态页面"));
        addRows(3);
        clickRow(1);
        auto* wb3 = find<QWebEngineView>("wb3");
        QTRY_COMPARE(wb3->url(), QUrl::fromLocalFile(m_folder->filePath(QStringLiteral("Preview.html"))));

        auto* list = find<ImageList>("lv1");
        switch (change) {
        case 0: list->clear(); break;
        case 1: list->clear(); addRows(2); break;
        case 2: find<QAction>("N1")->trigger(); break;
        default: find<ImageList>("lv1")->setCurrentItem(find<ImageList>("lv1")->topLevelItem(0));
                 find<QAction>("N1")->trigger(); break;
        }
        QCOMPARE(wb3->url() == QUrl(QStringLiteral("about:blank")), cleared);
        QVERIFY(m_errors.isEmpty());
    }

    // Enter in an address box starts what the button beside it starts.
    void enterStartsTheAddressBoxsButton_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("①打开, Return") << "动态页面" << "edturl" << int(Qt::Key_Return) << "lbl7"
                                         << "当前采集页面：Seller shop";
        QTest::newRow("开始, keypad Enter") << "静态页面" << "edtweb" << int(Qt::Key_Enter) << "lblwebname"
                                              << "Seller shop";
    }

    void enterStartsTheAddressBoxsButton()
    {
        QFETCH(QString, node);
        QFETCH(QString, box);
        QFETCH(int, key);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        clickNode(node);
        QVERIFY(activate());
        auto* address = find<QLineEdit>(qPrintable(box));
        address->setFocus();
        address->setText(m_server.url(QStringLiteral("/shop.html")));
        QTest::keyClick(address, Qt::Key(key));
        QTRY_COMPARE(find<QLabel>(qPrintable(label))->text(), shown);
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
    }

    // Tab leaves a memo for the next control, its text untouched; Ctrl+Tab types a tab
    // and stays, on the same page.
    void tabLeavesTheMemos_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("lowerPage");
        QTest::addColumn<QString>("memo");
        for (const MarketRules& rules : allMarketRules()) {
            const MarketWindowPage w = marketWindowPage(rules.key);
            QTest::newRow(qPrintable(w.memo)) << w.node << "" << w.memo;
        }
        QTest::newRow("mmoweb") << "动态页面" << "tsjiucuo" << "mmoweb";
        QTest::newRow("mmo2") << "动态页面" << "tstuijian" << "mmo2";
        QTest::newRow("mmowenti") << "动态页面" << "tsmail" << "mmowenti";
    }

    void tabLeavesTheMemos()
    {
        QFETCH(QString, node);
        QFETCH(QString, lowerPage);
        QFETCH(QString, memo);
        clickNode(node);
        if (!lowerPage.isEmpty()) lower()->setCurrentWidget(find(qPrintable(lowerPage)));
        QVERIFY(activate());
        auto* box = find<QPlainTextEdit>(qPrintable(memo));
        const QString lines = QStringLiteral("http://127.0.0.1/a.html\nhttp://127.0.0.1/b.html");
        box->setPlainText(lines);
        QWidget* upperPage = find<QTabWidget>("pgcliebiao")->currentWidget();

        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        box->moveCursor(QTextCursor::End);
        QTest::keyClick(box, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(box->toPlainText(), lines + QLatin1Char('\t'));
        QVERIFY(box->hasFocus());
        QCOMPARE(find<QTabWidget>("pgcliebiao")->currentWidget(), upperPage);

        box->setPlainText(lines);
        QTest::keyClick(box, Qt::Key_Tab);
        QTRY_VERIFY(!box->hasFocus());
        QCOMPARE(box->toPlainText(), lines);
        QVERIFY(QApplication::focusWidget());
    }

    // Delete in the image list removes the selected row, as "删除该数据" does; elsewhere it
    // is the box's own Delete.
    void deleteKeyRemovesTheSelectedRow()
    {
        clickNode(QStringLiteral("动态页面"));
        QVERIFY(activate());
        addRows(3);
        clickRow(1);
        auto* list = find<ImageList>("lv1");
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(captions(), QStringList({"NO.1", "NO.3"}));
        list->clearSelection();
        QTest::keyClick(list, Qt::Key_Delete);   // nothing selected: nothing goes
        QCOMPARE(captions(), QStringList({"NO.1", "NO.3"}));

        auto* address = find<QLineEdit>("edturl");
        address->setFocus();
        QTRY_VERIFY(address->hasFocus());
        address->setText(QStringLiteral("xhttp://"));
        address->home(false);
        list->setCurrentItem(list->topLevelItem(0));
        QTest::keyClick(address, Qt::Key_Delete);
        QCOMPARE(address->text(), QStringLiteral("http://"));
        QCOMPARE(captions(), QStringList({"NO.1", "NO.3"}));
        QVERIFY(m_errors.isEmpty());
    }

    // 商品信息 shows a size with where the picture was found whole, the longest such tag
    // included.
    void infoColumnShowsItsTagsWhole()
    {
        clickNode(QStringLiteral("动态页面"));
        lower()->setCurrentWidget(find("ts3"));
        const QStringList infos = {"234K（背景图）", "1.50M（页面元数据）", "1023K（脚本加载）", "38K（原图不可用）", "50K"};
        for (int i = 0; i < infos.size(); ++i)
            m_window->addRow({QStringLiteral("NO.%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                              QStringLiteral("http://127.0.0.1:9/shop/photos/2024/%1.jpg").arg(i), infos.at(i),
                              QStringLiteral("图片")});
        auto* list = find<ImageList>("lv1");
        int infoColumn = -1;
        for (int i = 0; i < list->columnCount(); ++i)
            if (list->headerItem()->text(i) == QStringLiteral("商品信息")) infoColumn = i;
        QVERIFY(infoColumn >= 0);
        // The text's room in a cell: the cell less the style's margins, the padding and grid line.
        const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 3;
        for (int i = 0; i < infos.size(); ++i) {
            const QRect cell = list->visualRect(list->model()->index(i, infoColumn));
            const int needed = list->fontMetrics().horizontalAdvance(infos.at(i));
            QVERIFY2(cell.width() - margins >= needed,
                     qPrintable(QStringLiteral("%1: %2 of %3").arg(infos.at(i)).arg(cell.width() - margins).arg(needed)));
        }
        shootBox(list, QStringLiteral("image-list"));
    }

    // A page that did not open: the browser area says why in the user's words, in place of
    // the engine's own error page.
    void pageThatDidNotOpenShowsWhy()
    {
        clickNode(QStringLiteral("动态页面"));
        auto* wb1 = find<QWebEngineView>("wb1");
        find<QLineEdit>("edturl")->setText(QStringLiteral("http://127.0.0.1:%1/shop.html").arg(closedPort()));
        find<QPushButton>("btn1")->click();
        QVERIFY(waitIdle());
        QTRY_COMPARE_WITH_TIMEOUT(wb1->page()->title(), QStringLiteral("无法打开网页"), 10000);
        QTest::qWait(300);   // painted
        shootBox(wb1, QStringLiteral("not-opened"));
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
    }

    // 自动滚屏, 停止, ②解析 and ③保存 stand a few pixels apart.
    void parseButtonsStandApart()
    {
        QWidget* previous = nullptr;
        for (const char* name : {"btngunping", "btn7", "btn3", "btn4"}) {
            QWidget* button = find(name);
            if (previous) QVERIFY2(button->x() - previous->geometry().right() > 4, name);
            previous = button;
        }
    }
};

int main(int argc, char** argv) { return runOnOwnDisplay<TestWindowInHand>(argc, argv); }

#include "tst_window_in_hand.moc"
