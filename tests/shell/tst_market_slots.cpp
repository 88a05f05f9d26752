// The ten marketplace start buttons run the product flow over their own page's
// controls: memo, boxes and title label, the save root of the save-location window,
// the closing box and the file manager through the window's surface.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include "BuildSettings.h"
#include "CodePage.h"
#include "MarketPages.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"

class TestMarketSlots : public QObject, WindowFixture {
    Q_OBJECT

    MarketServer m_server;

private slots:
    void init()
    {
        BuildSettings settings;
        settings.gomeDescHost = m_server.host();
        BuildSettings::setCurrent(settings);
        setAnsiCodePage(936);
        createWindow();
    }

    void cleanup() { closeWindow(); }

    void buttonRunsItsMarketplace_data()
    {
        QTest::addColumn<QString>("market");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("mainBox");
        QTest::addColumn<QString>("descBox");
        QTest::addColumn<QString>("label");
        QTest::newRow("taobao") << "taobao" << "btn2" << "mmotaobao" << "chktbzt" << "chktbms" << "lbltaobao";
        QTest::newRow("tmall") << "tmall" << "btn13" << "mmotianmao" << "chktmzt" << "chktmms" << "lbltianmao";
        QTest::newRow("jd") << "jd" << "btn17" << "mmojingdong" << "chkjdzt" << "chkjdms" << "lbljd";
        QTest::newRow("1688") << "1688" << "btn18" << "mmo1688" << "chk1688zt" << "chk1688ms" << "lbl1688";
        QTest::newRow("suning") << "suning" << "btn5" << "mmosuning" << "chksnzt" << "chksnms" << "lblsuning";
        QTest::newRow("yhd") << "yhd" << "btn14" << "mmoyihaodian" << "chkyhdzt" << "chkyhdms" << "lblyihaodian";
        QTest::newRow("dangdang") << "dangdang" << "btn15" << "mmodangdang" << "chkddzt" << "chkddms" << "lbldangdang";
        QTest::newRow("gome") << "gome" << "btn19" << "mmoguomei" << "chkgmzt" << "chkgmms" << "lblguomei";
        QTest::newRow("zhe800") << "zhe800" << "btn20" << "mmozhe800" << "chkz800zt" << "chkz800ms" << "lblzhe800";
        QTest::newRow("vip") << "vip" << "btn21" << "mmovip" << "chkvipzt" << "chkvipms" << "lblvip";
    }

    void buttonRunsItsMarketplace()
    {
        QFETCH(QString, market);
        QFETCH(QString, button);
        QFETCH(QString, memo);
        QFETCH(QString, mainBox);
        QFETCH(QString, descBox);
        QFETCH(QString, label);
        const QString address = serveProduct(m_server, fixtureProduct(market));

        QTemporaryDir flowDir;
        const QString title = collectForReference(market, {address}, false, true, flowDir.path() + "/");

        QTemporaryDir windowDir;
        m_frmsave->edtdir->setText(windowDir.path() + "/");
        find<QPlainTextEdit>(memo)->setPlainText(address + "\n");
        find<QCheckBox>(mainBox)->setChecked(false);
        find<QCheckBox>(descBox)->setChecked(true);
        find<QToolButton>(button)->click();

        QCOMPARE(m_errors, QStringList{});
        QCOMPARE(treeOf(windowDir.path()).join(" | "), treeOf(flowDir.path()).join(" | "));
        QCOMPARE(find<QLabel>(label)->text(), title);
        QCOMPARE(m_boxes, QStringList{closingMessage(fixtureProduct(market))});
        QCOMPARE(m_opened, QStringList{windowDir.path() + "/"});
    }

    void errorEndsTheClickInTheErrorBox()
    {
        const QString address = serveProduct(m_server, fixtureProduct("vip"));
        QTemporaryDir dir;
        m_frmsave->edtdir->setText(dir.path() + "/");
        find<QPlainTextEdit>("mmovip")->setPlainText(address + "\nhttp://" + m_server.host() + "/404/gone.html\n"
                                                     + address);
        find<QToolButton>("btn21")->click();

        QCOMPARE(m_errors.size(), 1);
        QCOMPARE(m_boxes, QStringList{});
        QCOMPARE(m_opened, QStringList{});
        QVERIFY(QFile::exists(dir.filePath("唯品会 鞋/主图/0.jpg")));
    }

    // The number of lines is taken at the click; each line is read when its turn comes.
    // The memo is changed at the first pump of the run, after the first page's fetch.
    void memoLinesAreReadAtTheirTurn_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("during");
        QTest::addColumn<QStringList>("products");
        const QString a = QStringLiteral("A"), gone = QStringLiteral("GONE"), b = QStringLiteral("B");
        QTest::newRow("second line edited") << QStringList{a, gone} << QStringList{a, b}
                                            << QStringList{"唯品会 靴", "唯品会 鞋"};
        QTest::newRow("second line deleted") << QStringList{a, gone} << QStringList{a} << QStringList{"唯品会 鞋"};
        QTest::newRow("line added after the count") << QStringList{a} << QStringList{a, gone}
                                                    << QStringList{"唯品会 鞋"};
    }
    void memoLinesAreReadAtTheirTurn()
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
        m_frmsave->edtdir->setText(dir.path() + "/");
        auto* memo = find<QPlainTextEdit>("mmovip");
        memo->setPlainText(memoText(before));
        QTimer::singleShot(0, memo, [&] { memo->setPlainText(memoText(during)); });
        find<QToolButton>("btn21")->click();

        QCOMPARE(m_errors, QStringList{});
        QCOMPARE(m_boxes, QStringList{"采集完毕！"});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), products);
    }
};

KORVANE_WINDOW_TEST_MAIN(TestMarketSlots)
#include "tst_market_slots.moc"
