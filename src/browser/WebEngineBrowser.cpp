#include "browser/WebEngineBrowser.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <functional>
#include <memory>

#include "browser/SilentPage.h"
#include "webpages/PageImages.h"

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

// Visits the picture elements of a document in document order, those of a same-origin
// frame at the frame's place (other frames' documents cannot be read).
const QString kPictureWalk = QStringLiteral(
    "function korvanePictures(doc,visit){"
    "var all=doc.querySelectorAll('img,iframe,frame');"
    "for(var k=0;k<all.length;++k){var e=all[k];"
    "if(e.tagName==='IMG'){visit(e,doc);continue;}"
    "var d=null;try{d=e.contentDocument;}catch(x){}"
    "if(d)korvanePictures(d,visit);}}");

// [width, height] from the script; invalid for anything else.
QSize sizeOf(const QVariant& value)
{
    const QVariantList pair = value.toList();
    return pair.size() == 2 ? QSize(pair.at(0).toInt(), pair.at(1).toInt()) : QSize();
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
    // An empty src attribute reads as the page's own address: it is sent as no src.
    const QString script = kPictureWalk + QStringLiteral(
        "(function(){var lazy=%1,out=[];"
        "korvanePictures(document,function(i,doc){"
        "var sets=[],p=i.parentElement;"
        "if(p&&p.tagName==='PICTURE')"
        "for(var s=p.firstElementChild;s&&s!==i;s=s.nextElementSibling)"
        "if(s.tagName==='SOURCE'&&s.getAttribute('srcset'))sets.push(s.getAttribute('srcset'));"
        "if(i.getAttribute('srcset'))sets.push(i.getAttribute('srcset'));"
        "var size=function(n){var v=i.getAttribute(n),x=v===null||v.trim()===''?NaN:Number(v);return isNaN(x)?-1:x;};"
        "var loaded=i.complete&&i.naturalWidth>0;"
        "out.push({name:i.getAttribute('name')||'',src:(i.getAttribute('src')||'').trim()?i.src:'',"
        "lazy:lazy.map(function(n){return i.getAttribute(n);}).filter(function(v){return v!==null;}),"
        "srcsets:sets,base:doc.baseURI,current:i.currentSrc||'',"
        "natural:loaded?[i.naturalWidth,i.naturalHeight]:[],declared:[size('width'),size('height')]});});"
        "return out;})()")
        .arg(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(lazyAttributes())).toJson(QJsonDocument::Compact)));
    QList<PageImage> result;
    for (const QVariant& item : evaluate(script).toList()) {
        const QVariantMap m = item.toMap();
        PageImage image{m.value("name").toString(), m.value("src").toString()};
        image.lazy = m.value("lazy").toStringList();
        image.srcsets = m.value("srcsets").toStringList();
        image.base = m.value("base").toString();
        image.current = m.value("current").toString();
        image.natural = sizeOf(m.value("natural"));
        image.declared = sizeOf(m.value("declared"));
        result.append(image);
    }
    return result;
}

int WebEngineBrowser::imageCount()
{
    const QVariant v = evaluate(kPictureWalk + QStringLiteral("(function(){var n=0;korvanePictures(document,function(){++n;});return n;})()"));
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
