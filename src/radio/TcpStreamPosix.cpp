// The POSIX implementation of TcpStream: a non-blocking socket, poll() for
// every wait, and a self-pipe as the wake-up channel.

#include "TcpStream.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace ombrel::net {

namespace {

std::string systemReason(int error)
{
    return std::system_category().message(error);
}

// Closes a descriptor unless it is -1; an interrupted close has still closed
// it on Linux, so it is never retried.
void closeQuietly(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

using SteadyClock = std::chrono::steady_clock;

// A deadline of time_point::max() waits without limit.
int remainingMs(SteadyClock::time_point deadline)
{
    if (deadline == SteadyClock::time_point::max())
        return -1;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for `events` on one descriptor until the deadline. Returns the
// revents, 0 on timeout, -1 (errno set) on failure.
int pollUntil(int fd, short events, SteadyClock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, remainingMs(deadline));
        if (rc > 0)
            return p.revents;
        if (rc == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

} // namespace

TcpStream::TcpStream(int socket, int wakeRead, int wakeWrite)
    : m_socket(socket), m_wakeRead(wakeRead), m_wakeWrite(wakeWrite)
{}

TcpStream::~TcpStream()
{
    closeQuietly(m_socket);
    closeQuietly(m_wakeRead);
    closeQuietly(m_wakeWrite);
}

std::unique_ptr<TcpStream> TcpStream::connect(quint32 ipv4, quint16 port, int timeoutMs)
{
    const auto deadline = timeoutMs > 0 ? SteadyClock::now() + std::chrono::milliseconds(timeoutMs)
                                        : SteadyClock::time_point::max();

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw SocketError(systemReason(errno));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        const int error = errno;
        closeQuietly(pipeFds[0]);
        closeQuietly(pipeFds[1]);
        throw SocketError(systemReason(error));
    }
    // From here the stream owns all three descriptors, also on failure.
    std::unique_ptr<TcpStream> stream(new TcpStream(fd, pipeFds[0], pipeFds[1]));

    // Commands are a few bytes each; they should leave at once.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(ipv4);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS && errno != EINTR)
            throw SocketError(systemReason(errno));
        const int revents = pollUntil(fd, POLLOUT, deadline);
        if (revents < 0)
            throw SocketError(systemReason(errno));
        if (revents == 0)
            throw SocketError(systemReason(ETIMEDOUT));
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            throw SocketError(systemReason(errno));
        if (error != 0)
            throw SocketError(systemReason(error));
    }
    return stream;
}

TcpStream::WaitResult TcpStream::waitReady(bool orWritable)
{
    const short socketEvents = orWritable ? POLLIN | POLLOUT : POLLIN;
    for (;;) {
        pollfd fds[2] = {{m_socket, socketEvents, 0}, {m_wakeRead, POLLIN, 0}};
        const int rc = ::poll(fds, 2, -1);
        if (rc < 0) {
            if (errno == EINTR)
                continue;
            return WaitResult::Failed;
        }
        if (fds[1].revents != 0)
            return WaitResult::Woken;
        if (fds[0].revents & POLLNVAL)
            return WaitResult::Failed;
        if (fds[0].revents & ~POLLOUT)
            return WaitResult::Readable;
        if (fds[0].revents & POLLOUT)
            return WaitResult::Writable;
    }
}

TcpStream::ReadResult TcpStream::read(char* buffer, std::size_t capacity, std::size_t& received)
{
    received = 0;
    for (;;) {
        const ssize_t n = ::recv(m_socket, buffer, capacity, 0);
        if (n > 0) {
            received = static_cast<std::size_t>(n);
            return ReadResult::Data;
        }
        if (n == 0)
            return ReadResult::Closed;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return ReadResult::WouldBlock;
        return ReadResult::Failed;
    }
}

std::size_t TcpStream::writeSome(const char* data, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::send(m_socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        throw SocketError(systemReason(errno));
    }
}

bool TcpStream::waitWritable(int timeoutMs)
{
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    const int revents = pollUntil(m_socket, POLLOUT, deadline);
    if (revents < 0)
        throw SocketError(systemReason(errno));
    // POLLERR or POLLHUP count as ready: the next write reports the reason.
    return revents != 0;
}

void TcpStream::wake()
{
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing more is needed.
    while (::write(m_wakeWrite, &byte, 1) < 0 && errno == EINTR) {
    }
}

void TcpStream::shutdownBoth()
{
    ::shutdown(m_socket, SHUT_RDWR);
}

} // namespace ombrel::net
