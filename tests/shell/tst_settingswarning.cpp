// A settings file that could not be used is named once in the window's status bar.
#include <QLabel>

#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "shell/WindowSettings.h"

// Each row builds a window from a WindowSettings whose warnings list is preset, then inspects the
// status-bar label. WindowFixture supplies createWindow, closeWindow, find and m_window.
class TestSettingsWarning : public QObject, WindowFixture {
    Q_OBJECT

private slots:
    // Closing after every row keeps one row's window from carrying over into the next.
    void cleanup() { closeWindow(); }

    void warningsShowInTheStatusBar_data()
    {
        using Problem = SettingsWarning::Problem;
        QTest::addColumn<QList<SettingsWarning>>("causes");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("none") << QList<SettingsWarning>{} << QStringList{};
        QTest::newRow("two") << QList<SettingsWarning>{{Problem::NotWholeNumber, "/x/korvane.ini", "mail", "port", "abc", "25"},
                                                       {Problem::NotWholeNumber, "/x/korvane.ini", "update", "port", "y", "2016"}}
                             << QStringList{QString::fromUtf8("设置 [mail] port 的值“abc”不是整数，已使用默认值 25（设置文件“/x/korvane.ini”）。"),
                                            QString::fromUtf8("设置 [update] port 的值“y”不是整数，已使用默认值 2016（设置文件“/x/korvane.ini”）。")};
    }
    void warningsShowInTheStatusBar()
    {
        QFETCH(QList<SettingsWarning>, causes);
        QFETCH(QStringList, warnings);
        WindowSettings settings;
        settings.warnings = causes;
        createWindow(settings);

        auto* label = m_window->findChild<QLabel*>("lblwarning");
        // lblwarning exists only when there is at least one warning, so the "none" row expects no
        // such child and returns early.
        QCOMPARE(label != nullptr, !warnings.isEmpty());
        if (!label) return;
        QCOMPARE(label->parentWidget(), find("pnljindutiao"));
        // Without its last character, the label's text must be a prefix of the first warning, so
        // the label may shorten that warning and end in one character of its own. The tooltip
        // carries every warning, one per line.
        QVERIFY2(warnings.first().startsWith(label->text().chopped(1)), qPrintable(label->text()));
        QCOMPARE(label->toolTip(), warnings.join('\n'));
        // lbldir still shows the working directory, with native separators, beside the warning.
        QCOMPARE(find<QLabel>("lbldir")->text(), QDir::toNativeSeparators(QDir::currentPath()));
    }
};

KORVANE_WINDOW_TEST_MAIN(TestSettingsWarning)
#include "tst_settingswarning.moc"
