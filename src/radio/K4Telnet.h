#pragma once
// The telnet client that holds the TCP connection to the radio. It owns the
// socket and one reader thread; Telnet option negotiation is answered inside
// (echo, end-of-record and terminal type accepted, "dumb" as the terminal
// type, every other option refused) and never reaches the program's text.
// It knows nothing of windows: its events are plain callbacks, raised on the
// thread stated for each, and the owner decides how to hand them over.
// The start of a compressed stream (refused, like every option not named
// above) is dropped before parsing, so compressed bytes stay plain data.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

namespace ombrel {

class TelnetError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class K4Telnet
{
public:
    struct Events
    {
        // Status texts: "Connecting to <host>.", "Connected.", "Disconnecting.",
        // "Disconnected.". Raised on the calling thread from connectToRadio()
        // and disconnect(), on the reader thread when the peer closes.
        std::function<void(const QString&)> status;
        // Raised on the thread that called connectToRadio(), before it returns.
        std::function<void()> connected;
        // Raised on the thread that called disconnect(), after the socket closed.
        std::function<void()> disconnected;
        // Raised on the reader thread with the bytes that arrived, Telnet
        // sequences removed; never empty.
        std::function<void(const QByteArray&)> dataAvailable;
    };

    K4Telnet();
    ~K4Telnet(); // disconnects quietly (no events) and joins the reader
    K4Telnet(const K4Telnet&) = delete;
    K4Telnet& operator=(const K4Telnet&) = delete;

    void setEvents(Events events); // before the first connect
    void setHost(const QString& host);
    void setPort(int port);
    int port() const;
    QString host() const;
    void setConnectTimeoutMs(int ms);
    void setTerminalType(const QByteArray& type); // "dumb" by default

    // Blocks for at most the connect timeout. Raises "Connecting to <host>.",
    // then on success "Connected." and the connected event, then starts the
    // reader. Throws TelnetError when no connection is made.
    void connectToRadio();

    // True while the connection is open; false as soon as disconnect() has
    // closed it. A peer that closed, or a read error, does not clear it.
    bool connected() const;

    // Writes the text's bytes (each character above 127 becomes "?", IAC is
    // escaped). Never waits long: when the peer has not taken the bytes
    // within 100 ms (it stopped reading), or the write fails, the link is
    // broken for sending and TelnetError is thrown, now and on later sends.
    void send(const QString& text);

    // Blocks. When open: raises "Disconnecting.", closes the socket, raises
    // the disconnected event, then "Disconnected."; stops the reader and
    // waits for it. Does nothing when not open. May throw TelnetError.
    void disconnect();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace ombrel
