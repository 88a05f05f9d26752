#include "browser/BrowserCookies.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUrl>
#include <QNetworkCookie>
#include <QWebEngineCookieStore>

#include "text/Errors.h"

#include <algorithm>

Cookie transferCookie(const QNetworkCookie& cookie)
{
    Cookie c;
    const QByteArray domain = cookie.domain().toUtf8();
    c.hostOnly = !domain.startsWith('.');
    c.domain = c.hostOnly ? domain : domain.mid(1);
    c.path = cookie.path().isEmpty() ? QByteArray("/") : cookie.path().toUtf8();
    c.name = cookie.name();
    c.value = cookie.value();
    c.secure = cookie.isSecure();
    c.httpOnly = cookie.isHttpOnly();
    // 0 would make it a session cookie: a date at or before the epoch has passed.
    c.expiry = cookie.isSessionCookie() ? 0 : std::max<qint64>(1, cookie.expirationDate().toSecsSinceEpoch());
    return c;
}

BrowserCookies::BrowserCookies(QWebEngineCookieStore* store, const QString& file, QObject* parent)
    : QObject(parent), m_file(file)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kSaveDelayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        try {
            save();
        } catch (const KorvaneError& error) {
            // Tried again at the next change and when the window closes, which reports it.
            qWarning("%s", qPrintable(error.text()));
        }
    });
    if (!store) return;
    connect(store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie& cookie) {
        if (CookieJar::add(transferCookie(cookie))) saveLater();
    });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie& cookie) {
        CookieJar::remove(transferCookie(cookie));
        saveLater();
    });
    // Asks for the cookies the profile holds already, as additions; not every Qt version
    // reports them, so the mirror is made before the profile's first page loads.
    store->loadAllCookies();
    restore(store);
}

void BrowserCookies::restore(QWebEngineCookieStore* store)
{
    // The browser's profile keeps nothing on disk: the lasting cookies of the last
    // session come back from the file, as a browser's own would, so a login lasts as
    // long as the site said it should. Session cookies ended with their session.
    if (!QFileInfo::exists(m_file)) return;
    QList<Cookie> kept;
    try {
        kept = CookieJar::read(m_file);
    } catch (const KorvaneError& error) {
        qWarning("%s", qPrintable(error.text()));
        return;
    }
    kept.removeIf([](const Cookie& c) { return c.expiry == 0; });
    setBrowserCookies(store, kept);
}

void setBrowserCookies(QWebEngineCookieStore* store, const QList<Cookie>& cookies)
{
    for (const Cookie& c : cookies) {
        QNetworkCookie cookie(c.name, c.value);
        cookie.setPath(QString::fromUtf8(c.path));
        cookie.setSecure(c.secure);
        cookie.setHttpOnly(c.httpOnly);
        if (c.expiry != 0) cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(c.expiry));
        const QString host = QString::fromUtf8(c.domain);
        // A host-only cookie is set for its origin alone; a domain cookie for its domain.
        if (!c.hostOnly) cookie.setDomain(QLatin1Char('.') + host);
        store->setCookie(cookie, QUrl((c.secure ? QStringLiteral("https://") : QStringLiteral("http://")) + host + QLatin1Char('/')));
    }
}

BrowserCookies::~BrowserCookies()
{
    try {
        save();
    } catch (...) {
    }
}

void BrowserCookies::saveLater()
{
    m_pending = true;
    m_timer.start();
}

void BrowserCookies::save()
{
    m_timer.stop();
    if (!m_pending) return;
    CookieJar::save(m_file);
    m_pending = false;
}
