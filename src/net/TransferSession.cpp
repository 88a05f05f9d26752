// The session: many transfers over one curl multi handle, driven by the event loop through
// libcurl's socket interface. curl says which sockets to watch and when to wake it; socket
// notifiers and a timer call it back; finished transfers are handed to their owners after
// curl has returned, so an owner may start, cancel or end anything from its callback.
#include "net/TransferCore.h"

#include "net/TransferStore.h"

#include <QHash>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <deque>
#include <map>

namespace {

// What each host answered with, learnt once for the process: the connection cache is the
// process's too, so a later run finds the same connections.
QHash<QByteArray, bool>& multiplexedHosts()
{
    static QHash<QByteArray, bool> hosts;
    return hosts;
}

bool isHttps(const QByteArray& host) { return host.startsWith("https://"); }

} // namespace

struct TransferSession::Impl {
    NetworkLimits limits;
    CURLM* multi = nullptr;
    int nextId = 1;
    std::shared_ptr<const ExtraCa> extraCa;
    SessionTies ties;
    qint64 receivedBytes = 0;
    QSet<QString> folders;
    std::function<void(qint64)> receivedHook;

    enum class State { Queued, Running, Waiting };
    struct Entry {
        std::unique_ptr<Transfer> transfer;
        State state = State::Queued;
        Finished finished;
    };
    std::map<int, Entry> entries;          // ordered: the oldest queued starts first
    QHash<QByteArray, int> runningPerHost;

    // Finished transfers whose owners are yet to be told, in the order they finished.
    struct Ready {
        int id;
        Finished finished;
        TransferResult result;
    };
    std::deque<Ready> ready;

    // A transfer on the caller's own handle (the mail), and how to tell it.
    CURL* own = nullptr;
    int ownId = 0;
    std::function<void(int)> ownFinished;

    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };
    QHash<curl_socket_t, Watch> watches;
    QTimer curlTimer;      // when curl wants to be called without a socket event
    QTimer retryTimer;     // when the next retry is due
    QTimer dispatchTimer;  // owners told outside start()
    int driving = 0;       // calls into curl or owners under way (the session may end inside one)
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    Impl()
    {
        curlTimer.setSingleShot(true);
        retryTimer.setSingleShot(true);
        dispatchTimer.setSingleShot(true);
        QObject::connect(&curlTimer, &QTimer::timeout, [this] { drive(CURL_SOCKET_TIMEOUT, 0); });
        QObject::connect(&retryTimer, &QTimer::timeout, [this] { turn(); });
        QObject::connect(&dispatchTimer, &QTimer::timeout, [this] { turn(); });
    }

    // --------------------------------------------------------------- curl's callbacks

    static int onSocket(CURL*, curl_socket_t socket, int what, void* user, void*)
    {
        auto* d = static_cast<Impl*>(user);
        if (what == CURL_POLL_REMOVE) d->unwatch(socket);
        else d->watch(socket, what == CURL_POLL_IN || what == CURL_POLL_INOUT, what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
        return 0;
    }

    static int onTimer(CURLM*, long timeoutMs, void* user)
    {
        auto* d = static_cast<Impl*>(user);
        if (timeoutMs < 0) d->curlTimer.stop();
        else d->curlTimer.start(int(std::min<long>(timeoutMs, 24L * 3600 * 1000)));
        return 0;
    }

    void watch(curl_socket_t socket, bool read, bool write)
    {
        Watch& w = watches[socket];
        const auto notifier = [this, socket](QSocketNotifier*& n, QSocketNotifier::Type type, int event, bool on) {
            if (!n && !on) return;
            if (!n) {
                n = new QSocketNotifier(qintptr(socket), type);
                QObject::connect(n, &QSocketNotifier::activated, [this, socket, event] { drive(socket, event); });
            }
            n->setEnabled(on);
        };
        notifier(w.read, QSocketNotifier::Read, CURL_CSELECT_IN, read);
        notifier(w.write, QSocketNotifier::Write, CURL_CSELECT_OUT, write);
    }

    void unwatch(curl_socket_t socket)
    {
        const Watch w = watches.take(socket);
        release(w.read);
        release(w.write);
    }

    // A notifier may be the one whose signal is being handled: it goes once that is over.
    void release(QSocketNotifier* n)
    {
        if (!n) return;
        n->setEnabled(false);
        if (driving > 0) n->deleteLater();
        else delete n;
    }

    // --------------------------------------------------------------- driving curl

    void drive(curl_socket_t socket, int events)
    {
        {
            ++driving;
            int running = 0;
            curl_multi_socket_action(multi, socket, events, &running);
            --driving;
        }
        turn();
    }

    // After curl: finished transfers handled, waiting ones started, owners told.
    void turn()
    {
        collect();
        startWhatFits();
        armRetryTimer();
        tellOwners();
    }

    void collect()
    {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            if (own && msg->easy_handle == own) {
                const int code = msg->data.result;
                curl_multi_remove_handle(multi, own);
                own = nullptr;
                ready.push_back({ownId, [done = std::move(ownFinished), code](TransferResult) { done(code); }, {}});
                continue;
            }
            CURL* easy = msg->easy_handle;
            const CURLcode code = msg->data.result;
            char* tag = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &tag);
            const int id = int(reinterpret_cast<intptr_t>(tag));
            const auto it = entries.find(id);
            if (it == entries.end()) {
                curl_multi_remove_handle(multi, easy);
                continue;
            }
            Entry& entry = it->second;
            stopRunning(entry);
            entry.transfer->finish(code);
            if (entry.transfer->wantsRetry()) {
                entry.transfer->scheduleRetry(entry.transfer->retryDelay());
                entry.state = State::Waiting;
                continue;
            }
            complete(id);
        }
    }

    // The transfer is done for good: its owner is told at the end of this turn.
    void complete(int id)
    {
        const auto it = entries.find(id);
        if (it == entries.end()) return;
        ready.push_back({id, std::move(it->second.finished), it->second.transfer->takeResult()});
        entries.erase(it);
    }

    void stopRunning(Entry& entry)
    {
        curl_multi_remove_handle(multi, entry.transfer->easy());
        const QByteArray& host = entry.transfer->host();
        if (--runningPerHost[host] <= 0) runningPerHost.remove(host);
    }

    // --------------------------------------------------------------- what runs when

    // How many transfers may run at once to `host`: streams of one connection where it
    // multiplexes; where that is not known yet (a first TLS connection), no more than one
    // connection could carry either way.
    int limitFor(const QByteArray& host) const
    {
        if (!isHttps(host)) return limits.perHost;
        const auto known = multiplexedHosts().constFind(host);
        if (known == multiplexedHosts().cend()) return std::max(1, std::min(limits.perHost, limits.h2Streams));
        return *known ? limits.h2Streams : limits.perHost;
    }

    bool multiplexes(const QByteArray& host) const { return multiplexedHosts().value(host, false); }

    // Connections the running transfers hold: one a multiplexed host, one a transfer elsewhere.
    int connectionsInUse() const
    {
        int connections = 0;
        for (auto it = runningPerHost.cbegin(); it != runningPerHost.cend(); ++it)
            connections += multiplexes(it.key()) ? 1 : it.value();
        return connections;
    }

    void startWhatFits()
    {
        const qint64 now = nowMs();
        int connections = connectionsInUse();
        for (const TransferRequest::Priority priority : {TransferRequest::Priority::High, TransferRequest::Priority::Normal}) {
            for (auto it = entries.begin(); it != entries.end();) {
                const int id = it->first;
                Entry& entry = it->second;
                ++it;
                const bool due = entry.state == State::Queued
                    || (entry.state == State::Waiting && entry.transfer->notBefore() <= now);
                if (!due || entry.transfer->priority() != priority) continue;
                const QByteArray& host = entry.transfer->host();
                const int onHost = runningPerHost.value(host);
                const bool newConnection = !multiplexes(host) || onHost == 0;
                if (onHost >= limitFor(host) || (newConnection && connections >= limits.total)) continue;
                if (start(id, entry) && newConnection) ++connections;
            }
        }
    }

    // False when the transfer could not start: it is done then.
    bool start(int id, Entry& entry)
    {
        Transfer& t = *entry.transfer;
        if (!t.prepare()) {
            complete(id);
            return false;
        }
        if (const CURLMcode refused = curl_multi_add_handle(multi, t.easy()); refused != CURLM_OK) {
            t.refused(refused);
            complete(id);
            return false;
        }
        entry.state = State::Running;
        ++runningPerHost[t.host()];
        return true;
    }

    void armRetryTimer()
    {
        qint64 next = -1;
        for (const auto& [id, entry] : entries)
            if (entry.state == State::Waiting && (next < 0 || entry.transfer->notBefore() < next)) next = entry.transfer->notBefore();
        if (next < 0) retryTimer.stop();
        else retryTimer.start(int(std::max<qint64>(0, next - nowMs())));
    }

    void tellOwners()
    {
        if (receivedBytes > 0 && receivedHook) {
            const qint64 bytes = std::exchange(receivedBytes, 0);
            ++driving;
            const std::shared_ptr<bool> living = alive;
            receivedHook(bytes);
            if (!*living) return;
            --driving;
        }
        receivedBytes = 0;
        while (!ready.empty()) {
            Ready next = std::move(ready.front());
            ready.pop_front();
            if (!next.finished) continue;
            ++driving;
            const std::shared_ptr<bool> living = alive;
            next.finished(std::move(next.result));
            if (!*living) return;   // the owner ended the session: nothing of it is left
            --driving;
        }
        // An owner may have started transfers that can run now.
        startWhatFits();
        armRetryTimer();
    }

    void cancel(int id)
    {
        const auto it = entries.find(id);
        if (it != entries.end()) {
            if (it->second.state == State::Running) stopRunning(it->second);
            entries.erase(it);   // its temporary file goes with it
        }
        std::erase_if(ready, [id](const Ready& r) { return r.id == id; });
    }

    void cancelAll()
    {
        for (auto& [id, entry] : entries)
            if (entry.state == State::Running) stopRunning(entry);
        entries.clear();
        ready.clear();
        if (own) {
            curl_multi_remove_handle(multi, own);
            own = nullptr;
            ownFinished = nullptr;
        }
    }
};

TransferSession::TransferSession(const NetworkLimits& limits) : d(std::make_unique<Impl>())
{
    d->limits = limits;
    d->limits.h2Streams = std::clamp(limits.h2Streams, 1, kMaxH2Streams);
    d->ties.share = sharedStore();   // initialises libcurl first
    if (!limits.caFile.isEmpty()) d->extraCa = ExtraCa::load(limits.caFile);
    d->ties.extraCa = d->extraCa.get();
    d->ties.received = &d->receivedBytes;
    d->ties.folders = &d->folders;
    // Learnt as soon as the first status line arrives: the transfers that wait for the
    // host start when curl returns.
    d->ties.learnProtocol = [](const QByteArray& host, bool multiplexed) { multiplexedHosts().insert(host, multiplexed); };
    d->multi = curl_multi_init();
    curl_multi_setopt(d->multi, CURLMOPT_SOCKETFUNCTION, &Impl::onSocket);
    curl_multi_setopt(d->multi, CURLMOPT_SOCKETDATA, d.get());
    curl_multi_setopt(d->multi, CURLMOPT_TIMERFUNCTION, &Impl::onTimer);
    curl_multi_setopt(d->multi, CURLMOPT_TIMERDATA, d.get());
    curl_multi_setopt(d->multi, CURLMOPT_MAX_CONCURRENT_STREAMS, long(d->limits.h2Streams));
    // `total` bounds the connections in use (startWhatFits); the idle ones are kept for the
    // hosts they serve, so pages and pictures on two hosts do not push each other's out.
    curl_multi_setopt(d->multi, CURLMOPT_MAXCONNECTS, long(std::max(32, 2 * (limits.total + limits.perHost))));
    curl_multi_setopt(d->multi, CURLMOPT_MAX_HOST_CONNECTIONS, long(limits.perHost));
}

TransferSession::~TransferSession()
{
    *d->alive = false;
    d->cancelAll();
    for (auto it = d->watches.begin(); it != d->watches.end(); ++it) {
        d->release(it->read);
        d->release(it->write);
    }
    d->watches.clear();
    curl_multi_cleanup(d->multi);
}

const NetworkLimits& TransferSession::limits() const { return d->limits; }

int TransferSession::start(const TransferRequest& request, Finished finished)
{
    const int id = d->nextId++;
    Impl::Entry& entry = d->entries[id];
    entry.transfer = std::make_unique<Transfer>(request, d->limits, d->ties, id);
    entry.finished = std::move(finished);
    // Started on the next turn of the event loop: the caller may queue a whole batch first.
    if (!d->dispatchTimer.isActive()) d->dispatchTimer.start(0);
    return id;
}

void TransferSession::cancel(int id) { d->cancel(id); }
void TransferSession::cancelAll() { d->cancelAll(); }

int TransferSession::pending() const { return int(d->entries.size() + d->ready.size()) + (d->own ? 1 : 0); }

void TransferSession::setReceivedHook(std::function<void(qint64)> received) { d->receivedHook = std::move(received); }

int TransferSession::startOwn(void* handle, std::function<void(int)> finished)
{
    CURL* easy = handle;
    const int id = d->nextId++;
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(d->limits.connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, long(d->limits.minRate));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(d->limits.stallSeconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(d->limits.maxTransferSeconds * 1000LL));
    if (d->own || curl_multi_add_handle(d->multi, easy) != CURLM_OK) {
        d->ready.push_back({id, [done = std::move(finished)](TransferResult) { done(CURLE_FAILED_INIT); }, {}});
        if (!d->dispatchTimer.isActive()) d->dispatchTimer.start(0);
        return id;
    }
    d->own = easy;
    d->ownId = id;
    d->ownFinished = std::move(finished);
    return id;
}
