#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "text/Errors.h"

// One cookie as the transfers send it. A cookie's values are secrets: nothing here writes
// them anywhere but the store and its private file, and no error text carries them.
struct Cookie {
    QByteArray domain;       // a host name, without a leading dot
    bool hostOnly = true;    // sent to `domain` alone; false: to its subdomains too
    QByteArray path = "/";
    QByteArray name;
    QByteArray value;
    bool secure = false;     // only over https (and to this machine)
    bool httpOnly = false;
    qint64 expiry = 0;       // seconds since the epoch; 0: a session cookie

    bool operator==(const Cookie&) const = default;

    // Its line in a cookie file (the Netscape format libcurl reads); empty when it has
    // no domain or name, or a field holds a tab, a line break or a NUL.
    QByteArray netscapeLine() const;
    // A line of a cookie file as a cookie; nothing for a comment, a blank or a line that
    // is not a cookie. "#HttpOnly_" in front of the domain marks an HTTP-only cookie.
    static std::optional<Cookie> fromNetscapeLine(const QByteArray& line);
    // Whether a line of a cookie file is a comment or blank.
    static bool isCommentLine(const QByteArray& line);
};

// A cookie file that load() or read() refused: what is wrong with it, for a front end to
// word in its own language; text() is the window's wording, word() a stable word for
// scripts ("cookie_file_missing", "cookie_file_not_private", …).
class CookieFileError : public FileError {
public:
    enum class Problem { Missing, Unreadable, NotAFile, NotPrivate, TooLarge, NotACookie };
    CookieFileError(Problem problem, const QString& path, const QString& detail = {}, int line = 0);
    Problem problem() const { return m_problem; }
    QString path() const { return m_path; }       // as shown
    QString detail() const { return m_detail; }   // Unreadable: the system's reason; NotPrivate: the mode, "0644"
    int line() const { return m_line; }           // NotACookie: its number, from 1

private:
    Problem m_problem;
    QString m_path;
    QString m_detail;
    int m_line;
};

// The cookie store that every transfer of the process uses (libcurl's cookie engine):
// a cookie goes only to the hosts its domain and host-only flag allow, by libcurl's own
// matching. The window mirrors its browser's cookies into it; korvane-cli loads them.
namespace CookieJar {

// Adds a cookie, replacing the one with the same domain, host-only flag, path and name.
// False when it cannot be stored (see Cookie::netscapeLine).
bool add(const Cookie& cookie);
// Removes the cookie with the same domain, host-only flag, path and name, if any.
void remove(const Cookie& cookie);
void clear();
// Every cookie in the store that has not expired.
QList<Cookie> cookies();

// Writes every cookie of the store to `path`, replacing the file in one step; the file
// is readable by its owner alone (0600) from its first byte. Throws FileError.
void save(const QString& path);
// The cookies of the file at `path` that have not expired, checked as load() checks them.
QList<Cookie> read(const QString& path);
// Adds the cookies of the file at `path` to the store. Refused with a CookieFileError
// naming the file, before anything is added: a missing or unreadable file, one that group or
// others may read or write, a line that is not a cookie.
void load(const QString& path);

// The window's browser cookies, for korvane-cli --browser-cookies:
// ~/.local/share/Korvane/cookies.txt (the user's data folder).
QString browserCookieFile();

} // namespace CookieJar
