#pragma once
#include <QObject>
#include <QString>
#include <QTimer>

#include "net/CookieJar.h"

class QNetworkCookie;
class QWebEngineCookieStore;

// A browser cookie as the transfers keep it. A domain with a leading dot is a domain
// cookie; any other is host-only and stays so (libcurl would send a cookie read as a
// domain cookie to every subdomain too).
Cookie transferCookie(const QNetworkCookie& cookie);
// Puts `cookies` into the browser's `store`, each for the site that set it: a host-only
// cookie for its origin alone, a domain cookie for its domain.
void setBrowserCookies(QWebEngineCookieStore* store, const QList<Cookie>& cookies);

// Mirrors a WebEngine profile's cookies into the transfer core's cookie store while it
// lives, so a login made in the browser reaches the collectors' requests to the site
// that set it; and keeps the store in a private cookie file (CookieJar::save), written
// a moment after the browser's cookies change (changes close together make one write)
// and by save(). Made before the profile's first page loads, it sees every cookie: Qt
// reports changes, and not every version lists the cookies a profile already holds.
// At its start the lasting cookies of the file go back into the browser.
class BrowserCookies : public QObject {
public:
    BrowserCookies(QWebEngineCookieStore* store, const QString& file, QObject* parent = nullptr);
    ~BrowserCookies() override;   // writes what is still pending, quietly

    // Writes the file now when the browser's cookies changed since the last write.
    // Throws FileError.
    void save();
    QString file() const { return m_file; }

    static constexpr int kSaveDelayMs = 500;

private:
    void saveLater();
    void restore(QWebEngineCookieStore* store);

    QString m_file;
    QTimer m_timer;
    bool m_pending = false;
};
