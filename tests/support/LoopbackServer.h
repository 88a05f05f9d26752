#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

namespace httplib { class Server; }

// An HTTP server on 127.0.0.1 with an ephemeral port, running in its own thread for the
// life of the object. Tests script what each path answers and read back what was asked:
//
//     LoopbackServer server;
//     server.serve("/page.html", gbkBytes, "text/html; charset=gbk");
//     server.redirect("/old", "/page.html");
//     browserPage(net, server.url("/page.html"));
//     QCOMPARE(server.requests().last().userAgent, "Mozilla/5.0");
//
// Every path answers GET and HEAD (HEAD with the same headers and no body); a path
// without an answer gives the fallback's answer, else 404. An answer with an ETag header
// answers a request whose If-None-Match names it with 304. Answers may be set or changed
// at any time.
class LoopbackServer {
public:
    struct Answer {
        int status = 200;
        QByteArray contentType = "text/html";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;   // extra response headers
        bool chunked = false;    // chunked transfer: no Content-Length, also on HEAD
        qint64 cutAfter = -1;    // >= 0: declare the whole length, send this many bytes, drop
        qint64 declaredLength = -1;   // >= 0: the Content-Length sent instead of the body's
                                      // (a shorter body is sent whole, then the connection drops)
        int bytesPerSecond = 0;  // > 0: the body trickles out at this rate, a tenth a second's worth at a time
        int delayMs = 0;         // wait this long before answering
    };

    struct Request {
        QByteArray method;
        QByteArray path;         // without the query
        QByteArray query;        // "a=1&b=2", empty when none
        QByteArray userAgent;    // empty when the client sent none
        QByteArray target;       // the address exactly as sent on the request line
        QList<QPair<QByteArray, QByteArray>> headers;   // as sent, names as written
        int connection = 0;      // the client's port: requests on one connection share it
        qint64 arrivedMs = 0;    // when it came, milliseconds since the epoch
        QByteArray header(const QByteArray& name) const;   // first value, any case of name
    };

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>" + path.
    QString url(const QString& path = QStringLiteral("/")) const;

    void answer(const QString& path, const Answer& answer);
    // Successive requests for `path` get successive answers; the last one repeats.
    void answerInTurn(const QString& path, const QList<Answer>& answers);
    void serve(const QString& path, const QByteArray& body,
               const QByteArray& contentType = "text/html", int status = 200);
    // A redirect to `target`: a path on this server or a whole address.
    void redirect(const QString& path, const QString& target, int status = 302);
    // The answer for every path without one of its own (the path is without the query).
    void fallback(std::function<Answer(const QByteArray& path)> answerFor);

    // Requests wait this long before they are answered (a network's latency).
    void setLatency(int ms);

    // Every request so far, in order of arrival.
    QList<Request> requests() const;
    int hits(const QString& path) const;
    // How many connections the requests so far came on.
    int connections() const;
    void clearRequests();

    // The underlying server, for what the calls above do not cover.
    httplib::Server& server();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
