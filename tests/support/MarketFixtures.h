#pragma once
// Loopback fixtures for the marketplace collectors: a server of product pages and
// pictures, GBK encoding for the pages of the code-page shops, and a listing of the
// tree a run leaves under its save root.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <iconv.h>

#include "LoopbackServer.h"
#include "PictureFixtures.h"

// One run over the product's page with the two boxes as given, and the files it leaves
// below the product folder.
struct FixtureRun {
    const char* name;
    bool main;
    bool desc;
    QStringList files;       // folders end in "/"; pictures as "0.jpg=<source path>"
    QString txt;             // "[源描述].txt" as text with CR LF and "{H}"; null: not compared
};

// A marketplace's fixture: its page, where its description is served, and what its runs
// leave. Every rule set has one: markets/<Name>.cpp defines `marketFixtures::<Name>()`.
struct FixtureProduct {
    QString market;
    bool gbkPages = false;   // page and description in the code page
    QString page;
    QString descPath{};      // where the description text is served, if apart
    QString desc{};
    int unfetchable = 0;     // description pictures named without a scheme: they fail
    QString folder;          // the product folder: the page's title, cleaned
    bool clearsList = false; // the run empties the image list first
    QList<FixtureRun> runs;

    QString pagePath() const { return QStringLiteral("/item/%1.html").arg(market); }
};

namespace marketFixtures {
QList<FixtureProduct> all();   // written by the build from markets/
}

// GBK bytes of a text (the code page the fixture pages and text files use).
inline QByteArray gbk(const QString& text)
{
    const QByteArray in = text.toUtf8();
    iconv_t cd = iconv_open("GBK", "UTF-8");
    QByteArray out(in.size() * 2 + 16, '\0');
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    out.resize(out.size() - int(dstLeft));
    return out;
}

// What a saved picture starts with: a picture's first bytes (a body that starts as no
// picture format does is no picture), then "PICTURE ".
inline const QByteArray& pictureMark()
{
    static const QByteArray mark = pictureWith("PICTURE ");
    return mark;
}

// The bytes served for a picture path: they begin with the picture mark and "<path>\n",
// so a saved file tells which address it came from. Under /size/N/ the picture has
// exactly N bytes.
inline QByteArray pictureBytes(const QString& path)
{
    QByteArray bytes = pictureMark() + path.toUtf8() + "\n";
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() > 2 && parts.at(1) == QLatin1String("size")) {
        const int size = parts.at(2).toInt();
        while (bytes.size() < size) bytes += bytes.left(size - bytes.size());
    }
    return bytes;
}

// The loopback server with the marketplace catch-all: pages are set by path; under
// /404/ is nothing; under /nolen/ a picture answered without Content-Length; any other
// path is a picture. Every request is logged as "METHOD /path".
class MarketServer {
public:
    MarketServer()
    {
        m_server.fallback([](const QByteArray& path) {
            LoopbackServer::Answer answer;
            if (path.startsWith("/404/")) {
                answer.status = 404;
                answer.contentType = "text/plain";
                answer.body = "not found";
                return answer;
            }
            answer.contentType = "image/jpeg";
            answer.body = pictureBytes(QString::fromUtf8(path));
            answer.chunked = path.startsWith("/nolen/");
            return answer;
        });
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.port()); }
    int port() const { return m_server.port(); }

    // A page in the code page (no charset declared) or in UTF-8 with its charset declared.
    void setGbkPage(const QString& path, const QString& text) { set(path, gbk(text), "text/html"); }
    void setUtf8Page(const QString& path, const QString& text)
    {
        set(path, text.toUtf8(), "text/html; charset=utf-8");
    }
    void set(const QString& path, const QByteArray& body, const char* type, int status = 200)
    {
        m_server.serve(path, body, type, status);
    }

    QStringList requests() const
    {
        QStringList made;
        for (const LoopbackServer::Request& r : m_server.requests())
            made << QString::fromUtf8(r.method + ' ' + r.path);
        return made;
    }
    // The requests as the server saw them, when they came included.
    QList<LoopbackServer::Request> requestLog() const { return m_server.requests(); }
    void clearRequests() { m_server.clearRequests(); }
    void setLatency(int ms) { m_server.setLatency(ms); }
    void answer(const QString& path, const LoopbackServer::Answer& answer) { m_server.answer(path, answer); }

private:
    LoopbackServer m_server;
};

// What a run left under `root`, sorted: folders as "a/b/", pictures as
// "a/b/0.jpg=<source path>" (with " (damaged)" when the bytes differ from the
// source's), other files as "a/b/name" (compared on their own). The manifests
// (".korvane.json") are left out: their own tests read them.
inline QStringList treeOf(const QString& root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = base.relativeFilePath(path);
        if (it.fileName() == QLatin1String(".korvane.json")) continue;
        if (it.fileInfo().isDir()) {
            entries << rel + QLatin1Char('/');
            continue;
        }
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        if (bytes.startsWith(pictureMark())) {
            const qsizetype from = pictureMark().size();
            const QString source = QString::fromUtf8(bytes.mid(from, bytes.indexOf('\n') - from));
            entries << rel + QLatin1Char('=') + source
                    + (bytes == pictureBytes(source) ? QString() : QStringLiteral(" (damaged)"));
        } else {
            entries << rel;
        }
    }
    entries.sort();
    return entries;
}
