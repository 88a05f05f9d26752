// Each marketplace's rule set on its own fixture page: the tree it leaves under the
// save root, the description text file byte for byte, and the image list.
#include <QTemporaryDir>
#include <QtTest>

#include "BuildSettings.h"
#include "CodePage.h"
#include "MarketPages.h"
#include "ProductFlow.h"
#include "RecordingSurface.h"

class tst_markets : public QObject {
    Q_OBJECT

private:
    MarketServer m_server;

    QString fill(QString text) const { return text.replace(QLatin1String("{H}"), m_server.host()); }

    static void columns()
    {
        QTest::addColumn<bool>("main");
        QTest::addColumn<bool>("desc");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("files");   // below the product folder; folders end in "/"
        QTest::addColumn<QString>("txt");         // "[源描述].txt" as text with CR LF; null: not compared
    }

    void collect(const QString& market)
    {
        QFETCH(bool, main);
        QFETCH(bool, desc);
        QFETCH(QString, folder);
        QFETCH(QStringList, files);
        QFETCH(QString, txt);

        const QString address = serveProduct(m_server, fixtureProduct(market));
        QTemporaryDir dir;
        RecordingSurface surface;
        surface.root = dir.path() + QLatin1Char('/');
        surface.rows << ImageRow{"NO.1", "http://example.invalid/1.jpg", "", ""};
        PlainCollectorPage page(surface);
        page.lines = {address};
        page.main = main;
        page.desc = desc;

        collectProducts(*marketRules(market), page);

        QStringList expected = {folder + QLatin1Char('/')};
        for (const QString& file : files) expected << folder + QLatin1Char('/') + file;
        expected.sort();
        QCOMPARE(treeOf(dir.path()).join(" | "), expected.join(" | "));
        if (!txt.isNull()) {
            QFile file(surface.root + folder + QStringLiteral("/[源描述].txt"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), gbk(fill(txt)));
        }
        QCOMPARE(page.title(), folder);
        QCOMPARE(surface.messages, QStringList{closingMessage(fixtureProduct(market))});
        QCOMPARE(surface.openedFolders, QStringList{surface.root});
        const bool clears = QStringList{"tmall", "jd", "1688"}.contains(market);
        QCOMPARE(surface.rows.isEmpty(), clears);
    }

private slots:
    void initTestCase()
    {
        BuildSettings settings;
        settings.gomeDescHost = m_server.host();
        BuildSettings::setCurrent(settings);
    }

    void taobao_data()
    {
        columns();
        QTest::newRow("all boxes") << true << true << "春季 新款-连衣裙"
            << QStringList{"主图/", "主图/0.jpg=/size/52224/a.jpg", "主图/2.png=/size/60000/c.png",
                           "颜色图/", "颜色图/0.jpg=/p/c1.jpg", "颜色图/1.jpg=/p/c2.jpg",
                           "描述/", "描述/0.jpg=/p/d1.jpg", "描述/1.png=/p/d2.png", "[源描述].txt"}
            << "<p>细节 说明</p>\r\n<p><img src=\"http://{H}/p/d1.jpg\"/><img src=\"http://{H}/p/d2.png\"></p>\r\n";
        QTest::newRow("no boxes") << false << false << "春季 新款-连衣裙" << QStringList{} << QString();
    }
    void taobao() { collect("taobao"); }

    void tmall_data()
    {
        columns();
        QTest::newRow("main only") << true << false << "天猫 商品"
            << QStringList{"主图/", "主图/0.jpg=/p/m1.jpg", "主图/2.jpg=/p/m3.jpg", "颜色图/", "颜色图/0.jpg=/p/t1.jpg"}
            << QString();
        QTest::newRow("description only") << false << true << "天猫 商品"
            << QStringList{"描述/", "描述/0.gif=/p/td1.gif", "[源描述].txt"}
            << "<p>天猫描述</p><img src=\"http://{H}/p/td1.gif\">\r\n";
    }
    void tmall() { collect("tmall"); }

    void jd_data()
    {
        columns();
        QTest::newRow("all boxes") << true << true << "京东 手机"
            << QStringList{"主图/", "主图/0.jpg=/imgzone/jfs/a.jpg", "主图/1.png=/imgzone/jfs/b_imgzone.png",
                           "描述/", "描述/0.jpg=/p/j1.jpg", "描述/1.gif=/p/j2.gif", "描述/2.jpg=/p/j1.jpg",
                           "[源描述].txt"}
            << "<div><img src=\"https://{H}/p/j1.jpg\"><img data-lazyload=\"//{H}/p/j2.gif\">"
               "<img src=\"//{H}/p/j1.jpg\"></div>\r\n";
    }
    void jd() { collect("jd"); }

    void alibaba_data()
    {
        columns();
        QTest::newRow("all boxes") << true << true << "阿里 批发"
            << QStringList{"主图/", "主图/0.jpg=/p/z1.jpg", "主图/2.jpg=/p/z5.jpg",
                           "描述/", "描述/0.jpg=/p/e1.jpg", "描述/2.gif=/p/e3.gif", "[源描述].txt"}
            << "<p>面料说明</p><img src=\"http://{H}/p/e1.jpg\"><img src=\"//{H}/p/e2.jpeg\">"
               "<img src=\"//{H}/p/e3.gif\">\r\n";
    }
    void alibaba() { collect("1688"); }

    void suning_data()
    {
        columns();
        QTest::newRow("all boxes") << true << true << "苏宁 电视"
            << QStringList{"主图/", "主图/0.jpg=/p/s1_800x800.jpg", "主图/1.jpg=/p/s4_800x800.jpg", "描述/"}
            << QString();
    }
    void suning() { collect("suning"); }

    void yhd_data()
    {
        columns();
        QTest::newRow("all boxes") << true << true << "1号店 牛奶"
            << QStringList{"主图/", "主图/0.jpg=/p/y1.jpg", "主图/1.jpg=/p/y2.jpg", "主图/2.jpg=/p/y2.jpg",
                           "主图/4.jpg=/p/y4.jpg", "颜色图/", "描述/", "描述/0.jpg=/p/yd1.jpg",
                           "描述/2.png=/p/yd4.png"}
            << QString();
        QTest::newRow("main unchecked") << false << true << "1号店 牛奶"
            << QStringList{"描述/", "描述/0.jpg=/p/yd1.jpg", "描述/2.png=/p/yd4.png"} << QString();
    }
    void yhd() { collect("yhd"); }

    void dangdang_data()
    {
        columns();
        QTest::newRow("all boxes") << true << true << "当当 图书"
            << QStringList{"主图/", "主图/0.jpg=/p/d1_u_4.jpg", "主图/1.jpg=/p/d3_u_4.jpg",
                           "颜色图/", "颜色图/0.jpg=/p/k1_u_4.jpg",
                           "描述/", "描述/0.jpg=/p/x1_b.jpg", "描述/1.jpg=/p/x1_b.jpg"}
            << QString();
    }
    void dangdang() { collect("dangdang"); }

    void gome_data()
    {
        columns();
        QTest::newRow("all boxes") << true << true << "国美 冰箱"
            << QStringList{"主图/", "主图/0.jpg=/p/g1_800.jpg", "主图/1.jpg=/p/g2_800.jpg",
                           "颜色图/", "颜色图/0.jpg=/p/c1_800.jpg",
                           "描述/", "描述/0.jpg=/p/gd1.jpg", "描述/1.png=/p/gd2.png"}
            << QString();
    }
    void gome() { collect("gome"); }

    void zhe800_data()
    {
        columns();
        QTest::newRow("all boxes") << true << true << "折800 T恤"
            << QStringList{"主图/", "主图/0.jpg=/p/z1.jpg", "主图/1.jpg=/p/z2.jpg",
                           "颜色图/", "颜色图/0.jpg=/p/k1.jpg", "颜色图/1.jpg=/p/k2.jpg",
                           "描述/", "描述/0.jpg=/p/i1.jpg", "描述/1.png=/p/i2.png"}
            << QString();
    }
    void zhe800() { collect("zhe800"); }

    void vip_data()
    {
        columns();
        QTest::newRow("all boxes") << true << true << "唯品会 鞋"
            << QStringList{"主图/", "主图/0.jpg=/p/v1.jpg", "主图/1.gif=/p/v3.gif",
                           "描述/", "描述/0.jpg=/p/w1.jpg", "描述/1.jpg=/p/w1.jpg", "描述/2.png=/jpg/w2.png"}
            << QString();
    }
    void vip() { collect("vip"); }
};

QTEST_GUILESS_MAIN(tst_markets)
#include "tst_markets.moc"
