// Previews and saving: the window's side of PreviewActions. Errors are left to the
// handler wrapper the window runs every slot in.
#include "shell/Unitzurn.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QUrl>
#include <QWebEngineView>

#include "preview/PreviewActions.h"
#include "settings/Unitsave.h"
#include "shell/MessageBoxes.h"
#include "shell/WindowReports.h"

namespace {

// The preview browsers are made to show such pages (LowerPages.cpp).
void showLocalFile(QWebEngineView* view, const QString& path) { view->load(QUrl::fromLocalFile(path)); }

} // namespace

void Tfrmzurn::showGridPreview()
{
    // The gauge counts the tiles even when the height box then ends the handler.
    const QString page = gridPreview(rows(), edt3->text(), currentPath(), m_settings.system.codePage, g1->state());
    g1->refresh();
    showLocalFile(wb2, page);
    pgc2->setCurrentWidget(ts2);
}

void Tfrmzurn::showNaturalPreview()
{
    const QString page = naturalPreview(rows(), currentPath(), m_settings.system.codePage, g1->state());
    g1->refresh();
    showLocalFile(wb2, page);
    pgc2->setCurrentWidget(ts2);
}

void Tfrmzurn::showClickedPicture()
{
    const int selected = lv1->selectedRow();
    if (selected < 0) return;
    showLocalFile(wb3, singlePicturePreview(lv1->rowAt(selected).address, currentPath(), m_settings.system.codePage));
    lv1->setPictureRow(selected);
}

void Tfrmzurn::saveImageList()
{
    if (refuseWhileRunning()) return;
    // Nothing to save makes no folder and opens none.
    if (lv1->rowCount() == 0) {
        m_prompts->showMessage(QStringLiteral("图片列表是空的，没有要保存的图片。"));
        return;
    }
    // A cancelled box gives the offered name, and so does an empty one.
    const QString name = listFolderName(askText(this, QStringLiteral("请输入要保存的文件夹名"),
                                                QStringLiteral("文件夹名"), offeredListFolder()));
    if (refuseWhileRunning()) return;
    SaveListRequest request;
    request.rows = rows();
    request.folderName = name;
    request.saveRoot = saveRoot();
    request.pictureCacheFolder = pictureCacheFolder();
    auto reports = std::make_unique<Reports<RunObserver>>(this);
    auto run = std::make_unique<ImageListSave>(request, runStart(), reports.get());
    startRun(std::move(run), std::move(reports), StopButton::Shown, [this](const RunOutcome& outcome) {
        showClosing(outcome, [this, folder = outcome.folderToOpen] { m_prompts->openFolder(folder); });
    });
}
