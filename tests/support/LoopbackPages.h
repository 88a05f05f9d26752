#pragma once
#include <httplib.h>

#include <QString>
#include <thread>

// An HTTP server on 127.0.0.1 at an ephemeral port, listening in its own thread for the
// life of the object. Register handlers on `http` before calling start().
class LoopbackPages {
public:
    ~LoopbackPages()
    {
        http.stop();
        if (m_thread.joinable()) m_thread.join();
    }
    void start()
    {
        m_port = http.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::yield();
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }
    int port() const { return m_port; }

    httplib::Server http;

private:
    int m_port = 0;
    std::thread m_thread;
};
