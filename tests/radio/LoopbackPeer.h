#pragma once
// Test support: the far end of a real TCP connection on 127.0.0.1, on an
// ephemeral port, standing in for the radio. It accepts connections one
// after another, records every byte it receives (Telnet included, raw) and
// sends or closes on request. It runs one thread of its own; every public
// call is thread-safe and every wait ends at a deadline.

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ombrel::test {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds WAIT_LIMIT = 5s;

class LoopbackPeer
{
public:
    LoopbackPeer();
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    quint16 port() const { return m_port; }

    // Waits until `count` connections have been accepted in all.
    bool waitForConnections(int count, std::chrono::milliseconds limit = WAIT_LIMIT);
    // Waits until the current client has closed its side.
    bool waitForClientClosed(std::chrono::milliseconds limit = WAIT_LIMIT);
    // Waits until the bytes received on the current connection satisfy `done`.
    bool waitForReceived(const std::function<bool(const QByteArray&)>& done,
                         std::chrono::milliseconds limit = WAIT_LIMIT);

    QByteArray received() const; // on the current connection
    int connections() const;

    // Writes to the current client (all bytes, as one write where possible).
    void send(const QByteArray& bytes);
    // Closes the current client's connection.
    void closeClient();

private:
    void run();
    // Runs `work` on the peer's thread and waits until it has run.
    void onPeerThread(std::function<void()> work);
    void closeClientNow();

    int m_listener = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    quint16 m_port = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_work;
    bool m_stop = false;
    int m_client = -1; // peer thread only
    bool m_clientClosed = false;
    int m_connections = 0;
    QByteArray m_received;

    std::thread m_thread;
};

// A listener on 127.0.0.1 whose accept queue is full and never drained, so
// that a further connection attempt gets no answer and has to time out.
class UnansweredListener
{
public:
    UnansweredListener();
    ~UnansweredListener();
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;

    quint16 port() const { return m_port; }
    bool full() const { return m_full; }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    bool m_full = false;
    std::deque<int> m_fillers;
};

// Open file descriptors and threads of this process, for leak checks.
int OpenDescriptorCount();
int ThreadCount();

} // namespace ombrel::test
