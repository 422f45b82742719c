#include "LoopbackPeer.h"
#include "LoopbackPorts.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace ombrel::test {

namespace {

// Port and address go in network byte order. Port 0 lets bind() pick a free port.
sockaddr_in loopback(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A listening socket on 127.0.0.1 and an ephemeral port.
int listenOnLoopback(int backlog, quint16& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket() failed");
    // Bound with port 0; getsockname() then overwrites the structure with the port the kernel
    // chose, which is what the caller gets back.
    sockaddr_in a = loopback(0);
    socklen_t length = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port = ntohs(a.sin_port);
    return fd;
}

} // namespace

LoopbackPeer::LoopbackPeer()
{
    m_listener = listenOnLoopback(8, m_port);
    // Non-blocking, so that the loop emptying the pipe in run() ends when nothing is left instead
    // of waiting there.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe2() failed");
    m_wakeRead = fds[0];
    m_wakeWrite = fds[1];
    // Started last, because run() uses the listener and the pipe at once.
    m_thread = std::thread([this] { run(); });
}

// The flag is set before the byte is written: run() polls without a timeout, and without the byte
// join() would wait forever. The descriptors are closed after the join, when the thread no longer
// uses them.
LoopbackPeer::~LoopbackPeer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(m_wakeWrite, &byte, 1);
    m_thread.join();
    closeClientNow();
    ::close(m_listener);
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
}

void LoopbackPeer::run()
{
    for (;;) {
        // poll() skips negative descriptors, so the third slot stays idle until a client is filled
        // in.
        pollfd fds[3] = {{m_wakeRead, POLLIN, 0}, {m_listener, POLLIN, 0}, {-1, POLLIN, 0}};
        {
            // A client that has closed is left out: its socket would stay readable at end of file
            // and keep the loop spinning.
            std::lock_guard lock(m_mutex);
            if (!m_clientClosed)
                fds[2].fd = m_client;
        }
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents) {
            char drain[64];
            // Emptied before the queue is taken. Work is queued before its byte is written, so
            // work whose byte is read here is already in the queue.
            while (::read(m_wakeRead, drain, sizeof drain) > 0) {
            }
            std::deque<std::function<void()>> work;
            {
                std::lock_guard lock(m_mutex);
                if (m_stop)
                    return;
                // Moved out so that the work runs without the lock, which closeClientNow() and the
                // completion step in onPeerThread() take themselves.
                work.swap(m_work);
            }
            for (auto& w : work)
                w();
        }
        if (fds[1].revents) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                // A new connection replaces the old one. This comes before the lock because
                // closeClientNow() locks too.
                closeClientNow();
                std::lock_guard lock(m_mutex);
                m_client = client;
                m_clientClosed = false;
                // Received bytes are per connection, while the connection count keeps growing.
                m_received.clear();
                ++m_connections;
                m_changed.notify_all();
            }
        }
        if (fds[2].fd >= 0 && fds[2].revents) {
            char buffer[4096];
            // If a connection was accepted in this same round, m_client is newer than the socket
            // that was polled; without MSG_DONTWAIT the read could then block the thread.
            const ssize_t n = ::recv(m_client, buffer, sizeof buffer, MSG_DONTWAIT);
            // End of file or an error just marks the client as closed; the descriptor stays open
            // until the next accept, closeClient() or the destructor.
            std::lock_guard lock(m_mutex);
            if (n > 0)
                m_received.append(buffer, n);
            else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                m_clientClosed = true;
            m_changed.notify_all();
        }
    }
}

// Blocks until the work has run, which keeps the reference to the local flag valid. Must not be
// called on the peer's own thread, which would then wait for itself.
void LoopbackPeer::onPeerThread(std::function<void()> work)
{
    bool done = false;
    std::unique_lock lock(m_mutex);
    m_work.push_back([this, &done, work = std::move(work)] {
        work();
        std::lock_guard inner(m_mutex);
        done = true;
        m_changed.notify_all();
    });
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(m_wakeWrite, &byte, 1);
    // Waiting releases the mutex, so the thread can take the queue.
    m_changed.wait(lock, [&] { return done; });
}

void LoopbackPeer::closeClientNow()
{
    std::lock_guard lock(m_mutex);
    if (m_client >= 0)
        ::close(m_client);
    m_client = -1;
    m_clientClosed = true;
    m_changed.notify_all();
}

// The count is a total since construction. A connection made before the call counts as well, since
// the condition is checked before waiting.
bool LoopbackPeer::waitForConnections(int count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_connections >= count; });
}

bool LoopbackPeer::waitForClientClosed(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_clientClosed; });
}

// The predicate runs with the mutex held, so it must use its argument and not call received().
bool LoopbackPeer::waitForReceived(const std::function<bool(const QByteArray&)>& done,
                                   std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return done(m_received); });
}

QByteArray LoopbackPeer::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

int LoopbackPeer::connections() const
{
    std::lock_guard lock(m_mutex);
    return m_connections;
}

// send() may take just part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL turns a
// write to a closed connection into an error instead of a SIGPIPE that would end the test process.
// Without a client, or after an error, the remaining bytes are dropped silently.
void LoopbackPeer::send(const QByteArray& bytes)
{
    onPeerThread([this, bytes] {
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0 && m_client >= 0) {
            const ssize_t n = ::send(m_client, data, static_cast<size_t>(left), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            data += n;
            left -= n;
        }
    });
}

void LoopbackPeer::closeClient()
{
    onPeerThread([this] { closeClientNow(); });
}

UnansweredListener::UnansweredListener()
{
    // With a backlog of 0 the kernel queues one finished connection and then
    // drops every further handshake, so the attempt after that hangs. The
    // fillers are opened until one of them hangs itself.
    m_listener = listenOnLoopback(0, m_port);
    for (int i = 0; i < 16 && !m_full; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;
        // Kept open until the destructor, so that the queue stays full.
        m_fillers.push_back(fd);
        const sockaddr_in a = loopback(m_port);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0)
            continue;
        if (errno != EINPROGRESS)
            break;
        // A handshake that completes makes the socket writable and poll() returns 1, so the next
        // filler is tried. No result within 200 ms means the attempt hangs and the queue is full.
        pollfd p{fd, POLLOUT, 0};
        m_full = ::poll(&p, 1, 200) == 0;
    }
}

UnansweredListener::~UnansweredListener()
{
    for (const int fd : m_fillers)
        ::close(fd);
    ::close(m_listener);
}

// Linux lists one entry per open descriptor of the process here.
int OpenDescriptorCount()
{
    return CountProcEntries("/proc/self/fd");
}

// One entry per thread, the main thread included.
int ThreadCount()
{
    return CountProcEntries("/proc/self/task");
}

} // namespace ombrel::test
