// The marketplace start buttons run the product flow over their own page's
// controls: memo, boxes and title label, the save root of the save-location window,
// the closing box and the file manager through the window's surface.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

#include "CurrentProducts.h"
#include "FileContents.h"
#include "MarketPages.h"
#include "UnwritableRoots.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "marketplaces/MarketRules.h"
#include "shell/MarketLooks.h"
#include "shell/WindowSettings.h"
#include "run/Manifest.h"
#include "shell/Gauge.h"

class TestMarketSlots : public QObject, WindowFixture {
    Q_OBJECT

    MarketServer m_server;

private slots:
    void init()
    {
        createWindow(windowSettingsWith(marketSettings(m_server)));
    }

    void cleanup()
    {
        closeWindow();
        m_server.setLatency(0);
    }

    // A Suning page of `count` pictures, the one under /404/ missing; its address.
    QString suningPage(const QString& name, int count, int missing = -1)
    {
        QString html = "<html><head><meta charset=\"utf-8\"><title>" + name + "</title></head><body>"
                       "<div class=\"imgzoom-thumb-main\"><ul>";
        for (int i = 0; i < count; ++i)
            html += QString("<li><img src2=\"http://%1/%2/%3%4_800x800.jpg\"></li>")
                        .arg(m_server.host(), i == missing ? "404" : "p", name).arg(i);
        m_server.setUtf8Page("/item/" + name + ".html", html + "</ul></div></body></html>");
        return "http://" + m_server.host() + "/item/" + name + ".html";
    }

    // Calls `act` once, at the first event the window handles after `path` appeared: the
    // first event after the picture's commit. `watch` stops then.
    void actOnceSaved(QTimer& watch, const QString& path, const std::function<void()>& act)
    {
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, m_window.get(), [&watch, path, act] {
            if (!QFile::exists(path)) return;
            watch.stop();
            act();
        });
        watch.start();
    }

    // "停止采集" shows while pictures are fetched; clicked, the run ends at its next wait:
    // one message, no temporary file, every picture saved so far whole.
    void stopButtonEndsTheRun()
    {
        const QString address = suningPage("stop", 40);
        m_server.setLatency(100);
        QTemporaryDir dir;
        m_frmsave->setSaveRoot(dir.path() + "/");
        find<QPlainTextEdit>("mmosuning")->setPlainText(address);
        auto* stop = find<QPushButton>("btnStop");
        QVERIFY(stop->isHidden());
        bool shownDuringRun = false;
        int gaugeAtStop = 0;
        QTimer watch;
        actOnceSaved(watch, dir.filePath("stop/主图/1.jpg"), [&] {
            shownDuringRun = !stop->isHidden();
            gaugeAtStop = find<Gauge>("g1")->value();
            stop->click();
        });
        // After a stop, the box finds the gauge and the counter as at the start.
        QStringList progressAtBox;
        m_window->prompts().answerBox = [&](const QString& text, bool) {
            m_boxes << text;
            progressAtBox << QString::number(find<Gauge>("g1")->value()) << find<QLabel>("lblzhang")->text();
            return true;
        };
        QElapsedTimer clock;
        clock.start();
        clickAndWait(find<QToolButton>("btn5"));
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(shownDuringRun);
        QVERIFY(stop->isHidden());
        QCOMPARE(m_errors, QStringList{});
        QVERIFY(gaugeAtStop > 0);
        QCOMPARE(progressAtBox, (QStringList{"0", "0"}));
        QCOMPARE(m_desktop->folders, QStringList{});
        const QStringList tree = treeOf(dir.path());
        QVERIFY2(tree.filter(".korvane-partial").isEmpty() && tree.filter("damaged").isEmpty(), qPrintable(tree.join(" | ")));
        QVERIFY(tree.size() < 40);
        // The manifest describes what was saved before the stop.
        QStringList described;
        for (const ManifestEntry& entry : Manifest::read(dir.filePath("stop")).entries)
            if (!entry.file.isEmpty()) described << "stop/" + entry.stage + "/" + entry.file + "=/p/stop" + QString::number(entry.index) + "_800x800.jpg";
        described.sort();
        QCOMPARE(described, tree.filter(".jpg="));
        // The box says how many pictures the stopped run kept.
        QCOMPARE(m_boxes, QStringList{QString("已停止采集，已保存的 %1 张图片都保留着。").arg(described.size())});
    }

    // A stop that comes once every picture is in (here at the first event after the last one)
    // stops nothing: the run's closing message stands alone.
    void lateStopLeavesTheClosingMessageAlone()
    {
        const QString address = suningPage("late", 2);
        QTemporaryDir dir;
        m_frmsave->setSaveRoot(dir.path() + "/");
        find<QPlainTextEdit>("mmosuning")->setPlainText(address);
        QTimer watch;
        actOnceSaved(watch, dir.filePath("late/主图/1.jpg"), [&] { find<QPushButton>("btnStop")->click(); });
        clickAndWait(find<QToolButton>("btn5"));
        QVERIFY(!watch.isActive());   // the stop was asked for during the run
        QCOMPARE(m_errors, QStringList{});
        QCOMPARE(m_boxes, QStringList{"采集完毕！"});
        QCOMPARE(m_desktop->folders, QStringList{dir.path()});
    }

    // A blank memo line is reported on a line of its own, and leaves no manifest in the
    // save root: only product folders get one.
    void blankLineLeavesNoManifestInTheSaveRoot()
    {
        const QString address = serveProduct(m_server, fixtureProduct("taobao"));
        QTemporaryDir dir;
        m_frmsave->setSaveRoot(dir.path() + "/");
        find<QPlainTextEdit>("mmotaobao")->setPlainText("\n" + address);
        QString details;
        m_window->prompts().boxDetails = [&](const QString& text) { details += text; };
        clickAndWait(find<QToolButton>("btn2"));
        QCOMPARE(m_errors, QStringList{});
        QCOMPARE(m_boxes, QStringList{closingMessage(fixtureProduct("taobao")) + "\n其中 1 行网址为空"});
        QVERIFY2(details.contains("第 1 行网址为空\n"), qPrintable(details));
        QVERIFY(!QFile::exists(dir.filePath(".korvane.json")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
    }

    // A click that would start a run while one runs never nests it: the user hears that
    // it must wait, the run under way goes on to its end with its stop button, and one
    // closing box follows.
    void clickDuringARunNeverNests()
    {
        const QString outer = suningPage("outer", 30);
        const QString inner = suningPage("inner", 2);
        m_server.setLatency(50);
        QTemporaryDir dir;
        m_frmsave->setSaveRoot(dir.path() + "/");
        find<QPlainTextEdit>("mmosuning")->setPlainText(outer);
        QList<bool> stopShownAtBox;
        m_window->prompts().answerBox = [&](const QString& text, bool) {
            m_boxes << text;
            stopShownAtBox << !find<QPushButton>("btnStop")->isHidden();
            return true;
        };
        QTimer watch;
        actOnceSaved(watch, dir.filePath("outer/主图/0.jpg"), [&] {
            find<QPlainTextEdit>("mmosuning")->setPlainText(inner);
            find<QToolButton>("btn5")->click();   // refused: the first run goes on
            find<QToolButton>("btn2")->click();   // another marketplace's button too
        });
        clickAndWait(find<QToolButton>("btn5"));
        QVERIFY(!watch.isActive());
        QCOMPARE(m_errors, QStringList{});
        const QString refused = QStringLiteral("上一项采集还没有结束，请等它完成（或点击“停止采集”）后再开始新的采集。");
        QCOMPARE(m_boxes, (QStringList{refused, refused, "采集完毕！"}));
        QCOMPARE(stopShownAtBox, (QList<bool>{true, true, false}));
        QVERIFY(find<QPushButton>("btnStop")->isHidden());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"outer"});
        QCOMPARE(QDir(dir.filePath("outer/主图")).entryList(QDir::Files).size(), 30);
    }

    // Closing the window during a run stops it and ends the program at once; no closing
    // box pops up from a hidden window.
    void closingDuringARunEndsTheProgram()
    {
        const QString address = suningPage("close", 40);
        m_server.setLatency(100);
        QTemporaryDir dir;
        m_frmsave->setSaveRoot(dir.path() + "/");
        find<QPlainTextEdit>("mmosuning")->setPlainText(address);
        QTimer::singleShot(500, m_window.get(), [&] { m_window->close(); });
        QElapsedTimer clock;
        clock.start();
        clickAndWait(find<QToolButton>("btn5"));
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m_ended, 1);
        const QStringList tree = treeOf(dir.path());
        QVERIFY2(tree.filter(".korvane-partial").isEmpty(), qPrintable(tree.join(" | ")));
        QCOMPARE(m_boxes, QStringList{});
        QCOMPARE(m_errors, QStringList{});
    }

    // Pictures that failed add a line to the closing box and are listed in its details.
    void failedPicturesInTheClosingBox()
    {
        const QString address = suningPage("fail", 3, 1);
        QTemporaryDir dir;
        m_frmsave->setSaveRoot(dir.path() + "/");
        find<QPlainTextEdit>("mmosuning")->setPlainText(address);
        QString details;
        m_window->prompts().boxDetails = [&](const QString& text) { details += text; };
        clickAndWait(find<QToolButton>("btn5"));
        QCOMPARE(m_boxes, QStringList{"采集完毕！\n其中 1 张图片下载失败"});
        QVERIFY2(details.contains("http://" + m_server.host() + "/404/fail1_800x800.jpg\n    服务器回答 404（找不到文件）"),
                 qPrintable(details));
    }

    // A page of today's markup is collected from what it states, shown first in the
    // dynamic page's browser where it needs its scripts or its description pictures.
    void currentPagesThroughTheWindow_data() { buttonRunsItsMarketplace_data(); }
    void currentPagesThroughTheWindow()
    {
        QFETCH(QString, market);
        const MarketWindowPage names = marketWindowPage(market);
        const CurrentProduct product = currentProduct(market);
        const QString address = serveCurrentProduct(m_server, product);
        QTemporaryDir dir;
        m_frmsave->setSaveRoot(dir.path() + "/");
        find<QPlainTextEdit>(names.memo)->setPlainText(address);
        auto* descBox = find<QCheckBox>(names.descBox);
        descBox->setChecked(descBox->isEnabled());
        clickAndWait(find<QToolButton>(names.button));

        QCOMPARE(m_errors, QStringList{});
        QCOMPARE(m_boxes, QStringList{"采集完毕！"});
        QStringList expected{product.folder + "/"};
        for (const QString& file : product.files)
            if (descBox->isChecked() || !file.startsWith("描述/")) expected << product.folder + "/" + file;
        expected.sort();
        QCOMPARE(treeOf(dir.path()), expected);
        QCOMPARE(find<QLabel>(names.label)->text(), product.folder);
    }

    // A page that names no picture is counted on a line of its own, named with its reason
    // in the details, and nothing is made for it; the products after it are collected.
    void pageWithoutPicturesInTheClosingBox()
    {
        const QString gone = serveProductWithoutPictures(m_server);
        const QString address = suningPage("after", 1);
        QTemporaryDir dir;
        m_frmsave->setSaveRoot(dir.path() + "/");
        find<QPlainTextEdit>("mmosuning")->setPlainText(gone + "\n" + address);
        QString details;
        m_window->prompts().boxDetails = [&](const QString& text) { details += text; };
        clickAndWait(find<QToolButton>("btn5"));

        QCOMPARE(m_errors, QStringList{});
        QCOMPARE(m_boxes, QStringList{"采集完毕！\n其中 1 个网页上没有找到商品图片"});
        QVERIFY2(details.contains(gone + "\n    网页上没有找到商品图片（网页格式可能已改变，可用网页动态采集）\n"), qPrintable(details));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"after"});
    }

    // Every rule set's start button runs its flow over its own page's controls.
    void buttonRunsItsMarketplace_data()
    {
        QTest::addColumn<QString>("market");
        for (const MarketRules& rules : allMarketRules()) QTest::newRow(qPrintable(rules.key)) << rules.key;
    }

    void buttonRunsItsMarketplace()
    {
        QFETCH(QString, market);
        const MarketWindowPage names = marketWindowPage(market);
        const QString address = serveProduct(m_server, fixtureProduct(market));

        QTemporaryDir flowDir;
        const QString title = collectForReference(market, marketSettings(m_server), {address}, false, true, flowDir.path() + "/");

        QTemporaryDir windowDir;
        m_frmsave->setSaveRoot(windowDir.path() + "/");
        find<QPlainTextEdit>(names.memo)->setPlainText(address + "\n");
        find<QCheckBox>(names.mainBox)->setChecked(false);
        find<QCheckBox>(names.descBox)->setChecked(true);
        clickAndWait(find<QToolButton>(names.button));

        QCOMPARE(m_errors, QStringList{});
        QCOMPARE(treeOf(windowDir.path()).join(" | "), treeOf(flowDir.path()).join(" | "));
        QCOMPARE(find<QLabel>(names.label)->text(), title);
        QCOMPARE(m_boxes, QStringList{closingMessage(fixtureProduct(market))});
        QCOMPARE(m_desktop->folders, QStringList{windowDir.path()});
    }

    // A blank memo line is no address: every marketplace collects the lines after it and
    // counts it in the closing box, where a page that cannot be opened would end the run.
    void blankMemoLineIsCounted_data() { buttonRunsItsMarketplace_data(); }
    void blankMemoLineIsCounted()
    {
        QFETCH(QString, market);
        const MarketWindowPage names = marketWindowPage(market);
        const FixtureProduct product = fixtureProduct(market);
        const QString address = serveProduct(m_server, product);
        QTemporaryDir dir;
        m_frmsave->setSaveRoot(dir.path() + "/");
        find<QPlainTextEdit>(names.memo)->setPlainText(address + "\n\n" + address + "\n");
        find<QCheckBox>(names.mainBox)->setChecked(true);
        find<QCheckBox>(names.descBox)->setChecked(true);
        clickAndWait(find<QToolButton>(names.button));

        QCOMPARE(m_errors, QStringList{});
        QCOMPARE(m_boxes, QStringList{closingMessage(product, 2) + "\n其中 1 行网址为空"});
        QCOMPARE(m_desktop->folders, QStringList{dir.path()});
    }

    // A save root nothing can be saved in: one box before any page is asked for, and no
    // folder opened.
    void unwritableSaveRoot_data() { addUnwritableRootRows(); }
    void unwritableSaveRoot()
    {
        QFETCH(QString, root);
        QTemporaryDir dir;
        m_frmsave->setSaveRoot(unwritableRootIn(dir, root) + "/");
        find<QPlainTextEdit>("mmosuning")->setPlainText(suningPage("root", 2));
        m_server.clearRequests();
        clickAndWait(find<QToolButton>("btn5"));
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().startsWith(QStringLiteral("无法保存到“")), qPrintable(m_errors.first()));
        QCOMPARE(m_boxes, QStringList{});
        QCOMPARE(m_desktop->folders, QStringList{});
        QCOMPARE(m_server.requests(), QStringList{});
    }

    // A product collected again with 描述 ticked, its folder there without "/描述": the box
    // counts the description pictures that could not be saved on a line of their own and
    // names them in its details; no "/描述" is made.
    void tickedBoxOnARerun()
    {
        const QString address = serveProduct(m_server, fixtureProduct("taobao"));
        QTemporaryDir dir;
        m_frmsave->setSaveRoot(dir.path() + "/");
        const MarketWindowPage names = marketWindowPage("taobao");
        find<QPlainTextEdit>(names.memo)->setPlainText(address);
        find<QCheckBox>(names.descBox)->setChecked(false);
        clickAndWait(find<QToolButton>(names.button));
        QCOMPARE(m_boxes, QStringList{closingMessage(fixtureProduct("taobao"))});
        const QStringList before = treeOf(dir.path());

        m_boxes.clear();
        QString details;
        m_window->prompts().boxDetails = [&](const QString& text) { details += text; };
        find<QCheckBox>(names.descBox)->setChecked(true);
        clickAndWait(find<QToolButton>(names.button));
        QCOMPARE(m_errors, QStringList{});
        QCOMPARE(m_boxes.size(), 1);
        const QStringList lines = m_boxes.first().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(QRegularExpression("^其中 [1-9]\\d* 张图片没有保存：").match(lines.at(1)).hasMatch(), qPrintable(lines.at(1)));
        QVERIFY2(details.contains("不存在（商品文件夹早已存在，不再新建子文件夹）"), qPrintable(details));
        QVERIFY2(details.contains(QDir::toNativeSeparators(dir.path()) + "/"), qPrintable(details));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
        const QString product = QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).first();
        QVERIFY(!QFileInfo::exists(dir.filePath(product + "/描述")));
        QCOMPARE(treeOf(dir.path()).filter("/描述/"), QStringList{});
        QCOMPARE(before.filter(QRegularExpression("\\.jpg=")), treeOf(dir.path()).filter(QRegularExpression("\\.jpg=")));
    }

    void errorEndsTheClickInTheErrorBox()
    {
        const QString address = serveProduct(m_server, fixtureProduct("vip"));
        QTemporaryDir dir;
        m_frmsave->setSaveRoot(dir.path() + "/");
        find<QPlainTextEdit>("mmovip")->setPlainText(address + "\nhttp://" + m_server.host() + "/404/gone.html\n"
                                                     + address);
        clickAndWait(find<QToolButton>("btn21"));

        QCOMPARE(m_errors.size(), 1);
        QCOMPARE(m_boxes, QStringList{});
        QCOMPARE(m_desktop->folders, QStringList{});
        QVERIFY(QFile::exists(dir.filePath("唯品会 鞋/主图/0.jpg")));
    }

    // The memo is taken at the click: lines edited, deleted or added while the run works
    // change nothing of it.
    void memoTakenAtTheClick_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("during");
        QTest::addColumn<QStringList>("products");
        const QString a = QStringLiteral("A"), gone = QStringLiteral("GONE"), b = QStringLiteral("B");
        QTest::newRow("second line edited") << QStringList{a, b} << QStringList{a, gone}
                                            << QStringList{"唯品会 靴", "唯品会 鞋"};
        QTest::newRow("second line deleted") << QStringList{a, b} << QStringList{a}
                                             << QStringList{"唯品会 靴", "唯品会 鞋"};
        QTest::newRow("line added") << QStringList{a} << QStringList{a, gone} << QStringList{"唯品会 鞋"};
    }
    void memoTakenAtTheClick()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, during);
        QFETCH(QStringList, products);
        // A: a product page; B: another one; GONE: a page whose fetch would end the run.
        QString b = fixtureProduct("vip").page;
        m_server.setUtf8Page("/item/vip-b.html", b.replace("唯品会 鞋", "唯品会 靴").replace("{H}", m_server.host()));
        const QMap<QString, QString> addresses{{"A", serveProduct(m_server, fixtureProduct("vip"))},
                                               {"B", "http://" + m_server.host() + "/item/vip-b.html"},
                                               {"GONE", "http://" + m_server.host() + "/404/gone.html"}};
        auto memoText = [&](const QStringList& lines) {
            QStringList text;
            for (const QString& line : lines) text << addresses.value(line);
            return text.join('\n');
        };
        QTemporaryDir dir;
        m_frmsave->setSaveRoot(dir.path() + "/");
        auto* memo = find<QPlainTextEdit>("mmovip");
        memo->setPlainText(memoText(before));
        QTimer::singleShot(0, memo, [&] { memo->setPlainText(memoText(during)); });
        clickAndWait(find<QToolButton>("btn21"));

        QCOMPARE(m_errors, QStringList{});
        QCOMPARE(m_boxes, QStringList{"采集完毕！"});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), products);
    }
};

KORVANE_WINDOW_TEST_MAIN(TestMarketSlots)
#include "tst_market_slots.moc"
