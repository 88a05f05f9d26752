#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "ProductFlow.h"
#include "TextRules.h"
#include "Unitzurn.h"
#include "WindowSurface.h"

namespace {

// A marketplace page of the collector window, as the product flow sees it.
class WindowCollectorPage : public CollectorPage {
public:
    WindowCollectorPage(Surface& surface, QPlainTextEdit* memo, QCheckBox* main, QCheckBox* desc, QLabel* title)
        : m_surface(surface), m_memo(memo), m_main(main), m_desc(desc), m_title(title) {}

    Surface& surface() override { return m_surface; }

    int memoLineCount() const override { return int(memoLines().size()); }
    QString memoLine(int index) const override { return memoLines().value(index); }
    bool mainChecked() const override { return m_main->isChecked(); }
    bool descChecked() const override { return m_desc->isChecked(); }

    // The label shows plain text: a page title is shown as written, never as markup.
    void setTitle(const QString& text) override { m_title->setText(text); }
    QString title() const override { return m_title->text(); }

private:
    // Read afresh at every call. The raw text keeps what was typed (toPlainText would turn
    // no-break spaces into blanks).
    QStringList memoLines() const
    {
        QString text = m_memo->document()->toRawText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
        return splitLines(text);
    }

    Surface& m_surface;
    QPlainTextEdit* m_memo;
    QCheckBox* m_main;
    QCheckBox* m_desc;
    QLabel* m_title;
};

void collect(Tfrmzurn* window, const char* market, QPlainTextEdit* memo, QCheckBox* main, QCheckBox* desc,
             QLabel* title)
{
    WindowCollectorPage page(window->surface(), memo, main, desc, title);
    window->withStopButton([&] { collectProducts(*marketRules(QLatin1String(market)), page); });
}

} // namespace

void Tfrmzurn::btn2Click() { collect(this, "taobao", mmotaobao, chktbzt, chktbms, lbltaobao); }
void Tfrmzurn::btn13Click() { collect(this, "tmall", mmotianmao, chktmzt, chktmms, lbltianmao); }
void Tfrmzurn::btn17Click() { collect(this, "jd", mmojingdong, chkjdzt, chkjdms, lbljd); }
void Tfrmzurn::btn18Click() { collect(this, "1688", mmo1688, chk1688zt, chk1688ms, lbl1688); }
void Tfrmzurn::btn5Click() { collect(this, "suning", mmosuning, chksnzt, chksnms, lblsuning); }
void Tfrmzurn::btn14Click() { collect(this, "yhd", mmoyihaodian, chkyhdzt, chkyhdms, lblyihaodian); }
void Tfrmzurn::btn15Click() { collect(this, "dangdang", mmodangdang, chkddzt, chkddms, lbldangdang); }
void Tfrmzurn::btn19Click() { collect(this, "gome", mmoguomei, chkgmzt, chkgmms, lblguomei); }
void Tfrmzurn::btn20Click() { collect(this, "zhe800", mmozhe800, chkz800zt, chkz800ms, lblzhe800); }
void Tfrmzurn::btn21Click() { collect(this, "vip", mmovip, chkvipzt, chkvipms, lblvip); }
