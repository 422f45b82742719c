#pragma once
// One connection of the Telnet client: the stream, the libtelnet state, the
// outgoing queue and the reader thread's loop. The client (K4Telnet.cpp)
// creates a session per connection and tears it down only after its reader
// has been joined.
//
// Locking: the Telnet state is fed by the reader (incoming bytes) and by
// send() (outgoing text); protocolMutex covers it, and it is never held
// across a socket call. What libtelnet produces for the socket goes to an
// outgoing queue with a short lock of its own. One thread at a time writes
// the queue's front, with no lock held and without waiting: whoever queued
// bytes writes what the socket takes at once, the reader writes the rest as
// room appears, and send() waits for room only for a short bound, so a peer
// that stops reading costs the link, never the owner's thread.

#include "CompressionStartFilter.h"
#include "K4Telnet.h"
#include "TcpStream.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct telnet_t;

namespace ombrel {

struct TelnetSession
{
    TelnetSession(K4Telnet::Events e, QByteArray type);
    ~TelnetSession();
    TelnetSession(const TelnetSession&) = delete;
    TelnetSession& operator=(const TelnetSession&) = delete;

    // Sets up the Telnet state once `stream` is connected; throws TelnetError.
    void startProtocol();
    // The owner's send: queues the text's Telnet bytes and writes them,
    // waiting for room at most a short bound; throws TelnetError when the
    // peer does not take them or the stream is broken.
    void sendText(const QByteArray& bytes);
    // The reader thread's body: reads, strips Telnet, raises the data and
    // peer-closed events, writes what is still queued as room appears.
    void readLoop();

    enum class Flush
    {
        Done,    // nothing left to write
        Pending, // the socket takes no more now
        Busy,    // the other thread is writing
        Broken,  // writeError is set
    };
    // Writes what the socket takes now, without waiting and with no lock
    // held during the write.
    Flush flush();
    // Called by libtelnet (under protocolMutex) with bytes for the socket.
    void queueOutgoing(const char* data, std::size_t size);
    bool hasOutgoing();
    std::string brokenReason();
    void markBroken(const std::string& reason);

    K4Telnet::Events events;
    QByteArray terminalType;
    std::unique_ptr<net::TcpStream> stream;

    std::mutex protocolMutex; // guards telnet and incoming
    telnet_t* telnet = nullptr;
    QByteArray incoming;                      // text of the bytes being fed in
    CompressionStartFilter compressionFilter; // reader thread only

    // Guards the three below. The thread that sets `writing` is the only
    // one writing to the socket until it clears it, so bytes leave in the
    // order they were queued.
    std::mutex outgoingMutex;
    QByteArray outgoing;    // bytes for the socket that it has not taken yet
    bool writing = false;   // a thread is writing the front of `outgoing`
    std::string writeError; // set once: the stream is broken for writing

    std::atomic<bool> stopping{false};
    std::thread reader;
    // Set by the reader itself before it raises any event: a handler that
    // disconnects on the reader thread may run while the owner is still
    // storing `reader`, so `reader` cannot tell whose thread this is.
    std::atomic<std::thread::id> readerThread{};
};

} // namespace ombrel
