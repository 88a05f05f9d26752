// The preview and save buttons of the collector window, clicked as the user clicks them.
// With KORVANE_PREVIEW_SHOT=FILE the grid preview is also grabbed into FILE (run under a
// real X server, e.g. xvfb-run with QT_QPA_PLATFORM=xcb).
#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QWebEngineView>

#include "UnwritableRoots.h"
#include "LoopbackServer.h"
#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "shell/WindowSettings.h"
#include "run/Manifest.h"
#include "shell/ImageList.h"
#include "shell/Theme.h"

namespace {

QByteArray picture(const QColor& color)
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QVariant evaluate(QWebEngineView* view, const QString& script)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& value) { result = value; done = true; });
    if (!QTest::qWaitFor([&] { return done; }, 10000)) return QStringLiteral("<no answer>");
    return result;
}

// Waits until the preview page has loaded and every picture on it has arrived.
bool waitForPictures(QWebEngineView* view)
{
    return QTest::qWaitFor([view] {
        return evaluate(view, QStringLiteral(
            "location.protocol == 'file:' && document.readyState == 'complete' && "
            "document.images.length > 0 && "
            "Array.from(document.images).every(i => i.complete && i.naturalWidth > 0)")).toBool();
    }, 20000);
}

} // namespace

class TestPreviewSlots : public QObject, WindowFixture {
    Q_OBJECT

    LoopbackServer m_server;

    QString previewFile() const { return m_folder->path() + QStringLiteral("/Preview.html"); }

    // Rows NO.1 … NO.<count>, each with a picture of its own colour; their bytes in order.
    QList<QByteArray> addPictures(int count)
    {
        const QColor colors[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow};
        QList<QByteArray> served;
        for (int i = 1; i <= count; ++i) {
            const QString path = QStringLiteral("/pic%1.png").arg(i);
            served << picture(colors[(i - 1) % 4]);
            m_server.serve(path, served.last(), "image/png");
            m_window->addRow({QStringLiteral("NO.%1").arg(i), m_server.url(path),
                              QStringLiteral("图片"), QStringLiteral("网站")});
        }
        return served;
    }

    // Answers the next input box: with `text`, or cancels it when `text` is null.
    void answerInputBox(const QString& text)
    {
        QTimer::singleShot(0, this, [text] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!box) return;
            if (text.isNull()) {
                box->reject();
            } else {
                box->setTextValue(text);
                box->accept();
            }
        });
    }

private slots:
    void init() { QVERIFY(showFreshWindow()); }

    void cleanup() { closeWindow(); }

    // Both "预览" buttons show the tiles in wb2, captions in Chinese brackets, on "图片预览".
    void gridPreview_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("btn10 on 图片预览") << "btn10";
        QTest::newRow("btn11 beside the image list") << "btn11";
    }
    void gridPreview()
    {
        QFETCH(QString, button);
        addPictures(4);
        find<QLineEdit>("edt3")->setText(QStringLiteral("120"));
        QTest::mouseClick(find<QPushButton>(qPrintable(button)), Qt::LeftButton);

        auto* wb2 = find<QWebEngineView>("wb2");
        QCOMPARE(m_errors, QStringList());
        QCOMPARE(find<QTabWidget>("pgc2")->currentWidget(), find("ts2"));
        QTRY_COMPARE_WITH_TIMEOUT(wb2->url(), QUrl::fromLocalFile(previewFile()), 10000);
        QVERIFY(waitForPictures(wb2));
        QCOMPARE(evaluate(wb2, "document.images.length").toInt(), 4);
        QCOMPARE(evaluate(wb2, "document.images[0].height").toInt(), 120);
        // The page declares no charset: the captions read right only in the code page.
        QCOMPARE(evaluate(wb2, "document.querySelector('div').innerText").toString().trimmed(),
                 QStringLiteral("『NO.1』"));

        const QString shot = qEnvironmentVariable("KORVANE_PREVIEW_SHOT");
        if (!shot.isEmpty() && button == QLatin1String("btn10")) {
            QTest::qWait(500);   // let the compositor paint the last frame
            const QRect frame = m_window->frameGeometry();
            QVERIFY(m_window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                        .save(shot, "PNG"));
        }
    }

    // The captions ask for "微软雅黑", which a Linux desktop rarely has: they fall back to
    // the window's Chinese sans-serif font, not the engine's serif default.
    void captionsFallBackToTheWindowsFont()
    {
        const QString family = chineseFamily();
        if (family.isEmpty()) QSKIP("no font with Chinese glyphs installed");
        if (QFontDatabase::families().contains(QStringLiteral("微软雅黑"))) QSKIP("微软雅黑 is installed");
        addPictures(1);
        QTest::mouseClick(find<QPushButton>("btn10"), Qt::LeftButton);
        auto* wb2 = find<QWebEngineView>("wb2");
        QVERIFY(waitForPictures(wb2));
        // The width of one caption text in the tile's own font, in the window's, and in serif.
        const QVariantList widths = evaluate(wb2, QStringLiteral(
            "(function(){var d=document.querySelector('div');"
            "function w(f){var s=document.createElement('span');s.textContent='NO.01 Korvane preview';"
            "if(f)s.style.fontFamily=f;d.appendChild(s);var r=s.getBoundingClientRect().width;s.remove();return r;}"
            "return [w(''), w('\"%1\"'), w('serif')];})()").arg(family)).toList();
        QCOMPARE(widths.size(), 3);
        QCOMPARE(widths.at(0).toDouble(), widths.at(1).toDouble());
        QVERIFY(widths.at(0).toDouble() != widths.at(2).toDouble());
    }

    // Written as &amp; in the page, asked for with the plain & by the browser.
    void queryStringReachesTheServer()
    {
        m_server.serve("/query.png", picture(Qt::black), "image/png");
        m_window->addRow({"NO.1", m_server.url("/query.png?a=1&b=2"), {}, {}});
        QTest::mouseClick(find<QPushButton>("btn10"), Qt::LeftButton);
        QVERIFY(waitForPictures(find<QWebEngineView>("wb2")));
        QCOMPARE(m_server.requests().last().path, QByteArray("/query.png"));
        QCOMPARE(m_server.requests().last().query, QByteArray("a=1&b=2"));
    }

    void badHeightShowsTheError()
    {
        addPictures(1);
        find<QLineEdit>("edt3")->setText(QStringLiteral("abc"));
        QTest::mouseClick(find<QPushButton>("btn10"), Qt::LeftButton);
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(!QFile::exists(previewFile()));
        QVERIFY(find<QWebEngineView>("wb2")->url().isEmpty());
    }

    void naturalSizePreview()
    {
        addPictures(2);
        QTest::mouseClick(find<QPushButton>("btn12"), Qt::LeftButton);
        auto* wb2 = find<QWebEngineView>("wb2");
        QCOMPARE(find<QTabWidget>("pgc2")->currentWidget(), find("ts2"));
        QTRY_COMPARE_WITH_TIMEOUT(wb2->url(), QUrl::fromLocalFile(previewFile()), 10000);
        QVERIFY(waitForPictures(wb2));
        QCOMPARE(evaluate(wb2, "document.images[1].naturalWidth").toInt(), 160);
    }

    void listClickShowsTheSelectedPicture()
    {
        addPictures(2);
        auto* list = find<ImageList>("lv1");
        auto* wb3 = find<QWebEngineView>("wb3");
        const QWidget* front = find<QTabWidget>("pgc2")->currentWidget();

        emit list->listClicked();   // nothing selected
        QVERIFY(!QFile::exists(previewFile()));
        QVERIFY(wb3->url().isEmpty());

        list->setCurrentItem(list->topLevelItem(1));
        emit list->listClicked();
        QTRY_COMPARE_WITH_TIMEOUT(wb3->url(), QUrl::fromLocalFile(previewFile()), 10000);
        QVERIFY(waitForPictures(wb3));
        QCOMPARE(evaluate(wb3, "document.images[0].width").toInt(), 350);
        QVERIFY(evaluate(wb3, "document.images[0].src").toString().endsWith("/pic2.png"));
        QCOMPARE(find<QTabWidget>("pgc2")->currentWidget(), front);
    }

    // Deleting the row whose picture wb3 shows empties wb3; deleting another keeps it.
    void deletingTheShownRowEmptiesThePicture_data()
    {
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("pictures");
        QTest::newRow("the shown row") << 1 << 0;
        QTest::newRow("a row before it") << 0 << 1;
    }
    void deletingTheShownRowEmptiesThePicture()
    {
        QFETCH(int, deleted);
        QFETCH(int, pictures);
        addPictures(3);
        auto* list = find<ImageList>("lv1");
        auto* wb3 = find<QWebEngineView>("wb3");
        list->setCurrentItem(list->topLevelItem(1));
        emit list->listClicked();
        QVERIFY(waitForPictures(wb3));

        list->setCurrentItem(list->topLevelItem(deleted));
        m_window->findChild<QAction*>("N1")->trigger();
        QCOMPARE(m_errors, QStringList());
        QVERIFY(QTest::qWaitFor([&] {
            return evaluate(wb3, "document.readyState == 'complete' && document.images.length").toInt() == pictures;
        }, 10000));
        // What wb3 still shows goes with its row, wherever it has moved.
        list->setCurrentItem(list->topLevelItem(0));
        m_window->findChild<QAction*>("N1")->trigger();
        QVERIFY(QTest::qWaitFor([&] { return evaluate(wb3, "document.images.length").toInt() == 0; }, 10000));
    }

    void saveButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("answer");   // null: the box is cancelled
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("separator");   // behind the save root
        QTest::newRow("③保存, typed name") << "btn4" << "店铺图" << "店铺图" << "";
        QTest::newRow("保存, cancelled") << "btn9" << QString() << "网站采集" << "";
        // A name the file manager would show as nothing takes the offered one too.
        QTest::newRow("empty name") << "btn4" << "" << "网站采集" << "";
        QTest::newRow("a name of spaces") << "btn4" << "   " << "网站采集" << "";
        QTest::newRow("a name with spaces around it") << "btn4" << " 夏装 " << "夏装" << "";
        // The root typed with its separator: the folder opens without a doubled one.
        QTest::newRow("save root ending in /") << "btn4" << "店铺图" << "店铺图" << "/";
    }
    void saveButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, answer);
        QFETCH(QString, folder);
        QFETCH(QString, separator);
        QTemporaryDir root;
        m_frmsave->setSaveRoot(root.path() + separator);
        const QList<QByteArray> served = addPictures(2);

        answerInputBox(answer);
        QTest::mouseClick(find<QPushButton>(qPrintable(button)), Qt::LeftButton);
        QVERIFY(waitIdle());
        const QString target = root.path() + "/" + folder;
        QCOMPARE(m_errors, QStringList());
        QCOMPARE(QDir(target).entryList(QDir::Files, QDir::Name), (QStringList{"NO.1.png", "NO.2.png"}));
        for (int i = 0; i < served.size(); ++i) {
            QFile saved(target + QStringLiteral("/NO.%1.png").arg(i + 1));
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), served.at(i));
        }
        QCOMPARE(m_boxes, QStringList{QStringLiteral("批量采集完毕！")});
        QCOMPARE(m_desktop->folders, QStringList{target});
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{folder});
    }

    // An empty list has nothing to save: the box says so, no name is asked for and no
    // folder is made or opened.
    void saveAnEmptyList()
    {
        QTemporaryDir root;
        m_frmsave->setSaveRoot(root.path());
        bool asked = false;
        QTimer::singleShot(0, this, [&asked] {
            if (auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                asked = true;
                box->accept();
            }
        });
        QTest::mouseClick(find<QPushButton>("btn4"), Qt::LeftButton);
        QVERIFY(waitIdle());
        QVERIFY(!asked);
        QCOMPARE(m_errors, QStringList());
        QCOMPARE(m_boxes, QStringList{QStringLiteral("图片列表是空的，没有要保存的图片。")});
        QVERIFY(QDir(root.path()).isEmpty());
        QCOMPARE(m_desktop->folders, QStringList());
    }

    // A save root that cannot be written is told in one box before any picture is asked
    // for; no folder is opened.
    void saveIntoARootThatCannotBeWritten_data() { addUnwritableRootRows(); }
    void saveIntoARootThatCannotBeWritten()
    {
        QFETCH(QString, root);
        QTemporaryDir dir;
        root = unwritableRootIn(dir, root);
        m_frmsave->setSaveRoot(root);
        addPictures(2);
        m_server.clearRequests();
        answerInputBox(QStringLiteral("店铺图"));
        QTest::mouseClick(find<QPushButton>("btn4"), Qt::LeftButton);
        QVERIFY(waitIdle());
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors.first().startsWith(QStringLiteral("无法保存到")), qPrintable(m_errors.first()));
        // The system's reason in the user's words: no English phrase behind the path.
        const QString why = m_errors.first().section(QStringLiteral("”："), 1);
        QVERIFY2(!why.isEmpty() && !why.contains(QRegularExpression("[A-Za-z]")), qPrintable(m_errors.first()));
        QCOMPARE(m_boxes, QStringList());
        QCOMPARE(m_desktop->folders, QStringList());
        QCOMPARE(m_server.requests().size(), 0);
    }

    // ③保存 cut short by 停止采集 or by closing the window keeps what it saved, and its
    // folder's record says what that is, as a stopped marketplace run's does.
    void stoppedSaveKeepsItsRecord_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::newRow("停止采集") << false;
        QTest::newRow("closing the window") << true;
    }
    void stoppedSaveKeepsItsRecord()
    {
        QFETCH(bool, closing);
        QTemporaryDir root;
        m_frmsave->setSaveRoot(root.path());
        addPictures(12);
        m_server.setLatency(100);
        const QString target = root.path() + "/停";
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, m_window.get(), [&] {
            if (!QFile::exists(target + "/NO.2.png")) return;
            watch.stop();
            if (closing) m_window->close();
            else find<QPushButton>("btnStop")->click();
        });
        watch.start();
        answerInputBox(QStringLiteral("停"));
        QTest::mouseClick(find<QPushButton>("btn4"), Qt::LeftButton);
        QVERIFY(waitIdle());
        m_server.setLatency(0);

        QCOMPARE(m_errors, QStringList());
        QCOMPARE(m_desktop->folders, QStringList());
        const QStringList files = QDir(target).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QVERIFY2(files.contains(".korvane.json"), qPrintable(files.join(" | ")));
        QVERIFY2(files.size() < 13, qPrintable(files.join(" | ")));
        QStringList described{".korvane.json"};
        for (const ManifestEntry& entry : Manifest::read(target).entries)
            if (!entry.file.isEmpty()) described << entry.file;
        described.sort();
        QCOMPARE(files, described);
    }

    // ③保存 takes the list at the click: rows deleted while it works are saved all the same.
    void saveTakesTheListAtTheClick()
    {
        QTemporaryDir root;
        m_frmsave->setSaveRoot(root.path());
        addPictures(4);
        m_server.setLatency(100);
        answerInputBox(QStringLiteral("全部"));
        QTest::mouseClick(find<QPushButton>("btn4"), Qt::LeftButton);
        auto* list = find<ImageList>("lv1");
        list->setCurrentItem(list->topLevelItem(3));
        find<QAction>("N1")->trigger();   // deleted while the pictures are on their way
        QVERIFY(waitIdle());
        m_server.setLatency(0);
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(QDir(root.path() + "/全部").entryList(QDir::Files, QDir::Name),
                 (QStringList{"NO.1.png", "NO.2.png", "NO.3.png", "NO.4.png"}));
    }
};

KORVANE_WINDOW_TEST_MAIN(TestPreviewSlots)
#include "tst_previewslots.moc"
