#pragma once
// Test support: records what a K4Telnet raises, in order, with the thread
// each event came on, and lets a test wait (up to a deadline) for an event.

#include "K4Telnet.h"
#include "LoopbackPeer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ombrel::test {

class TelnetEventLog
{
public:
    struct Entry
    {
        QString name; // "status:<text>", "connected", "disconnected" or "data"
        QByteArray data;
        std::thread::id thread;
    };

    // Events that record into this log; `extra` (if set) runs after each
    // recording, on the raising thread, with the entry's name.
    K4Telnet::Events events(std::function<void(const QString&)> extra = {})
    {
        auto record = [this, extra](QString name, QByteArray data) {
            {
                std::lock_guard lock(m_mutex);
                m_entries.push_back({name, std::move(data), std::this_thread::get_id()});
                ++m_generation;
            }
            m_changed.notify_all();
            if (extra)
                extra(name);
        };
        K4Telnet::Events e;
        e.status = [record](const QString& text) { record(QStringLiteral("status:") + text, {}); };
        e.connected = [record] { record(QStringLiteral("connected"), {}); };
        e.disconnected = [record] { record(QStringLiteral("disconnected"), {}); };
        e.dataAvailable = [record](const QByteArray& bytes) {
            record(QStringLiteral("data"), bytes);
        };
        return e;
    }

    // Records a marker of the test's own, e.g. "note:handler returned".
    void note(const QString& name)
    {
        {
            std::lock_guard lock(m_mutex);
            m_entries.push_back({name, {}, std::this_thread::get_id()});
            ++m_generation;
        }
        m_changed.notify_all();
    }

    std::vector<Entry> entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

    // The names of the events other than data, in order.
    QStringList names() const
    {
        QStringList out;
        for (const Entry& e : entries())
            if (e.name != u"data")
                out << e.name;
        return out;
    }

    // Every data chunk, joined.
    QByteArray data() const
    {
        QByteArray out;
        for (const Entry& e : entries())
            if (e.name == u"data")
                out += e.data;
        return out;
    }

    bool waitFor(const std::function<bool(const TelnetEventLog&)>& done,
                 std::chrono::milliseconds limit = WAIT_LIMIT) const
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::unique_lock lock(m_mutex);
        for (;;) {
            // `done` reads the log through its own locked accessors, so it
            // runs unlocked; the generation tells whether anything came in
            // meanwhile.
            const quint64 seen = m_generation;
            lock.unlock();
            const bool ok = done(*this);
            lock.lock();
            if (ok)
                return true;
            if (!m_changed.wait_until(lock, deadline, [&] { return m_generation != seen; })) {
                lock.unlock();
                return done(*this);
            }
        }
    }

    bool waitForName(const QString& name, std::chrono::milliseconds limit = WAIT_LIMIT) const
    {
        return waitFor([&](const TelnetEventLog& log) { return log.names().contains(name); },
                       limit);
    }

    bool waitForData(const QByteArray& expected, std::chrono::milliseconds limit = WAIT_LIMIT) const
    {
        return waitFor(
                   [&](const TelnetEventLog& log) { return log.data().size() >= expected.size(); },
                   limit) &&
               data() == expected;
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Entry> m_entries;
    quint64 m_generation = 0;
};

} // namespace ombrel::test
