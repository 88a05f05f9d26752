#include "browser/WebEngineRenderer.h"

#include <QObject>
#include <QSet>
#include <QTimer>
#include <QWebEngineView>

#include <optional>

#include "browser/SilentPage.h"
#include "browser/WebEngineBrowser.h"
#include "webpages/PageImages.h"

namespace {

constexpr int kLoadWaitMs = 30000;   // a page still loading then is read as it stands
constexpr int kMaxScrollSteps = 100;
constexpr int kSteadySteps = 3;      // steps at the end without change before it is read
const QSize kViewSize(1280, 900);

// Where the view stands and what the document holds: [view bottom, document height,
// pictures, elements]. A script that fetches and builds changes the last ones.
const QString kStateScript = QStringLiteral(
    "(function(){var e=document.scrollingElement||document.documentElement;if(!e)return [-1,-1,0,0];"
    "return [Math.ceil(window.scrollY+window.innerHeight),e.scrollHeight,document.images.length,"
    "document.getElementsByTagName('*').length];})()");

const QString kDocumentScript =
    QStringLiteral("[location.href, document.documentElement ? document.documentElement.outerHTML : '']");

} // namespace

// One page on its way through the browser: opened, scrolled to its end, read.
class WebEngineRenderer::Showing {
public:
    Showing(WebEngineRenderer& owner, Waiting job) : m_owner(owner), m_job(std::move(job))
    {
        m_view = std::make_unique<QWebEngineView>();
        m_view->setAttribute(Qt::WA_DontShowOnScreen);
        auto* page = new SilentPage(owner.m_caFile, m_view.get());
        page->setSilent(true);
        m_view->setPage(page);
        m_view->resize(kViewSize);
        m_view->show();
        m_browser = std::make_unique<WebEngineBrowser>(page);
        m_timer.setInterval(std::max(1, owner.m_pace.periodMs));
        QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] { step(); });
        m_browser->navigate(m_job.address);
        m_browser->whenLoaded(kLoadWaitMs, [this](bool inTime) {
            if (inTime && !m_browser->lastLoadOk()) {
                finish(RenderedPage{{}, {}, {}, QStringLiteral("浏览器无法打开网页 %1").arg(m_job.address)});
                return;
            }
            m_timer.start();
        });
    }

    int ticket() const { return m_job.ticket; }
    std::function<void(const RenderedPage&)> takeShown() { return std::exchange(m_job.shown, nullptr); }

private:
    // One scroll step, then whether the page stands still at its end.
    void step()
    {
        m_browser->scrollBy(0, m_owner.m_pace.distance);
        m_timer.stop();
        m_browser->evaluate(kStateScript, [this](const QVariant& value) {
            const QVariantList state = value.toList();
            const bool atEnd = state.size() == 4 && state.at(0).toInt() >= state.at(1).toInt();
            m_steady = atEnd && state == m_lastState ? m_steady + 1 : 0;
            m_lastState = state;
            if (m_steady >= kSteadySteps || ++m_steps >= kMaxScrollSteps) read();
            else m_timer.start();
        });
    }

    void read()
    {
        m_browser->evaluate(kDocumentScript, [this](const QVariant& value) {
            const QVariantList document = value.toList();
            m_page.address = document.value(0).toString();
            m_page.html = document.value(1).toString();
            m_browser->images(false, [this](const QList<PageImage>& images) {
                QSet<QString> seen;
                for (const PageImage& image : images) {
                    const QString address = image.source == PictureSource::Element ? pictureAddressOf(image) : QString();
                    if (!address.isEmpty() && !seen.contains(address)) {
                        seen.insert(address);
                        m_page.pictures << address;
                    }
                }
                finish(m_page);
            });
        });
    }

    // Handed on from the event loop: the view is not destroyed inside its own callback.
    void finish(const RenderedPage& page)
    {
        m_timer.stop();
        QTimer::singleShot(0, &m_context, [this, page] { m_owner.ended(this, page); });
    }

    WebEngineRenderer& m_owner;
    Waiting m_job;
    std::unique_ptr<QWebEngineView> m_view;
    std::unique_ptr<WebEngineBrowser> m_browser;   // over the view's page: goes first
    QTimer m_timer;
    QVariantList m_lastState;
    int m_steps = 0;
    int m_steady = 0;
    RenderedPage m_page;
    QObject m_context;   // ends the callbacks with this object
};

WebEngineRenderer::WebEngineRenderer(const QString& caFile, int pagesAtOnce)
    : m_caFile(caFile), m_pagesAtOnce(std::max(1, pagesAtOnce))
{
}

WebEngineRenderer::~WebEngineRenderer() = default;

int WebEngineRenderer::render(const QString& address, std::function<void(const RenderedPage&)> shown)
{
    const int ticket = ++m_lastTicket;
    m_waiting.push_back(Waiting{ticket, address, std::move(shown)});
    // Started from the event loop, so an answer never comes from inside this call.
    QTimer::singleShot(0, &m_context, [this] { startWaiting(); });
    return ticket;
}

void WebEngineRenderer::cancel(int ticket)
{
    m_waiting.remove_if([ticket](const Waiting& w) { return w.ticket == ticket; });
    m_showing.remove_if([ticket](const std::unique_ptr<Showing>& s) { return s->ticket() == ticket; });
    QTimer::singleShot(0, &m_context, [this] { startWaiting(); });
}

void WebEngineRenderer::startWaiting()
{
    while (int(m_showing.size()) < m_pagesAtOnce && !m_waiting.empty()) {
        m_showing.push_back(std::make_unique<Showing>(*this, std::move(m_waiting.front())));
        m_waiting.pop_front();
    }
}

void WebEngineRenderer::ended(Showing* showing, const RenderedPage& page)
{
    std::function<void(const RenderedPage&)> shown = showing->takeShown();
    m_showing.remove_if([showing](const std::unique_ptr<Showing>& s) { return s.get() == showing; });
    startWaiting();
    if (shown) shown(page);
}
