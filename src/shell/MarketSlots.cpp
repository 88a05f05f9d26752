#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "marketplaces/MarketRules.h"
#include "marketplaces/ProductFlow.h"
#include "shell/Unitzurn.h"
#include "shell/WindowSurface.h"
#include "text/TextRules.h"

// A marketplace page of the collector window, as the product flow sees it.
class Tfrmzurn::CollectorPageView : public CollectorPage {
public:
    CollectorPageView(Surface& surface, const MarketPage& controls)
        : m_surface(surface), m_controls(controls) {}

    Surface& surface() override { return m_surface; }

    int memoLineCount() const override { return int(memoLines().size()); }
    QString memoLine(int index) const override { return memoLines().value(index); }
    bool mainChecked() const override { return m_controls.mainBox->isChecked(); }
    bool descChecked() const override { return m_controls.descBox->isChecked(); }

    // The label shows plain text: a page title is shown as written, never as markup.
    void setTitle(const QString& text) override { m_controls.label->setText(text); }
    QString title() const override { return m_controls.label->text(); }

private:
    // Read afresh at every call. The raw text keeps what was typed (toPlainText would turn
    // no-break spaces into blanks).
    QStringList memoLines() const
    {
        QString text = m_controls.memo->document()->toRawText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
        return splitLines(text);
    }

    Surface& m_surface;
    const MarketPage& m_controls;
};

void Tfrmzurn::marketClick(const MarketPage& market)
{
    CollectorPageView page(surface(), market);
    withStopButton([&] { collectProducts(*market.rules, page); });
}
