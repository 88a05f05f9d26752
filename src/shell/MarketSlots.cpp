#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>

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
    auto reports = std::make_unique<MarketReports>(this, market.label);
    auto run = std::make_unique<ProductCollection>(request, runStart(), reports.get());
    startRun(std::move(run), std::move(reports), StopButton::Shown, [this](const RunOutcome& outcome) {
        // Once the user has closed the box, the save root opens in the file manager.
        showClosing(outcome, [this, folder = outcome.folderToOpen] { m_prompts->openFolder(folder); });
    });
}
