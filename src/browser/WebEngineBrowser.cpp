#include "browser/WebEngineBrowser.h"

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

// An answer given once: by the script's callback, or by the timer that gave up on it,
// whichever comes first.
template <typename T> class AnswerOnce {
public:
    explicit AnswerOnce(std::function<void(T)> answer) : m_answer(std::move(answer)) {}
    void give(T value)
    {
        if (!m_answer) return;
        const auto answer = std::exchange(m_answer, nullptr);
        answer(std::move(value));
    }

private:
    std::function<void(T)> m_answer;
};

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

void WebEngineBrowser::evaluate(const QString& script, std::function<void(const QVariant&)> answer, quint32 worldId)
{
    auto once = std::make_shared<AnswerOnce<QVariant>>(std::move(answer));
    // No answer in time is the answer of no document; the timer dies with this object.
    QTimer::singleShot(m_page ? m_waitMs : 0, &m_context, [once] { once->give(QVariant()); });
    if (m_page) m_page->runJavaScript(script, worldId, [once](const QVariant& value) { once->give(value); });
}

void WebEngineBrowser::rootTextLength(std::function<void(int)> answer)
{
    evaluate(QStringLiteral("(function(){var r=document.documentElement;"
                            "return r ? (r.innerText || r.textContent || '').length : -1;})()"),
             [answer = std::move(answer)](const QVariant& v) { answer(v.isValid() ? v.toInt() : -1); });
}

void WebEngineBrowser::images(std::function<void(QList<PageImage>)> answer)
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
    evaluate(script, [answer = std::move(answer)](const QVariant& value) {
        QList<PageImage> result;
        for (const QVariant& item : value.toList()) {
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
        answer(result);
    });
}

void WebEngineBrowser::imageCount(std::function<void(int)> answer)
{
    evaluate(kPictureWalk + QStringLiteral("(function(){var n=0;korvanePictures(document,function(){++n;});return n;})()"),
             [answer = std::move(answer)](const QVariant& v) { answer(v.isValid() ? v.toInt() : 0); });
}

void WebEngineBrowser::scrollBy(int dx, int dy)
{
    evaluate(QStringLiteral("window.scrollBy(%1, %2); true").arg(dx).arg(dy), [](const QVariant&) {});
}

void WebEngineBrowser::whenLoaded(int ms, std::function<void(bool)> loaded)
{
    auto once = std::make_shared<AnswerOnce<bool>>(std::move(loaded));
    if (!m_page || !m_loading) {
        QTimer::singleShot(0, &m_context, [once, page = m_page] { once->give(bool(page)); });
        return;
    }
    QObject::connect(m_page, &QWebEnginePage::loadFinished, &m_context, [once] { once->give(true); },
                     Qt::SingleShotConnection);
    QTimer::singleShot(ms, &m_context, [once] { once->give(false); });
}

void WebEngineBrowser::scrollExtent(std::function<void(std::pair<int, int>)> answer)
{
    evaluate(QStringLiteral("(function(){var e=document.scrollingElement||document.documentElement;"
                            "return e ? [Math.ceil(window.scrollY + window.innerHeight), e.scrollHeight] : [-1,-1];})()"),
             [answer = std::move(answer)](const QVariant& value) {
                 const QVariantList v = value.toList();
                 answer(v.size() == 2 ? std::pair<int, int>{v.at(0).toInt(), v.at(1).toInt()} : std::pair<int, int>{-1, -1});
             });
}
