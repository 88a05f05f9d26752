// Previews and saving: the window's side of PreviewActions. Errors are left to the
// handler wrapper the window runs every slot in.
#include "shell/Unitzurn.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QUrl>
#include <QWebEngineView>

#include "preview/PreviewActions.h"
#include "shell/ImageList.h"
#include "shell/MessageBoxes.h"
#include "shell/WindowSurface.h"

namespace {

// The preview browsers are made to show such pages (LowerPages.cpp).
void showLocalFile(QWebEngineView* view, const QString& path) { view->load(QUrl::fromLocalFile(path)); }

} // namespace

class Tfrmzurn::PreviewView : public PreviewSurface {
public:
    explicit PreviewView(Tfrmzurn* w) : m_w(w) {}
    QString previewHeight() const override { return m_w->edt3->text(); }
    void showInPreviewBrowser(const QString& path) override { showLocalFile(m_w->wb2, path); }
    void showInPictureBrowser(const QString& path) override
    {
        showLocalFile(m_w->wb3, path);
        m_w->lv1->setPictureRow(m_w->lv1->selectedRow());
    }
    void bringPreviewPageToFront() override { m_w->pgc2->setCurrentWidget(m_w->ts2); }
    QString askText(const QString& title, const QString& prompt, const QString& defaultText) override
    {
        return ::askText(m_w, title, prompt, defaultText);
    }

private:
    Tfrmzurn* m_w;
};

void Tfrmzurn::btn10Click()
{
    PreviewView preview(this);
    gridPreview(surface(), preview);
}

void Tfrmzurn::btn12Click()
{
    PreviewView preview(this);
    naturalPreview(surface(), preview);
}

void Tfrmzurn::lv1Click()
{
    PreviewView preview(this);
    singlePicturePreview(surface(), preview);
}

void Tfrmzurn::btn4Click()
{
    PreviewView preview(this);
    withStopButton([&] { saveImageList(surface(), preview); });
}
