// Each marketplace's rule set on its own fixture page: the tree it leaves under the
// save root, the description text file byte for byte, and the image list.
#include <QTemporaryDir>
#include <QtTest>

#include "MarketPages.h"
#include "marketplaces/MarketRules.h"

class tst_markets : public QObject {
    Q_OBJECT

private:
    MarketServer m_server;

    QString fill(QString text) const { return text.replace(QLatin1String("{H}"), m_server.host()); }

private slots:
    // A rule set without a fixture would go untested, a fixture without a rule set
    // tests nothing.
    void everyRuleSetHasItsFixture()
    {
        QStringList rules, fixtures;
        for (const MarketRules& r : allMarketRules()) rules << r.key;
        for (const FixtureProduct& p : fixtureProducts())
            if (!p.runs.isEmpty()) fixtures << p.market;
        rules.sort();
        fixtures.sort();
        QCOMPARE(fixtures, rules);
    }

    // A marketplace's own domain stands unless the settings write one; written blank, the
    // address tells it no more.
    void domains()
    {
        QTemporaryDir dir;
        QFile ini(dir.filePath("korvane.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[marketplaces]\ntmall_domain=tmall.test\njd_domain=\n");
        ini.close();
        SettingsFile file(ini.fileName());
        const MarketSettings settings = MarketSettings::table().read(file);
        const QList<std::pair<const char*, QString>> expected = {
            {"taobao", "taobao.com"}, {"tmall", "tmall.test"}, {"jd", ""}, {"1688", "1688.com"}, {"suning", ""}};
        for (const auto& [key, domain] : expected) QCOMPARE(marketDomain(*marketRules(key), settings), domain);
    }

    void collect_data()
    {
        QTest::addColumn<QString>("market");
        QTest::addColumn<bool>("main");
        QTest::addColumn<bool>("desc");
        QTest::addColumn<QStringList>("files");   // below the product folder; folders end in "/"
        QTest::addColumn<QString>("txt");         // "[源描述].txt" as text with CR LF; null: not compared
        for (const MarketRules& rules : allMarketRules())
            for (const FixtureRun& run : fixtureProduct(rules.key).runs)
                QTest::addRow("%s %s", qPrintable(rules.key), run.name)
                    << rules.key << run.main << run.desc << run.files << run.txt;
    }

    void collect()
    {
        QFETCH(QString, market);
        QFETCH(bool, main);
        QFETCH(bool, desc);
        QFETCH(QStringList, files);
        QFETCH(QString, txt);
        const FixtureProduct product = fixtureProduct(market);

        const QString address = serveProduct(m_server, product);
        QTemporaryDir dir;
        CollectionRequest request = collectionRequest(market, {address}, dir.path() + QLatin1Char('/'));
        request.marketplaces = marketSettings(m_server);
        request.mainBox = main;
        request.descBox = desc;
        CollectionRecording shown;
        shown.rows << ImageRow{"NO.1", "http://example.invalid/1.jpg", "", ""};
        collectRecorded(request, shown);

        const QString folder = product.folder;
        QStringList expected = {folder + QLatin1Char('/')};
        for (const QString& file : files) expected << folder + QLatin1Char('/') + file;
        expected.sort();
        QCOMPARE(treeOf(dir.path()).join(" | "), expected.join(" | "));
        if (!txt.isNull()) {
            QFile file(request.saveRoot + folder + QStringLiteral("/[源描述].txt"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), gbk(fill(txt)));
        }
        QCOMPARE(shown.title, folder);
        QCOMPARE(shown.messages, QStringList{closingMessage(product)});
        QCOMPARE(shown.openedFolders, QStringList{request.saveRoot});
        QCOMPARE(shown.rows.isEmpty(), product.clearsList);
    }

    // A blank memo line is no address: every rule set passes over it, counts it on its
    // own line and collects the lines after it; nothing is made for it.
    void blankLineBetweenTwoProducts_data()
    {
        QTest::addColumn<QString>("market");
        for (const MarketRules& rules : allMarketRules()) QTest::addRow("%s", qPrintable(rules.key)) << rules.key;
    }
    void blankLineBetweenTwoProducts()
    {
        QFETCH(QString, market);
        const FixtureProduct product = fixtureProduct(market);
        const QString address = serveProduct(m_server, product);
        QTemporaryDir dir;
        CollectionRequest request = collectionRequest(market, {address, "", address}, dir.path() + QLatin1Char('/'));
        request.marketplaces = marketSettings(m_server);
        request.descBox = true;
        CollectionRecording shown;
        const RunOutcome outcome = collectRecorded(request, shown);

        QVERIFY2(!outcome.error, qPrintable(outcome.error ? outcome.error->text : QString()));
        QCOMPARE(outcome.failures(FailureKind::BlankLine),
                 (QList<Failure>{{FailureKind::BlankLine, "", "第 2 行网址为空", "blank_address", 0}}));
        QCOMPARE(outcome.failures(FailureKind::ProductPage), QList<Failure>{});
        QCOMPARE(outcome.failures(FailureKind::Picture).size(), 2 * product.unfetchable);
        QString closing = closingMessage(product, 2) + "\n其中 1 行网址为空";
        QCOMPARE(shown.messages, QStringList{closing});
        QCOMPARE(shown.titles, (QStringList{product.folder, product.folder}));
        QStringList folders;
        for (const ProductOutcome& p : outcome.products()) folders << p.folder;
        const QString folder = request.saveRoot + product.folder;
        QCOMPARE(folders, (QStringList{folder, QString(), folder}));
        // Nothing in the save root itself: no text file, no manifest.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }
};

QTEST_GUILESS_MAIN(tst_markets)
#include "tst_markets.moc"
