/*
 * Runs a cpp-httplib server on a background thread and answers every GET from a table of scripted
 * answers kept behind one mutex. Each request is logged and matched to its path's next answer
 * while the lock is held. The fallback and the latency are copied out, so that the fallback call,
 * the delay and the body writing happen with the lock released; the test thread stays free to
 * script answers or read the log meanwhile. Answers can fail on purpose: a chunked body, a
 * declared length the body falls short of, a cut, or a trickle at a set rate.
 */
#include "LoopbackServer.h"

#include <QDateTime>

#include <QHash>
#include <QSet>
#include <httplib.h>
#include <mutex>
#include <thread>

struct LoopbackServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards answers, turns, latencyMs, fallback and requests. It is mutable so that const readers
    // such as requests() can lock it.
    mutable std::mutex mutex;
    QHash<QByteArray, QList<Answer>> answers;
    // How many requests each path has been answered from its list; this count picks the next
    // answer.
    QHash<QByteArray, int> turns;
    int latencyMs = 0;
    std::function<Answer(const QByteArray&)> fallback;
    QList<Request> requests;

    // Runs on the server's threads, possibly several at once, so all shared state is read inside
    // the locked block only.
    void handle(const httplib::Request& req, httplib::Response& res)
    {
        Answer a;
        bool found = false;
        std::function<Answer(const QByteArray&)> answerFor;
        QByteArray path;
        int latency = 0;
        {
            std::lock_guard lock(mutex);
            Request r{QByteArray::fromStdString(req.method), QByteArray::fromStdString(req.path),
                      QByteArray(), QByteArray::fromStdString(req.get_header_value("User-Agent")),
                      QByteArray::fromStdString(req.target), {}, req.remote_port,
                      QDateTime::currentMSecsSinceEpoch()};
            // The query is everything after the first '?' of the raw target; the path comes from
            // httplib without it.
            const auto q = req.target.find('?');
            if (q != std::string::npos)
                r.query = QByteArray::fromStdString(req.target.substr(q + 1));
            for (const auto& [name, value] : req.headers)
                r.headers << qMakePair(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
            requests << r;
            const auto it = answers.constFind(r.path);
            // An empty answer list counts as no answer, so the request falls through to the
            // fallback or to 404.
            if (it != answers.constEnd() && !it->isEmpty()) {
                int& turn = turns[r.path];
                // The turn is clamped to the last answer. With two answers, the third request has
                // turn 2, and min(2, 1) picks index 1 again.
                a = it->at(std::min<int>(turn, int(it->size()) - 1));
                ++turn;
                found = true;
            }
            latency = latencyMs;
            answerFor = fallback;
            path = r.path;
        }
        // The fallback is called outside the lock, so it may be slow without stalling other
        // requests or the test thread.
        if (!found && answerFor) {
            a = answerFor(path);
            found = true;
        }
        // The server-wide latency is added to the answer's own delay; it also delays the 404
        // below.
        a.delayMs += latency;
        if (!found) {
            if (a.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        if (a.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
        res.status = a.status;
        for (const auto& [name, value] : a.headers)
            res.set_header(name.toStdString(), value.toStdString());
        // An answer with an ETag honours If-None-Match, as a real server does.
        for (const auto& [name, value] : a.headers) {
            // Only a 200 answer turns into 304, and only when If-None-Match equals the ETag value
            // byte for byte. The return happens before any body is set.
            if (a.status == 200 && name.compare("ETag", Qt::CaseInsensitive) == 0
                && req.get_header_value("If-None-Match") == value.toStdString()) {
                res.status = 304;
                return;
            }
        }
        const std::string body = a.body.toStdString();
        const std::string type = a.contentType.toStdString();
        // The whole body goes out in one write, then the stream ends; no Content-Length is sent.
        if (a.chunked) {
            res.set_chunked_content_provider(type, [body](size_t, httplib::DataSink& sink) {
                sink.write(body.data(), body.size());
                sink.done();
                return true;
            });
        } else if (a.cutAfter >= 0 || a.declaredLength >= 0 || a.bytesPerSecond > 0) {
            // The bytes actually sent: cutAfter if set, else declaredLength, else the whole body,
            // never more than the body. For example, a 20000-byte body with cutAfter 10000
            // declares 20000 and stops at 10000.
            const size_t cut = std::min(size_t(a.cutAfter >= 0 ? a.cutAfter : a.declaredLength >= 0 ? a.declaredLength : qint64(body.size())),
                                        body.size());
            const size_t length = a.declaredLength >= 0 ? size_t(a.declaredLength) : body.size();
            const int rate = a.bytesPerSecond;
            res.set_content_provider(length, type,
                                     [body, cut, rate](size_t offset, size_t, httplib::DataSink& sink) {
                                         // Returning false once `cut` is reached makes httplib
                                         // drop the connection short of the declared length.
                                         if (offset >= cut)
                                             return false;   // drops the connection
                                         size_t n = cut - offset;
                                         // Each call sleeps 100 ms and sends at most a tenth of
                                         // the rate, at least 1 byte. At 2000 bytes/s that is 200
                                         // bytes per call.
                                         if (rate > 0) {
                                             std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                             n = std::min(n, size_t(std::max(1, rate / 10)));
                                         }
                                         return sink.write(body.data() + offset, n);   // false: the client left
                                     });
        } else {
            res.set_content(body, type);
        }
    }
};

LoopbackServer::LoopbackServer() : d(std::make_unique<Impl>())
{
    // The ".*" pattern routes every path to handle(); httplib also answers HEAD through GET
    // handlers.
    d->server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { d->handle(req, res); });
    // Keep-alive as a real server keeps it, without delayed ACKs slowing small answers.
    d->server.set_keep_alive_max_count(100000);
    d->server.set_tcp_nodelay(true);
    // The port is bound before the thread starts, so port() and url() are valid as soon as the
    // constructor returns.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
}

LoopbackServer::~LoopbackServer()
{
    // stop() makes listen_after_bind return, so the join does not hang.
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
}

int LoopbackServer::port() const { return d->port; }

QString LoopbackServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(d->port).arg(path);
}

void LoopbackServer::answer(const QString& path, const Answer& answer) { answerInTurn(path, {answer}); }

void LoopbackServer::answerInTurn(const QString& path, const QList<Answer>& answers)
{
    std::lock_guard lock(d->mutex);
    // Replacing a path's answers resets its turn, so the new list starts from its first answer.
    d->answers.insert(path.toUtf8(), answers);
    d->turns.remove(path.toUtf8());
}

void LoopbackServer::setLatency(int ms)
{
    std::lock_guard lock(d->mutex);
    d->latencyMs = ms;
}

int LoopbackServer::connections() const
{
    // Requests from one client port came on one connection, so the count of distinct ports is the
    // connection count.
    QSet<int> ports;
    for (const Request& r : requests())
        ports.insert(r.connection);
    return int(ports.size());
}

QByteArray LoopbackServer::Request::header(const QByteArray& name) const
{
    for (const auto& [n, value] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return QByteArray();
}

void LoopbackServer::serve(const QString& path, const QByteArray& body, const QByteArray& contentType, int status)
{
    Answer a;
    a.body = body;
    a.contentType = contentType;
    a.status = status;
    answer(path, a);
}

void LoopbackServer::redirect(const QString& path, const QString& target, int status)
{
    Answer a;
    a.status = status;
    // A small body is sent so that clients reading the redirect get some content.
    a.body = "moved";
    a.contentType = "text/plain";
    a.headers << qMakePair(QByteArray("Location"), target.toUtf8());
    answer(path, a);
}

void LoopbackServer::fallback(std::function<Answer(const QByteArray& path)> answerFor)
{
    std::lock_guard lock(d->mutex);
    d->fallback = std::move(answerFor);
}

QList<LoopbackServer::Request> LoopbackServer::requests() const
{
    std::lock_guard lock(d->mutex);
    // Returns a copy taken under the lock, so callers may iterate it while requests keep arriving.
    return d->requests;
}

int LoopbackServer::hits(const QString& path) const
{
    const QByteArray p = path.toUtf8();
    int n = 0;
    for (const Request& r : requests())
        n += r.path == p;
    return n;
}

void LoopbackServer::clearRequests()
{
    std::lock_guard lock(d->mutex);
    // Clears only the log; the turns are kept, so answer lists continue where they were.
    d->requests.clear();
}

httplib::Server& LoopbackServer::server() { return d->server; }
