// The ten marketplace start buttons run the product flow over their own page's
// controls: memo, boxes and title label, the save root of the save-location window,
// the closing box and the file manager through the window's surface.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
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
};

KORVANE_WINDOW_TEST_MAIN(TestMarketSlots)
#include "tst_market_slots.moc"
