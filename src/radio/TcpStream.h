#pragma once
// One connected TCP byte stream on an operating-system socket, together with
// the wake-up channel that lets another thread stop a reader that is waiting
// on it. This is the only file pair of the radio library that talks to the
// socket API: a build for another platform swaps the implementation file.
// It knows nothing of Telnet or of text; callers provide any locking they
// need around concurrent writes (reads belong to one thread).

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <stdexcept>

namespace ombrel::net {

class SocketError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TcpStream
{
public:
    enum class WaitResult
    {
        Readable, // bytes, the peer's close or an error can be read now
        Writable, // asked for: the send buffer has room again
        Woken,    // wake() was called
        Failed,   // the socket cannot be waited on any more
    };
    enum class ReadResult
    {
        Data,       // `received` bytes were read
        Closed,     // the peer closed its side
        WouldBlock, // nothing there after all
        Failed,     // the connection broke
    };

    // Connects to an IPv4 address (host byte order) and port, waiting at most
    // timeoutMs (0 or less: as long as the system's own connect timeout).
    // Throws SocketError with the system's reason on failure.
    static std::unique_ptr<TcpStream> connect(quint32 ipv4, quint16 port, int timeoutMs);

    ~TcpStream(); // closes the socket and the wake-up channel
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;

    // Blocks until the socket is readable, or also writable when asked, or
    // wake() has been called (the wake-up stays set, so every later wait
    // returns Woken at once). Readable wins when both hold.
    WaitResult waitReady(bool orWritable);
    ReadResult read(char* buffer, std::size_t capacity, std::size_t& received);

    // Writes what the send buffer takes now, without waiting; returns the
    // number of bytes written (0 when the buffer is full). A closed peer
    // gives an error, never a signal. Throws SocketError on failure.
    std::size_t writeSome(const char* data, std::size_t size);
    // Waits at most timeoutMs for room in the send buffer (or an error that
    // the next write reports); false when the time ran out.
    bool waitWritable(int timeoutMs);

    // Safe from any thread while another thread waits, reads or writes.
    void wake();
    void shutdownBoth(); // both directions; blocked reads and writes return

private:
    TcpStream(int socket, int wakeRead, int wakeWrite);
    int m_socket;
    int m_wakeRead;
    int m_wakeWrite;
};

} // namespace ombrel::net
