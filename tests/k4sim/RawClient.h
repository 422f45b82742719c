#pragma once
// Test support for the simulator's tests: a plain TCP client on 127.0.0.1
// that sees the bytes exactly as sent, Telnet and all, and bounded waits.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace k4simtest {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

inline constexpr auto DEADLINE = 3s;
inline const std::string IAC = "\xFF";

inline std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

inline bool waitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = DEADLINE)
{
    const auto end = SteadyClock::now() + limit;
    while (!condition()) {
        if (SteadyClock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Connects to the port on 127.0.0.1: the socket, or minus errno.
inline int connectTo(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    const int error = errno;
    ::close(fd);
    return -error;
}

// A plain TCP client on 127.0.0.1 that sees the bytes exactly as sent, Telnet
// and all; every wait it does is bounded by DEADLINE.
class RawClient
{
public:
    explicit RawClient(std::uint16_t port) : m_fd(connectTo(port))
    {
        if (m_fd < 0)
            throw std::runtime_error("connect failed: " + std::to_string(-m_fd));
    }
    ~RawClient() { ::close(m_fd); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    void send(const std::string& text)
    {
        ASSERT_EQ(::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(text.size()));
    }

    // Reads until `size` bytes have come, the peer closed or the deadline;
    // `reads` counts the reads that brought bytes.
    std::string read(std::size_t size, int* reads = nullptr)
    {
        std::string text;
        const auto end = SteadyClock::now() + DEADLINE;
        while (text.size() < size && SteadyClock::now() < end) {
            if (!readable(50))
                continue;
            if (!receive(text))
                break;
            if (reads)
                ++*reads;
        }
        return text;
    }

    // Everything that has already arrived.
    std::string available()
    {
        std::string text;
        while (readable(0) && receive(text)) {
        }
        return text;
    }

    // True when the peer closed within the deadline.
    bool waitForClose()
    {
        std::string ignored;
        const auto end = SteadyClock::now() + DEADLINE;
        while (SteadyClock::now() < end)
            if (readable(50) && !receive(ignored))
                return true;
        return false;
    }

    // Neither data nor a close is waiting.
    bool quietAndOpen() { return !readable(0); }

private:
    bool readable(int timeoutMs)
    {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) > 0;
    }

    // Appends what one read brings; false when the peer closed.
    bool receive(std::string& text)
    {
        char buffer[4096];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        text.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int m_fd;
};

} // namespace k4simtest
