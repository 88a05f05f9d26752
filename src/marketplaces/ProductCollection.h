#pragma once
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "marketplaces/MarketRules.h"
#include "net/OrderedTransfers.h"
#include "marketplaces/MarketSettings.h"
#include "marketplaces/PageRenderer.h"
#include "run/Job.h"
#include "run/Manifest.h"
#include "text/OriginalRules.h"

struct ProductPageData;

// What a marketplace run is asked to do, taken once when it starts.
struct CollectionRequest {
    const MarketRules* rules = nullptr;
    QStringList lines;                         // the address memo's lines, each used exactly as typed
    bool mainBox = true;                       // "主图": a new product folder gets the rule set's main folders
    bool descBox = false;                      // "描述": a new product folder gets "/描述"; "[源描述].txt" is written
    QString threshold = QStringLiteral("50");  // the size threshold as typed, whole kilobytes
    QString saveRoot;                          // product folders are made in it
    MarketSettings marketplaces;               // the domains and description servers in force
    // A product page that cannot be fetched by a rule set that fetches like a browser ends
    // the run (the window's way); otherwise it is that product's failure and the run goes on.
    bool pageFailureEndsRun = true;
    // A page on which the rules find no picture is collected from what it states for search
    // engines (ProductPageData.h). The renderer opens the pages that state it only once their
    // scripts ran, and those whose description pictures are asked for; none: such pages are
    // read as fetched. The pictures of a rendered page are kept above these pixel floors (the
    // dynamic page's boxes, as typed), and thumbnails become originals by these rules.
    PageRenderer* renderer = nullptr;
    QString minWidth = QStringLiteral("0");
    QString minHeight = QStringLiteral("0");
    const OriginalRules* originals = &OriginalRules::standard();
};

// What a marketplace run tells beside what every run does.
class CollectionObserver : public RunObserver {
public:
    // Product `index` (from 0) of `count` begins.
    virtual void productStarted(int index, int count) { Q_UNUSED(index); Q_UNUSED(count); }
    // The product's cleaned page title, for the page's title label.
    virtual void titleShown(const QString& title) { Q_UNUSED(title); }
};

// The product collection flow as one pipeline: for each memo line, fetch the product page,
// take its title as the product folder and create it, cut the picture lists out of the
// page and clean them, download the main and colour pictures, then the description's. A
// page whose markers find no picture is collected from what it states (rendered first
// where it needs its scripts); one that states no picture either is that address's
// failure, and nothing is made for it. The
// pages of the next products, their description pages and their pictures are fetched while
// the pictures before them are committed; every file, number, manifest, progress step and
// message is committed in the order of one product and one picture after another. At the
// end, the closing message and the save root to open. Errors that end the run end it at the
// point the one-after-another order meets them.
class ProductCollection : public Job {
    Q_OBJECT
public:
    ProductCollection(const CollectionRequest& request, const RunStart& start, CollectionObserver* observer,
                      QObject* parent = nullptr);
    ~ProductCollection() override;

protected:
    void begin() override;
    void advance() override;
    void wrapUp() override;

private:
    struct Product;
    struct Picture;

    // Ahead of the commit.
    void askForPages();
    void readPages();
    void readPage(Product& product);
    void readPageData(Product& product);
    bool namesPictures(const ProductPageData& data) const;
    bool wantsPageDescription() const;
    void planProducts();
    bool plan(Product& product);
    void planRuleStages(Product& product);
    void planPageDataStages(Product& product);
    void askForDescription(Product& product);
    void fillDescriptions();
    QList<OrderedTransfers::Step> stageSteps(Product& product, const PictureList& list, const QStringList& lines,
                                             bool shownBesides = false);
    std::optional<ManifestEntry> keptPicture(const Product& product, const QString& stage, int index,
                                             const QString& source, const QString& target) const;
    std::optional<ManifestEntry> declinedPicture(const Product& product, const QString& stage, int index,
                                                 const QString& source, const QDateTime& now) const;

    // The commit, in order.
    void beginProduct(Product& product);
    void endProduct(Product& product);
    void commitPicture(Product& product, const Picture& picture, TransferResult* result);
    QString leftOutOfDescription(const Product& product, const Picture& picture, const TransferResult* result) const;
    void writeManifest(Product& product);
    void cancelRenders();

    CollectionObserver& watcher();
    QStringList tickedSubfolders() const;

    CollectionRequest m_request;
    CollectionObserver* m_watcher;
    std::vector<Product> m_products;
    std::unique_ptr<OrderedTransfers> m_queue;
    int m_committing = 0;     // the first product whose commit has not ended
    int m_nextToPlan = 0;
    int m_pagesOnTheirWay = 0;
    bool m_planningHalted = false;   // a product's plan ends the run: nothing after it is planned
};
