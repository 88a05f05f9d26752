// Previews and saving: the window's side of PreviewActions.
#include "Unitzurn.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QUrl>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "CodePage.h"
#include "Errors.h"
#include "PreviewActions.h"
#include "WindowSurface.h"

namespace {

// The encoding name the browser knows for the ANSI code page: the preview pages
// declare no charset, so their Chinese captions rely on this default.
QString browserEncoding()
{
    switch (ansiCodePage()) {
    case 936: return QStringLiteral("GBK");
    case 950: return QStringLiteral("Big5");
    case 932: return QStringLiteral("Shift_JIS");
    case 949: return QStringLiteral("EUC-KR");
    case 65001: return QStringLiteral("UTF-8");
    default: return QStringLiteral("windows-%1").arg(ansiCodePage());
    }
}

void showLocalFile(QWebEngineView* view, const QString& path)
{
    view->settings()->setDefaultTextEncoding(browserEncoding());
    view->load(QUrl::fromLocalFile(path));
}

class WindowPreviewSurface : public PreviewSurface {
public:
    explicit WindowPreviewSurface(Tfrmzurn* w) : m_w(w) {}
    QString previewHeight() const override { return m_w->edt3->text(); }
    void showInPreviewBrowser(const QString& path) override { showLocalFile(m_w->wb2, path); }
    void showInPictureBrowser(const QString& path) override { showLocalFile(m_w->wb3, path); }
    void bringPreviewPageToFront() override { m_w->pgc2->setCurrentWidget(m_w->ts2); }
    QString askText(const QString& title, const QString& prompt, const QString& defaultText) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(m_w, title, prompt, QLineEdit::Normal, defaultText, &ok);
        return ok ? text : defaultText;
    }

private:
    Tfrmzurn* m_w;
};

template <typename Action>
void runPreviewHandler(Tfrmzurn* w, Action action)
{
    WindowPreviewSurface preview(w);
    try {
        action(w->surface(), preview);
    } catch (const KorvaneError& e) {
        QMessageBox::critical(w, QString(), e.text());
    }
}

} // namespace

void Tfrmzurn::btn10Click() { runPreviewHandler(this, gridPreview); }
void Tfrmzurn::btn12Click() { runPreviewHandler(this, naturalPreview); }
void Tfrmzurn::lv1Click() { runPreviewHandler(this, singlePicturePreview); }
void Tfrmzurn::btn4Click() { runPreviewHandler(this, saveImageList); }
