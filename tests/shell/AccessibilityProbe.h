#pragma once
// A screen reader's questions to the window, asked from a thread of their own over the
// accessibility bus (AT-SPI), as Orca asks them: the application's name, its first
// window and that window's name, again and again. The window answers on its own thread,
// so the time each round takes is how long the window leaves a screen reader waiting.
// The time that the window's thread, the asking thread and the bus's daemon stood ready to
// run while others held the processors (a busy test machine) is told apart: the window
// cannot answer faster than it and the bus are let run.
//
// Needs a session bus (dbus-run-session) with the accessibility bus behind it
// (at-spi2-core), and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 before the application starts.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <unistd.h>

class AccessibilityProbe {
public:
    // The accessibility bus's address, from the session bus; empty when there is none.
    static QString busAddress()
    {
        const QDBusMessage ask = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
            QStringLiteral("GetAddress"));
        const QDBusMessage answer = QDBusConnection::sessionBus().call(ask, QDBus::Block, 10000);
        return answer.type() == QDBusMessage::ReplyMessage ? answer.arguments().value(0).toString() : QString();
    }

    // Connects and waits until the application is registered and answers; false (with the
    // reason in `problem`) when it never does. The window answers on this thread, whose
    // events turn meanwhile.
    bool start(const QString& address)
    {
        m_schedulerStats = {QStringLiteral("/proc/self/task/%1/schedstat").arg(gettid())};
        m_stop = false;
        m_rounds = 0;
        m_longestMs = 0;
        m_longestOwnMs = 0;
        m_ready = false;
        m_failed = false;
        m_thread.reset(QThread::create([this, address] { askUntilStopped(address); }));
        m_thread->start();
        QDeadlineTimer deadline(20000);
        while (!m_ready && !m_failed && !deadline.hasExpired()) QTest::qWait(5);
        if (!m_ready && !m_failed) problem = QStringLiteral("the application never registered on the accessibility bus");
        return m_ready;
    }

    // The probe may be waiting for the window's answer: this thread's events turn until
    // it has stopped.
    void stop()
    {
        m_stop = true;
        if (m_thread) {
            while (!m_thread->wait(QDeadlineTimer(5))) QCoreApplication::processEvents();
        }
        m_thread.reset();
    }

    // Rounds asked since start(), and the longest one in milliseconds (a round left
    // unanswered counts as its timeout): as the screen reader waited, and less the time the
    // threads that carry a question waited for a processor.
    int rounds() const { return m_rounds; }
    qint64 longestMs() const { return m_longestMs; }
    qint64 longestOwnMs() const { return m_longestOwnMs; }
    QString problem;

private:
    static constexpr const char* kConnection = "korvane-accessibility-probe";

    void askUntilStopped(const QString& address)
    {
        {
            QDBusConnection bus = QDBusConnection::connectToBus(address, QString::fromLatin1(kConnection));
            if (!bus.isConnected()) {
                problem = QStringLiteral("no accessibility bus at ") + address;
                m_failed = true;
            } else {
                askOn(bus);
            }
        }
        QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnection));
    }

    void askOn(QDBusConnection& bus)
    {
        // The registry lists the applications; ours is the only one on this session.
        QDeadlineTimer deadline(20000);
        QString application;
        while (application.isEmpty() && !deadline.hasExpired() && !m_stop) {
            const Reference first = childAt(bus, {QStringLiteral("org.a11y.atspi.Registry"), kRoot}, 0);
            if (!first.service.isEmpty() && !nameOf(bus, first).isEmpty()) application = first.service;
            else QThread::msleep(50);
        }
        if (application.isEmpty()) {
            problem = QStringLiteral("the registry lists no application");
            m_failed = true;
            return;
        }
        m_schedulerStats << QStringLiteral("/proc/self/task/%1/schedstat").arg(gettid());
        const uint daemon = daemonProcessOf(bus);
        if (daemon != 0) m_schedulerStats << QStringLiteral("/proc/%1/schedstat").arg(daemon);
        m_ready = true;
        const Reference root{application, kRoot};
        while (!m_stop) {
            QElapsedTimer round;
            round.start();
            const qint64 readyBefore = readyWaitMs();
            const bool answered = !nameOf(bus, root).isEmpty() && !nameOf(bus, childAt(bus, root, 0)).isEmpty();
            const qint64 ms = answered ? round.elapsed() : kTimeoutMs;
            const qint64 ownMs = qMax<qint64>(0, ms - (readyWaitMs() - readyBefore));
            if (ms > m_longestMs) m_longestMs = ms;
            if (ownMs > m_longestOwnMs) m_longestOwnMs = ownMs;
            ++m_rounds;
            QThread::msleep(10);
        }
    }

    // How long the threads that carry a question have stood ready to run without a
    // processor, in all (the second field of their scheduler statistics, in ns).
    qint64 readyWaitMs() const
    {
        qint64 ns = 0;
        for (const QString& path : m_schedulerStats) {
            QFile stats(path);
            if (stats.open(QIODevice::ReadOnly)) ns += stats.readAll().split(' ').value(1).toLongLong();
        }
        return ns / 1000000;
    }

    // The bus daemon's process (dbus-daemon names itself by the bus's own name); 0 if unknown.
    static uint daemonProcessOf(QDBusConnection& bus)
    {
        const QDBusMessage answer = call(bus, {QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus")},
                                         QStringLiteral("org.freedesktop.DBus"),
                                         QStringLiteral("GetConnectionUnixProcessID"),
                                         {QStringLiteral("org.freedesktop.DBus")});
        return answer.type() == QDBusMessage::ReplyMessage ? answer.arguments().value(0).toUInt() : 0;
    }

    struct Reference {
        QString service;
        QString path;
    };
    static inline const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
    static constexpr int kTimeoutMs = 5000;

    static QDBusMessage call(QDBusConnection& bus, const Reference& object, const QString& interface,
                             const QString& method, const QVariantList& arguments)
    {
        QDBusMessage ask = QDBusMessage::createMethodCall(object.service, object.path, interface, method);
        ask.setArguments(arguments);
        return bus.call(ask, QDBus::Block, kTimeoutMs);
    }

    static QString nameOf(QDBusConnection& bus, const Reference& object)
    {
        if (object.service.isEmpty()) return {};
        const QDBusMessage answer = call(bus, object, QStringLiteral("org.freedesktop.DBus.Properties"),
                                         QStringLiteral("Get"),
                                         {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
        if (answer.type() != QDBusMessage::ReplyMessage) return {};
        const QString name = answer.arguments().value(0).value<QDBusVariant>().variant().toString();
        return name.isEmpty() ? QStringLiteral("(unnamed)") : name;   // an answer all the same
    }

    static Reference childAt(QDBusConnection& bus, const Reference& object, int index)
    {
        const QDBusMessage answer = call(bus, object, QStringLiteral("org.a11y.atspi.Accessible"),
                                         QStringLiteral("GetChildAtIndex"), {index});
        if (answer.type() != QDBusMessage::ReplyMessage) return {};
        const QDBusArgument structure = answer.arguments().value(0).value<QDBusArgument>();
        Reference child;
        QDBusObjectPath path;
        structure.beginStructure();
        structure >> child.service >> path;
        structure.endStructure();
        child.path = path.path();
        return child;
    }

    QStringList m_schedulerStats;   // of the window's thread, then the asking thread and the bus daemon
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_failed{false};
    std::atomic<int> m_rounds{0};
    std::atomic<qint64> m_longestMs{0};
    std::atomic<qint64> m_longestOwnMs{0};
};
