/*
 * Tests the save-location window Tfrmsave on its own, without the collector window: its starting
 * values, that hiding it by 确定 or by the close box keeps the typed folder, and how the 更改 label's
 * folder chooser both sets the save root and decides where it opens. Each test builds its own
 * window. answerFolderChooser polls for the modal chooser, so it is armed before the click that
 * opens it. Data rows write {dir} and {home}, which are replaced with the test's temporary folder
 * and the home path at run time.
 */
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

#include "WindowTestMain.h"
#include "settings/Unitsave.h"

class TestSaveLocationWindow : public QObject {
    Q_OBJECT

private slots:
    void startsFromTheDefaults()
    {
        Tfrmsave frmsave;
        QCOMPARE(frmsave.windowTitle(), QStringLiteral("保存位置"));
        QCOMPARE(frmsave.findChild<QLineEdit*>("edtdir")->text(),
                 QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + "/");
        QCOMPARE(frmsave.findChild<QLineEdit*>("edtdaxiao")->text(), QStringLiteral("50"));
        QVERIFY(!frmsave.isVisible());
        frmsave.show();
        // After show() the grp3 group stays hidden while edtdir is visible.
        QVERIFY(!frmsave.findChild<QGroupBox*>("grp3")->isVisible());
        QVERIFY(frmsave.findChild<QLineEdit*>("edtdir")->isVisible());
    }

    void keepsItsTextWhenHiddenAndShownAgain_data()
    {
        QTest::addColumn<bool>("byCloseBox");
        QTest::newRow("确定") << false;
        QTest::newRow("close box") << true;
    }

    void keepsItsTextWhenHiddenAndShownAgain()
    {
        QFETCH(bool, byCloseBox);
        Tfrmsave frmsave;
        frmsave.show();
        auto* edtdir = frmsave.findChild<QLineEdit*>("edtdir");
        // A backslash path on a Unix file system; the later compare shows the window keeps it
        // without converting separators.
        edtdir->setText(QStringLiteral("D:\\pics"));
        if (byCloseBox) frmsave.close();
        else QTest::mouseClick(frmsave.findChild<QPushButton*>("btn2"), Qt::LeftButton);
        QVERIFY(!frmsave.isVisible());
        frmsave.show();
        QCOMPARE(edtdir->text(), QStringLiteral("D:\\pics"));   // typed text kept as typed
    }

    void folderChoiceAppendsASlash_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder") << "{dir}/图片" << "{dir}/图片/";
        // Choosing "/" still gets a slash appended, so the expected text is "//".
        QTest::newRow("root keeps its own separator") << "/" << "//";
        // An empty choice makes answerFolderChooser close the chooser; the box keeps the "/kept/"
        // set before the click.
        QTest::newRow("cancel leaves the box") << "" << "/kept/";
    }

    void folderChoiceAppendsASlash()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("图片")));
        // The lambda takes its text by value, so replace() changes only its copy, and the data
        // rows stay reusable.
        const auto place = [&](QString text) { return text.replace(QStringLiteral("{dir}"), dir.path()); };
        Tfrmsave frmsave;
        frmsave.show();
        frmsave.setSaveRoot(QStringLiteral("/kept/"));
        int asked = 0;
        // The counter proves the click opened exactly one modal dialog, whatever its kind.
        answerFolderChooser(place(chosen), [&](const QString&) { ++asked; });
        QTest::mouseClick(frmsave.findChild<QLabel*>("lbl3"), Qt::LeftButton);   // "更改"
        QCOMPARE(asked, 1);
        QCOMPARE(frmsave.findChild<QLineEdit*>("edtdir")->text(), place(expected));
        QCOMPARE(frmsave.saveRoot(), place(expected));
    }

    // "更改" opens the chooser at the save root, or at the nearest folder above it that
    // exists; cancelled, it leaves the box as it was.
    void chooserOpensAtTheSaveRoot_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("opensAt");
        QTest::newRow("folder") << "{dir}/shop/" << "{dir}/shop";
        QTest::newRow("without a separator") << "{dir}/shop" << "{dir}/shop";
        // Neither "new" nor "deeper" exists, so the chooser falls back to "shop", the nearest
        // existing folder above the root.
        QTest::newRow("not made yet") << "{dir}/shop/new/deeper/" << "{dir}/shop";
        // With no save root at all, the chooser opens at the home folder.
        QTest::newRow("empty") << "" << "{home}";
    }

    void chooserOpensAtTheSaveRoot()
    {
        QFETCH(QString, root);
        QFETCH(QString, opensAt);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shop")));
        auto place = [&](QString text) {
            return text.replace(QStringLiteral("{dir}"), dir.path()).replace(QStringLiteral("{home}"), QDir::homePath());
        };
        Tfrmsave frmsave;
        frmsave.show();
        frmsave.setSaveRoot(place(root));
        QString shown;
        // An empty folder cancels the chooser. `shown` gets its directory's absolutePath(), which
        // carries no trailing separator, so the expected rows have none.
        answerFolderChooser(QString(), [&](const QString& at) { shown = at; });   // cancelled
        QTest::mouseClick(frmsave.findChild<QLabel*>("lbl3"), Qt::LeftButton);
        QCOMPARE(shown, place(opensAt));
        // A cancelled chooser leaves the root exactly as set, with or without its trailing
        // separator.
        QCOMPARE(frmsave.saveRoot(), place(root));
    }
};

KORVANE_WINDOW_TEST_MAIN(TestSaveLocationWindow)
#include "tst_frmsave.moc"
