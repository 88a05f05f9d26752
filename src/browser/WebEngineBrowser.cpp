#include "WebEngineBrowser.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <functional>
#include <memory>

#include "SilentPage.h"

static_assert(WebEngineBrowser::kOwnWorld == QWebEngineScript::ApplicationWorld);

namespace {

// Shared with the script's callback, which may arrive after the wait gave up.
struct Answer {
    bool done = false;
    QVariant value;
    QEventLoop* loop = nullptr;
};

// Waits in a local loop until `done()` or `ms` have passed.
bool waitFor(const std::function<bool()>& done, QEventLoop& loop, int ms)
{
    if (done()) return true;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(ms);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done();
}

} // namespace

WebEngineBrowser::WebEngineBrowser(QWebEnginePage* page, int waitMs) : m_page(page), m_waitMs(waitMs)
{
    if (!m_page) return;
    QObject::connect(m_page, &QWebEnginePage::loadStarted, &m_context, [this] { m_loading = true; });
    QObject::connect(m_page, &QWebEnginePage::loadFinished, &m_context, [this](bool ok) {
        m_loading = false;
        m_loadOk = ok;
    });
}

void WebEngineBrowser::navigate(const QString& url)
{
    if (!m_page) return;
    m_loading = true;
    m_page->setUrl(QUrl::fromUserInput(url));
}

void WebEngineBrowser::setSilent(bool on)
{
    if (auto* silent = qobject_cast<SilentPage*>(m_page)) silent->setSilent(on);
}

QVariant WebEngineBrowser::evaluate(const QString& script, quint32 worldId)
{
    if (!m_page) return {};
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    answer->loop = &loop;
    m_page->runJavaScript(script, worldId, [answer](const QVariant& value) {
        answer->value = value;
        answer->done = true;
        if (answer->loop) answer->loop->quit();
    });
    waitFor([&answer] { return answer->done; }, loop, m_waitMs);
    answer->loop = nullptr;
    return answer->done ? answer->value : QVariant();
}

int WebEngineBrowser::rootTextLength()
{
    const QVariant v = evaluate(QStringLiteral(
        "(function(){var r=document.documentElement;"
        "return r ? (r.innerText || r.textContent || '').length : -1;})()"));
    return v.isValid() ? v.toInt() : -1;
}

QList<PageImage> WebEngineBrowser::images()
{
    const QVariant v = evaluate(QStringLiteral(
        "Array.from(document.images).map(function(i){return [i.getAttribute('name')||'', i.src||''];})"));
    QList<PageImage> result;
    for (const QVariant& item : v.toList()) {
        const QVariantList pair = item.toList();
        if (pair.size() == 2) result.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    return result;
}

int WebEngineBrowser::imageCount()
{
    const QVariant v = evaluate(QStringLiteral("document.images.length"));
    return v.isValid() ? v.toInt() : 0;
}

void WebEngineBrowser::scrollBy(int dx, int dy)
{
    evaluate(QStringLiteral("window.scrollBy(%1, %2); true").arg(dx).arg(dy));
}

bool WebEngineBrowser::waitForLoad(int ms)
{
    if (!m_page) return false;
    QEventLoop loop;
    const QMetaObject::Connection c =
        QObject::connect(m_page, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    const bool done = waitFor([this] { return !m_loading; }, loop, ms);
    QObject::disconnect(c);
    return done;
}

std::pair<int, int> WebEngineBrowser::scrollExtent()
{
    const QVariantList v = evaluate(QStringLiteral(
        "(function(){var e=document.scrollingElement||document.documentElement;"
        "return e ? [Math.ceil(window.scrollY + window.innerHeight), e.scrollHeight] : [-1,-1];})()")).toList();
    if (v.size() != 2) return {-1, -1};
    return {v.at(0).toInt(), v.at(1).toInt()};
}
