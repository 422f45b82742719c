// The listening side of the simulator: start and stop, the accept thread that
// owns the listening socket, and the public controls.

#include "ServerImpl.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace k4sim {

namespace {

// Runs a TCP listener on one accept thread, which alone opens, closes and polls the listening
// socket while the server runs. Control calls change shared state under one mutex, write a byte to
// a pipe to interrupt the thread's poll, and where needed wait on a condition variable until the
// change has taken effect. Each accepted client gets its own list entry and thread, joined later
// by the accept thread or at shutdown. Start and stop exclude each other through a second mutex,
// always taken before the first.
constexpr int LISTEN_BACKLOG = 16;

[[noreturn]] void throwErrno(const std::string& what)
{
    throw std::runtime_error("k4sim: " + what + ": " + std::strerror(errno));
}

// A TCP socket bound to the address, not yet listening; -1 and errno on failure.
int boundSocket(const sockaddr_in& address)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // Without this the port could not be bound again while connections accepted on it are still
    // open or in TIME_WAIT, which is the case when refusal is switched at run time.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // close() may overwrite errno, and the caller builds its message from it.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace

// Makes the accept thread's poll() return. The result of the write can be ignored: the pipe does
// not block, and when it is full there are already bytes waiting to wake the thread. Change the
// state first, then call this.
void Server::Impl::wake()
{
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite, &byte, 1);
}

// Brings the socket in line with options.refuseConnections; called on the accept thread with the
// mutex held. A listenFd of -1, left by a failed bind, is tried again the next time listening is
// wanted.
void Server::Impl::applyListenState()
{
    const bool wantListening = !options.refuseConnections;
    listenError.clear();
    if (wantListening && !listening) {
        if (listenFd < 0)
            listenFd = boundSocket(boundAddress);
        if (listenFd >= 0 && ::listen(listenFd, LISTEN_BACKLOG) == 0) {
            listening = true;
        } else {
            listenError = std::string("cannot listen again: ") + std::strerror(errno);
            // Puts the option back to what is really in force; the waiting
            // setRefuseConnections(false) finds listenError and throws.
            options.refuseConnections = true;
        }
    } else if (!wantListening && listening) {
        // A listening socket cannot stop listening; a fresh bound one keeps
        // the port while connect() is refused.
        ::close(listenFd);
        listenFd = boundSocket(boundAddress);
        listening = false;
    }
    // One pass answers all requests so far: if requests 3 and 4 came in before the thread woke,
    // listenApplied goes straight to 4 and both callers return.
    listenApplied = listenRequests;
    changed.notify_all();
}

void Server::Impl::reapFinished()
{
    std::list<Connection> done;
    {
        std::lock_guard lock(mutex);
        for (auto it = connections.begin(); it != connections.end();) {
            // Taken before the splice, which moves the node into the other list; stepping on from
            // it afterwards would walk that list instead.
            auto next = std::next(it);
            if (it->finished)
                done.splice(done.end(), connections, it);
            it = next;
        }
    }
    // Joined outside the mutex, so a thread that still needs the mutex on its way out cannot
    // deadlock with this one.
    for (Connection& c : done)
        c.thread.join();
}

void Server::Impl::acceptLoop()
{
    for (;;) {
        int fd;
        {
            std::lock_guard lock(mutex);
            if (stopping)
                return;
            if (listenApplied != listenRequests)
                applyListenState();
            // The copy stays valid after the unlock, because only this thread replaces the socket
            // until stop() has joined it.
            fd = listening ? listenFd : -1;
        }
        std::array<pollfd, 2> fds{{{wakeRead, POLLIN, 0}, {fd, POLLIN, 0}}};
        if (::poll(fds.data(), fd >= 0 ? 2 : 1, -1) < 0)
            continue;
        // Emptied before the state is read again at the top of the loop, so a wake that arrives
        // later leaves a byte for the next poll().
        char drain[64];
        while (::read(wakeRead, drain, sizeof drain) > 0) {
        }
        reapFinished();
        if (fd < 0 || !(fds[1].revents & POLLIN))
            continue;
        // The listening socket is non-blocking, so if the client has gone since poll(), this fails
        // instead of hanging the thread.
        const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            // Out of descriptors or memory the pending connection stays
            // queued and poll() would wake at once again: wait a little
            // (or for stop()) instead of spinning.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                ::poll(fds.data(), 1, 100);
            continue;
        }
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::lock_guard lock(mutex);
        // Checked again because stop() may have run since the top of the loop; a connection added
        // now would miss its shutdown() and keep stop() waiting in join().
        if (stopping) {
            ::close(client);
            return;
        }
        ++observed.connections;
        ++observed.openConnections;
        // A list entry keeps its address while others come and go, so the thread can hold a
        // pointer to it.
        Connection& c = connections.emplace_back();
        c.serial = ++acceptedCount;
        c.fd = client;
        c.thread = std::thread(&Impl::serve, this, &c, client);
    }
}

Server::Server(Options options) : m(std::make_unique<Impl>(std::move(options))) {}

Server::~Server()
{
    stop();
}

void Server::start()
{
    std::lock_guard life(m->lifecycle);
    if (m->running)
        return;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    bool refuse;
    {
        std::lock_guard lock(m->mutex);
        address.sin_port = htons(m->options.port);
        if (::inet_pton(AF_INET, m->options.bindAddress.c_str(), &address.sin_addr) != 1)
            throw std::runtime_error("k4sim: not an IPv4 address: " + m->options.bindAddress);
        refuse = m->options.refuseConnections;
    }
    const int fd = boundSocket(address);
    if (fd < 0)
        throwErrno("cannot bind to " + m->options.bindAddress + ":" +
                   std::to_string(ntohs(address.sin_port)));
    // Reads back the address really bound. With port 0 the system has picked one, and keeping it
    // in boundAddress lets a later rebind use the same port.
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        (!refuse && ::listen(fd, LISTEN_BACKLOG) != 0)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        throwErrno("cannot listen");
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(fd);
        throwErrno("cannot make a pipe");
    }

    std::lock_guard lock(m->mutex);
    m->boundAddress = address;
    m->boundPort = ntohs(address.sin_port);
    m->listenFd = fd;
    m->listening = !refuse;
    m->listenRequests = m->listenApplied = 0;
    m->wakeRead = wake[0];
    m->wakeWrite = wake[1];
    m->noise = NoiseModel(m->options.seed);
    m->startedAt = SteadyClock::now();
    m->stopping = false;
    m->running = true;
    // Started last and with the mutex held, so the loop first sees the state complete.
    m->acceptThread = std::thread(&Impl::acceptLoop, m.get());
}

void Server::stop()
{
    std::lock_guard life(m->lifecycle);
    {
        std::lock_guard lock(m->mutex);
        if (!m->running)
            return;
        m->stopping = true;
        // shutdown() ends blocked reads but keeps the descriptor allocated, so its number cannot
        // be reused while the connection's thread still holds it.
        for (Impl::Connection& c : m->connections)
            if (c.fd >= 0)
                ::shutdown(c.fd, SHUT_RDWR);
        m->wake();
    }
    // The mutex is free here, since the accept loop needs it to notice `stopping`.
    m->acceptThread.join();
    // The accept thread adds no connection once it has seen `stopping`.
    for (Impl::Connection& c : m->connections)
        c.thread.join();

    std::lock_guard lock(m->mutex);
    m->connections.clear();
    if (m->listenFd >= 0)
        ::close(m->listenFd);
    ::close(m->wakeRead);
    ::close(m->wakeWrite);
    m->listenFd = m->wakeRead = m->wakeWrite = -1;
    m->listening = false;
    m->running = false;
    m->changed.notify_all();
}

std::uint16_t Server::port() const
{
    std::lock_guard lock(m->mutex);
    return m->boundPort;
}

Observed Server::observed() const
{
    std::lock_guard lock(m->mutex);
    return m->observed;
}

void Server::clearObserved()
{
    std::lock_guard lock(m->mutex);
    // The open count describes live links, not history, so it survives the clearing.
    const int open = m->observed.openConnections;
    m->observed = Observed{};
    m->observed.openConnections = open;
}

void Server::setSilent(bool silent)
{
    std::lock_guard lock(m->mutex);
    m->silent = silent;
}

void Server::setRefuseConnections(bool refuse)
{
    std::unique_lock lock(m->mutex);
    m->options.refuseConnections = refuse;
    // With no accept thread to wait for, the stored option is enough: start() reads it.
    if (!m->running)
        return;
    const std::uint64_t request = ++m->listenRequests;
    m->wake();
    m->changed.wait(lock, [&] { return m->listenApplied >= request || m->stopping; });
    if (!refuse && !m->listenError.empty())
        throw std::runtime_error("k4sim: " + m->listenError);
}

void Server::closeAllConnections()
{
    std::unique_lock lock(m->mutex);
    for (Impl::Connection& c : m->connections)
        if (c.fd >= 0)
            ::shutdown(c.fd, SHUT_RDWR);
    // Only the connections open now: a client that reconnects at once must
    // not keep this call waiting for its new link to end.
    const std::uint64_t lastClosed = m->acceptedCount;
    // Entries already reaped from the list count as ended. With three accepted so far lastClosed
    // is 3, and a reconnecting client gets serial 4 and is ignored.
    m->changed.wait(lock, [&] {
        return std::all_of(
            m->connections.begin(), m->connections.end(),
            [&](const Impl::Connection& c) { return c.finished || c.serial > lastClosed; });
    });
}

void Server::resetAllConnections()
{
    std::unique_lock lock(m->mutex);
    for (Impl::Connection& c : m->connections) {
        if (c.fd < 0)
            continue;
        // A zero linger makes the close send RST; shutting the reading side
        // ends the connection's loop without sending anything first.
        const linger abort{1, 0};
        ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        // Set before the shutdown that wakes the connection's thread.
        c.reset = true;
        ::shutdown(c.fd, SHUT_RD);
    }
    const std::uint64_t lastReset = m->acceptedCount;
    m->changed.wait(lock, [&] {
        return std::all_of(
            m->connections.begin(), m->connections.end(),
            [&](const Impl::Connection& c) { return c.finished || c.serial > lastReset; });
    });
}

void Server::setSilentAfterSec(int seconds)
{
    m->set(&Options::silentAfterSec, seconds);
}

void Server::setCloseAfterSec(int seconds)
{
    m->set(&Options::closeAfterSec, seconds);
}

void Server::setByteByByte(bool on)
{
    m->set(&Options::byteByByte, on);
}

void Server::setTelnetNegotiation(bool on)
{
    m->set(&Options::telnetNegotiation, on);
}

void Server::setNoSeparators(bool on)
{
    m->set(&Options::noSeparators, on);
}

void Server::setHighBytes(bool on)
{
    m->set(&Options::highBytes, on);
}

void Server::setEchoReceived(bool on)
{
    m->set(&Options::echoReceived, on);
}

void Server::setFrequencyHz(std::int64_t hz)
{
    m->set(&Options::frequencyHz, hz);
}

void Server::setFixedReadingDbm(std::optional<int> dbm)
{
    std::lock_guard lock(m->mutex);
    m->fixedDbm = dbm;
}

} // namespace k4sim
