#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "browser/WebEngineRenderer.h"
#include "marketplaces/MarketRules.h"
#include "marketplaces/ProductCollection.h"
#include "settings/Unitsave.h"
#include "shell/WindowReports.h"

// A marketplace page's title label shows each product's title as the run reaches it.
class Tfrmzurn::MarketReports : public Tfrmzurn::Reports<CollectionObserver> {
public:
    MarketReports(Tfrmzurn* window, QLabel* label) : Reports(window), m_label(label) {}
    // The label shows plain text: a page title is shown as written, never as markup.
    void titleShown(const QString& title) override { m_label->setText(title); }

private:
    QLabel* m_label;
};

void Tfrmzurn::collectFromMarketplace(const MarketPage& market)
{
    if (refuseWhileRunning()) return;
    CollectionRequest request;
    request.rules = market.rules;
    request.lines = memoLines(market.memo);
    request.mainBox = market.mainBox->isChecked();
    request.descBox = market.descBox->isChecked();
    request.threshold = sizeThreshold();
    request.saveRoot = saveRoot();
    request.marketplaces = m_settings.marketplaces;
    // A page the rules no longer know is read from what it states, shown by the dynamic
    // page's browser where it needs its scripts; its pictures kept above that page's floors.
    request.renderer = productPageRenderer();
    request.minWidth = edtkuan->text();
    request.minHeight = edtgao->text();
    auto reports = std::make_unique<MarketReports>(this, market.label);
    auto run = std::make_unique<ProductCollection>(request, runStart(), reports.get());
    startRun(std::move(run), std::move(reports), StopButton::Shown, [this](const RunOutcome& outcome) {
        // Once the user has closed the box, the save root opens in the file manager.
        showClosing(outcome, [this, folder = outcome.folderToOpen] { m_prompts->openFolder(folder); });
    });
}

PageRenderer* Tfrmzurn::productPageRenderer()
{
    if (!m_renderer) m_renderer = std::make_unique<WebEngineRenderer>(m_settings.network.caFile);
    // Scrolled as 自动滚屏 scrolls now; a box that holds no step keeps the default one.
    WebEngineRenderer::Pace pace;
    bool ok = false;
    if (const int distance = edt5->text().trimmed().toInt(&ok); ok && distance > 0) pace.distance = distance;
    if (const int period = cbb1->currentText().trimmed().toInt(&ok); ok && period > 0) pace.periodMs = period;
    m_renderer->setPace(pace);
    return m_renderer.get();
}
