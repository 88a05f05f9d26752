#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include "browser/WebEngineBrowser.h"
#include "shell/Unitzurn.h"
#include "shell/WindowSurface.h"
#include "text/TextRules.h"
#include "webpages/DynamicCollector.h"
#include "webpages/StaticCollector.h"

// The static tab and the address-correction tab over the window's controls.
class Tfrmzurn::StaticPageView : public StaticPageSurface {
public:
    explicit StaticPageView(Tfrmzurn* w) : m_w(w) {}
    QString webAddress() const override { return m_w->edtweb->text(); }
    void setWebName(const QString& title) override { m_w->lblwebname->setText(title); }
    QString formats() const override { return m_w->edtgeshi->text(); }
    void setFormats(const QString& text) override { m_w->edtgeshi->setText(text); }
    QString siteRoot() const override { return m_w->edtjiucuo->text(); }
    void setSiteRoot(const QString& root) override { m_w->edtjiucuo->setText(root); }
    QStringList memoLines() const override { return splitLines(m_w->mmoweb->toPlainText()); }
    void setMemoLines(const QStringList& lines) override { m_w->mmoweb->setPlainText(lines.join(QLatin1Char('\n'))); }
    bool originals() const override { return m_w->chkjtyuantu->isChecked(); }
    void showImageListTab() override { m_w->pgc2->setCurrentWidget(m_w->ts3); }

private:
    Tfrmzurn* m_w;
};

// The dynamic tab, its scroll timer and the two browsers' tabs.
class Tfrmzurn::DynamicPageView : public DynamicPageSurface {
public:
    explicit DynamicPageView(Tfrmzurn* w) : m_w(w) {}
    QString pageAddress() const override { return m_w->edturl->text(); }
    void setHint(const QString& text) override { m_w->lbl7->setText(text); }
    QString scrollDistance() const override { return m_w->edt5->text(); }
    QString scrollPeriod() const override { return m_w->cbb1->currentText(); }
    QString threshold() const override { return m_w->edtdaxiao->text(); }
    QString minWidth() const override { return m_w->edtkuan->text(); }
    QString minHeight() const override { return m_w->edtgao->text(); }
    QString previewHeight() const override { return m_w->edt3->text(); }
    bool originals() const override { return m_w->chkdtyuantu->isChecked(); }
    void setScrollTimerEnabled(bool on) override
    {
        if (!on) m_w->tmr1->stop();
        else if (!m_w->tmr1->isActive()) m_w->tmr1->start();
    }
    void setScrollTimerPeriod(int ms) override { m_w->tmr1->setInterval(ms); }
    void showPreviewFile(const QString& path) override { m_w->wb2->setUrl(QUrl::fromLocalFile(path)); }
    void showPreviewTab() override { m_w->pgc2->setCurrentWidget(m_w->ts2); }
    void showBrowserTab() override { m_w->pgc2->setCurrentWidget(m_w->ts4); }

private:
    Tfrmzurn* m_w;
};

void Tfrmzurn::btn1Click()
{
    DynamicPageView page(this);
    WebEngineBrowser browser(wb1->page());
    openPage(surface(), page, browser);
}

void Tfrmzurn::btngunpingClick()
{
    DynamicPageView page(this);
    WebEngineBrowser browser(wb1->page());
    scrollStep(page, browser);
}

void Tfrmzurn::btn7Click()
{
    DynamicPageView page(this);
    stopScrolling(surface(), page);
}

void Tfrmzurn::btn3Click()
{
    DynamicPageView page(this);
    WebEngineBrowser browser(wb1->page());
    withStopButton([&] { parsePictures(surface(), page, browser); });
}

void Tfrmzurn::btn8Click()
{
    StaticPageView page(this);
    collectStaticPage(surface(), page);
}

void Tfrmzurn::chk3Click()
{
    StaticPageView page(this);
    toggleFormat(page, QStringLiteral(".jpg,"), chk3->isChecked());
}

void Tfrmzurn::chk4Click()
{
    StaticPageView page(this);
    toggleFormat(page, QStringLiteral(".jpeg,"), chk4->isChecked());
}

void Tfrmzurn::chk5Click()
{
    StaticPageView page(this);
    toggleFormat(page, QStringLiteral(".gif,"), chk5->isChecked());
}

void Tfrmzurn::chk6Click()
{
    StaticPageView page(this);
    toggleFormat(page, QStringLiteral(".png,"), chk6->isChecked());
}

void Tfrmzurn::btn16Click()
{
    StaticPageView page(this);
    correctAddresses(surface(), page);
}
