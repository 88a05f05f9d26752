#include "browser/WebEngineBrowser.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <functional>
#include <memory>

#include "browser/SilentPage.h"
#include "text/TextRules.h"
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
// frame at the frame's place (other frames' documents cannot be read); with `every`, every
// element, and the frames' documents are added to `frames`.
const QString kPictureWalk = QStringLiteral(
    "function korvanePictures(doc,visit,every,frames){"
    "var all=doc.querySelectorAll(every?'*':'img,iframe,frame');"
    "for(var k=0;k<all.length;++k){var e=all[k];"
    "if(e.tagName==='IFRAME'||e.tagName==='FRAME'){"
    "var d=null;try{d=e.contentDocument;}catch(x){}"
    "if(d){if(frames)frames.push(d);korvanePictures(d,visit,every,frames);}continue;}"
    "if(every||e.tagName==='IMG')visit(e,doc);}}");

// The picture elements as PageImage reads them and, when `more` is true, the other places
// that name pictures: each element's backgrounds (computed, its ::before and ::after
// included, then inline), links, og:image, image_src, video posters and icons, then each
// document's resource timing entries and its /favicon.ico. %1: the lazy attributes.
// An empty src attribute reads as the page's own address: it is sent as no src.
const char* const kPictureScript = R"js(
(function(){var lazy=%1,more=%2,out=[],docs=[document];
function add(source,src,doc,initiator){
  out.push({source:source,src:src||'',base:doc.baseURI,initiator:initiator||''});}
function picture(i,doc){
  var sets=[],p=i.parentElement;
  if(p&&p.tagName==='PICTURE')
    for(var s=p.firstElementChild;s&&s!==i;s=s.nextElementSibling)
      if(s.tagName==='SOURCE'&&s.getAttribute('srcset'))sets.push(s.getAttribute('srcset'));
  if(i.getAttribute('srcset'))sets.push(i.getAttribute('srcset'));
  var size=function(n){var v=i.getAttribute(n),x=v===null||v.trim()===''?NaN:Number(v);return isNaN(x)?-1:x;};
  var loaded=i.complete&&i.naturalWidth>0;
  out.push({source:'img',name:i.getAttribute('name')||'',src:(i.getAttribute('src')||'').trim()?i.src:'',
    lazy:lazy.map(function(n){return i.getAttribute(n);}).filter(function(v){return v!==null;}),
    srcsets:sets,base:doc.baseURI,current:i.currentSrc||'',
    natural:loaded?[i.naturalWidth,i.naturalHeight]:[],declared:[size('width'),size('height')]});}
function sources(e,doc){
  var tag=e.tagName,view=doc.defaultView,seen={};
  [null,'::before','::after'].forEach(function(pseudo){
    var style=view&&view.getComputedStyle(e,pseudo),v=style&&style.backgroundImage;
    if(v&&v!=='none'&&!seen[v]){seen[v]=1;add('background',v,doc);}});
  var inline=e.style&&e.style.backgroundImage;
  if(inline&&!seen[inline])add('background',inline,doc);
  if(tag==='A'&&e.getAttribute('href'))add('link',e.href,doc);
  else if(tag==='META'){
    var name=(e.getAttribute('property')||e.getAttribute('name')||'').trim().toLowerCase();
    if(/^og:image(:url|:secure_url)?$/.test(name))add('metadata',e.getAttribute('content'),doc);}
  else if(tag==='LINK'){
    var rel=(e.getAttribute('rel')||'').toLowerCase();
    if(/(^|\s)image_src(\s|$)/.test(rel))add('metadata',e.href,doc);
    else if(/(^|\s)(\S*-)?icon(-\S*)?(\s|$)/.test(rel))add('icon',e.href,doc);}
  else if(tag==='VIDEO'&&e.getAttribute('poster'))add('metadata',e.poster,doc);}
korvanePictures(document,function(e,doc){if(e.tagName==='IMG')picture(e,doc);if(more)sources(e,doc);},more,docs);
if(more)docs.forEach(function(doc){
  var w=doc.defaultView,origin=doc.location?doc.location.origin:'';
  if(/^https?:/.test(origin))add('icon',origin+'/favicon.ico',doc);
  (w&&w.performance?w.performance.getEntriesByType('resource'):[]).forEach(function(r){
    add('script',r.name,doc,r.initiatorType);});});
return out;})()
)js";

// Starts reading the bytes the page loaded for each of %1 (a list of addresses): each one
// whose resource timing entry shows the page loaded it is fetched from the browser's cache
// (force-cache: no server is asked again for what the cache holds), as base64; '' where it
// cannot be read. fetch() answers later: the list is left in window.korvaneLoaded[%2]
// for the script below to collect.
const char* const kLoadedBytesScript = R"js(
(function(urls,id){var store=window.korvaneLoaded||(window.korvaneLoaded={});store[id]=null;
function base64(buffer){var bytes=new Uint8Array(buffer),s='',k=0x8000;
  for(var i=0;i<bytes.length;i+=k)s+=String.fromCharCode.apply(null,bytes.subarray(i,i+k));return btoa(s);}
Promise.all(urls.map(function(u){
  var loaded=performance.getEntriesByName(u).some(function(e){return e.responseEnd>0;});
  if(!loaded)return Promise.resolve('');
  return fetch(u,{mode:'cors',credentials:'omit',cache:'force-cache'})
    .then(function(r){return r.ok?r.arrayBuffer().then(base64):'';}).catch(function(){return '';});
})).then(function(out){store[id]=out;});return true;})(%1,%2)
)js";
const char* const kCollectLoadedScript = R"js(
(function(id){var store=window.korvaneLoaded,out=store&&store[id];if(out)delete store[id];return out||null;})(%1)
)js";
// How often the answer of kLoadedBytesScript is looked for.
constexpr int kLoadedPollMs = 20;

// Whether the picture elements in view have loaded what they name. %1: the lazy attributes.
const char* const kViewShownScript = R"js(
(function(lazy){var h=innerHeight,w=innerWidth,shown=true;
korvanePictures(document,function(i){
  if(!shown)return;
  var r=i.getBoundingClientRect();
  if(r.bottom<=0||r.top>=h||r.right<=0||r.left>=w||r.width===0||r.height===0)return;
  if(!i.complete){shown=false;return;}
  lazy.forEach(function(n){var v=(i.getAttribute(n)||'').trim(),a='';
    try{a=v?new URL(v,i.baseURI).href:'';}catch(x){}
    if(a&&a!==i.currentSrc)shown=false;});});
return shown;})(%1)
)js";

// The words the script names each place by.
PictureSource sourceNamed(const QString& word)
{
    static const QHash<QString, PictureSource> sources{
        {QStringLiteral("img"), PictureSource::Element},         {QStringLiteral("background"), PictureSource::Background},
        {QStringLiteral("link"), PictureSource::Link},           {QStringLiteral("metadata"), PictureSource::Metadata},
        {QStringLiteral("script"), PictureSource::ScriptLoad},   {QStringLiteral("icon"), PictureSource::Icon},
    };
    return sources.value(word, PictureSource::Icon);
}

// The resource timing buffer keeps 250 entries unless told otherwise: a shop page loads
// more than that before ②解析 reads it.
const QString kTimingBufferScript = QStringLiteral("korvane-resource-timing");

// [width, height] from the script; invalid for anything else.
QSize sizeOf(const QVariant& value)
{
    const QVariantList pair = value.toList();
    return pair.size() == 2 ? QSize(pair.at(0).toInt(), pair.at(1).toInt()) : QSize();
}

// The engine's own numbers for a load that failed on the way (its network error list), in
// the codes every failure is told by; any other keeps the engine's text.
struct EngineError {
    int number;
    Error::Code code;
};
constexpr EngineError kEngineErrors[] = {
    {-7, Error::Code::Timeout},             {-118, Error::Code::Timeout},
    {-100, Error::Code::ConnectionLost},    {-101, Error::Code::ConnectionLost},
    {-103, Error::Code::ConnectionLost},    {-324, Error::Code::ConnectionLost},
    {-102, Error::Code::Refused},           {-104, Error::Code::Refused},
    {-106, Error::Code::Refused},           {-109, Error::Code::Refused},
    {-105, Error::Code::UnknownHost},       {-137, Error::Code::UnknownHost},
    {-107, Error::Code::TlsFailed},         {-113, Error::Code::TlsFailed},
    {-300, Error::Code::BadAddress},        {-301, Error::Code::BadAddress},
    {-302, Error::Code::BadAddress},        {-312, Error::Code::BadAddress},
    {-310, Error::Code::TooManyRedirects},
};
constexpr int kAborted = -3;   // another navigation took the load's place

// Why a load failed; none for one that was only replaced by another.
Error loadFailure(const QWebEngineLoadingInfo& info)
{
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
        return info.errorCode() >= 400 ? Error{Error::Code::HttpStatus, info.errorCode()} : Error();
    if (info.errorCode() == kAborted) return {};
    if (info.errorDomain() == QWebEngineLoadingInfo::CertificateErrorDomain)
        return Error{Error::Code::TlsUntrusted, 0, info.errorString()};
    for (const EngineError& e : kEngineErrors)
        if (e.number == info.errorCode()) return Error{e.code};
    return Error{Error::Code::NetworkError, info.errorCode(), info.errorString()};
}

// The address a load reports for the page asked for: the engine adds a path "/" to a bare
// host and resolves "..".
QUrl comparable(const QUrl& url)
{
    return url.adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash | QUrl::RemoveFragment);
}

// Our page in place of the engine's error page.
QString notOpenedPage(const QString& address, const QString& reason)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>无法打开网页</title></head>"
                          "<body style=\"font-family:sans-serif;margin:2em;color:#333\"><h3>无法打开网页</h3>"
                          "<p style=\"word-break:break-all\">%1</p><p>%2</p></body></html>")
        .arg(htmlEscape(address), htmlEscape(reason));
}

} // namespace

WebEngineBrowser::WebEngineBrowser(QWebEnginePage* page, int waitMs) : m_page(page), m_waitMs(waitMs)
{
    if (!m_page) return;
    if (m_page->scripts().find(kTimingBufferScript).isEmpty()) {
        QWebEngineScript buffer;
        buffer.setName(kTimingBufferScript);
        buffer.setInjectionPoint(QWebEngineScript::DocumentCreation);
        buffer.setWorldId(QWebEngineScript::ApplicationWorld);
        buffer.setRunsOnSubFrames(true);
        buffer.setSourceCode(QStringLiteral("performance.setResourceTimingBufferSize(100000);"));
        m_page->scripts().insert(buffer);
    }
    QObject::connect(m_page, &QWebEnginePage::loadStarted, &m_context, [this] { m_loading = true; });
    QObject::connect(m_page, &QWebEnginePage::loadFinished, &m_context, [this](bool ok) {
        m_loading = false;
        m_loadOk = ok;
    });
    QObject::connect(m_page, &QWebEnginePage::loadingChanged, &m_context,
                     [this](const QWebEngineLoadingInfo& info) { loadingChanged(info); });
}

void WebEngineBrowser::navigate(const QString& url)
{
    if (!m_page) return;
    const QUrl address = QUrl::fromUserInput(url);
    m_opening = false;
    m_asked.clear();
    m_openFailure = Error();
    // The engine starts no load for an address that is none.
    if (!address.isValid() || address.isEmpty()) m_openFailure = Error{Error::Code::BadAddress};
    else m_asked = address;
    m_loading = true;
    m_page->setUrl(address);
}

void WebEngineBrowser::loadingChanged(const QWebEngineLoadingInfo& info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        // Only the load of the page asked for: one it replaced may still be ending.
        if (!m_asked.isEmpty() && comparable(info.url()) == comparable(m_asked)) {
            m_asked.clear();
            m_opening = true;
        }
        return;
    }
    if (!m_opening) return;
    m_opening = false;
    m_openFailure = info.status() == QWebEngineLoadingInfo::LoadFailedStatus ? loadFailure(info) : Error();
    for (const auto& waiter : std::exchange(m_openWaiters, {})) waiter(m_openFailure);
}

void WebEngineBrowser::whenOpened(std::function<void(const Error&)> answer)
{
    auto once = std::make_shared<AnswerOnce<Error>>(std::move(answer));
    if (!m_page || (m_asked.isEmpty() && !m_opening)) {
        QTimer::singleShot(0, &m_context, [once, failure = m_openFailure] { once->give(failure); });
        return;
    }
    m_openWaiters << [once](const Error& failure) { once->give(failure); };
    // Still loading when the wait is over: it shows what it has, as an opened page does.
    QTimer::singleShot(m_waitMs, &m_context, [once] { once->give(Error()); });
}

void WebEngineBrowser::showNotOpened(const QString& address, const QString& reason)
{
    if (m_page) m_page->setHtml(notOpenedPage(address, reason));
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

void WebEngineBrowser::images(bool moreSources, std::function<void(QList<PageImage>)> answer)
{
    const QString script = kPictureWalk + QString::fromUtf8(kPictureScript)
        .arg(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(lazyAttributes())).toJson(QJsonDocument::Compact)),
             moreSources ? QStringLiteral("true") : QStringLiteral("false"));
    evaluate(script, [answer = std::move(answer)](const QVariant& value) {
        QList<PageImage> result;
        for (const QVariant& item : value.toList()) {
            const QVariantMap m = item.toMap();
            PageImage image{m.value("name").toString(), m.value("src").toString()};
            image.source = sourceNamed(m.value("source").toString());
            image.initiator = m.value("initiator").toString();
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

void WebEngineBrowser::viewShown(std::function<void(bool)> answer)
{
    const QString lazy = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(lazyAttributes())).toJson(QJsonDocument::Compact));
    evaluate(kPictureWalk + QString::fromUtf8(kViewShownScript).arg(lazy),
             [answer = std::move(answer)](const QVariant& v) { answer(v.toBool()); });
}

void WebEngineBrowser::loadedBytes(const QStringList& addresses, std::function<void(QList<QByteArray>)> answer)
{
    auto once = std::make_shared<AnswerOnce<QList<QByteArray>>>(std::move(answer));
    const qsizetype count = addresses.size();
    const int id = ++m_nextQuestion;
    const QString urls = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(addresses)).toJson(QJsonDocument::Compact));
    // Looks for the answer until it is there or the wait is over; an answer that comes
    // after this browser ended goes no further.
    struct Poll {
        QPointer<QObject> context;
        QElapsedTimer waited;
    };
    auto state = std::make_shared<Poll>(Poll{&m_context, {}});
    state->waited.start();
    const auto collect = std::make_shared<std::function<void()>>();
    const std::weak_ptr<std::function<void()>> again = collect;
    *collect = [this, once, id, count, state, again] {
        // Whoever calls holds it; the answer's callback holds it on to the next look.
        const std::shared_ptr<std::function<void()>> self = again.lock();
        evaluate(QString::fromUtf8(kCollectLoadedScript).arg(id), [this, once, count, state, self](const QVariant& v) {
            const QVariantList list = v.toList();
            if (list.size() == count) {
                QList<QByteArray> bytes;
                for (const QVariant& item : list) bytes << QByteArray::fromBase64(item.toString().toLatin1());
                once->give(bytes);
            } else if (!state->context || !m_page || state->waited.elapsed() >= m_waitMs) {
                once->give(QList<QByteArray>(count));
            } else {
                QTimer::singleShot(kLoadedPollMs, state->context, [self] { (*self)(); });
            }
        });
    };
    evaluate(QString::fromUtf8(kLoadedBytesScript).arg(urls).arg(id), [once, count, collect](const QVariant& started) {
        if (started.toBool()) (*collect)();
        else once->give(QList<QByteArray>(count));
    });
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
