// K4Telnet: one TelnetSession per connection (TelnetSession.h, which also
// says how its locks work). The client keeps the current session and tears
// a session down only after its reader has been joined, so the reader never
// sees a closed descriptor or freed Telnet state.
//
// Threads: connectToRadio(), send() and disconnect() belong to the owner's
// thread. A handler on the reader thread may call disconnect() (that reader
// is then joined later, by the next connect or the destructor), as long as
// the owner's thread is not using the client at that moment. Events are
// raised with no lock held, so an event handler can never block the thread
// that tears the session down.

#include "K4Telnet.h"

#include "RadioProtocol.h"
#include "TcpStream.h"
#include "TelnetSession.h"
#include "Text.h"

#include <QList>

#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace ombrel {

namespace {

// A dotted quad with decimal pieces (leading zeros allowed, never octal).
std::optional<quint32> parseIPv4(const QString& host)
{
    if (!IPTest(host))
        return std::nullopt;
    quint32 address = 0;
    const QString trimmed = TrimSpaces(host);
    for (QStringView piece : QStringView(trimmed).split(u'.'))
        address = (address << 8) | piece.toUInt();
    return address;
}

template <typename Fn, typename... Args> void raise(const Fn& handler, Args&&... args)
{
    if (handler)
        handler(std::forward<Args>(args)...);
}

} // namespace

struct K4Telnet::Impl
{
    Events events;
    QString host;
    int port = 9200;
    int connectTimeoutMs = 2000;
    QByteArray terminalType = QByteArrayLiteral("dumb");

    std::shared_ptr<TelnetSession> session; // the current connection, open or being closed
    std::atomic<bool> open{false};          // connected() of the current session
    std::vector<std::shared_ptr<TelnetSession>> retired; // readers that closed their own session

    // Stops a session's reader and waits for it. A session closed from its
    // own reader thread (an event handler that disconnects) cannot join
    // itself; it is kept until the next connect or the destructor.
    void finish(std::shared_ptr<TelnetSession> s) // a copy: it may reset `session`
    {
        s->stopping = true;
        s->stream->shutdownBoth();
        if (session == s) {
            open = false;
            session.reset();
        }
        s->stream->wake();
        if (s->readerThread == std::this_thread::get_id()) {
            retired.push_back(s);
            return;
        }
        if (s->reader.joinable())
            s->reader.join();
    }

    void joinRetired()
    {
        for (const auto& s : retired)
            if (s->reader.joinable() && s->readerThread != std::this_thread::get_id())
                s->reader.join();
        std::erase_if(retired, [](const auto& s) { return !s->reader.joinable(); });
    }
};

K4Telnet::K4Telnet() : m(std::make_unique<Impl>()) {}

K4Telnet::~K4Telnet()
{
    if (m->session)
        m->finish(m->session);
    m->joinRetired();
}

void K4Telnet::setEvents(Events events)
{
    m->events = std::move(events);
}

void K4Telnet::setHost(const QString& host)
{
    m->host = host;
}

void K4Telnet::setPort(int port)
{
    m->port = port;
}

int K4Telnet::port() const
{
    return m->port;
}

QString K4Telnet::host() const
{
    return m->host;
}

void K4Telnet::setConnectTimeoutMs(int ms)
{
    m->connectTimeoutMs = ms;
}

void K4Telnet::setTerminalType(const QByteArray& type)
{
    m->terminalType = type;
}

bool K4Telnet::connected() const
{
    return m->open;
}

void K4Telnet::connectToRadio()
{
    if (m->open)
        throw TelnetError("Already connected.");
    m->joinRetired();

    raise(m->events.status, QStringLiteral("Connecting to ") + m->host + u'.');
    const std::optional<quint32> address = parseIPv4(m->host);
    if (!address)
        throw TelnetError("Not an IPv4 address: " + m->host.toStdString());
    if (m->port < 1 || m->port > 65535)
        throw TelnetError("Port out of range: " + std::to_string(m->port));

    auto s = std::make_shared<TelnetSession>(m->events, m->terminalType);
    try {
        s->stream =
            net::TcpStream::connect(*address, static_cast<quint16>(m->port), m->connectTimeoutMs);
    } catch (const net::SocketError& e) {
        throw TelnetError(e.what());
    }
    s->startProtocol();

    m->session = s;
    m->open = true;
    try {
        raise(m->events.status, QStringLiteral("Connected."));
        raise(m->events.connected);
    } catch (...) {
        m->finish(s);
        throw;
    }
    // A handler may have disconnected already; then there is nothing to read.
    if (m->session != s)
        return;
    try {
        s->reader = std::thread([raw = s.get()] { raw->readLoop(); });
    } catch (const std::system_error& e) {
        m->finish(s);
        throw TelnetError(e.what());
    }
}

void K4Telnet::send(const QString& text)
{
    const std::shared_ptr<TelnetSession> s = m->session;
    if (!s || !m->open)
        throw TelnetError("Not connected.");
    s->sendText(WireTextToBytes(text));
}

void K4Telnet::disconnect()
{
    const std::shared_ptr<TelnetSession> s = m->session;
    if (!s || !m->open)
        return;
    // Whatever a handler throws, the socket is closed and the reader joined.
    struct Finisher
    {
        Impl& impl;
        const std::shared_ptr<TelnetSession>& session;
        ~Finisher() { impl.finish(session); }
    } finisher{*m, s};

    raise(m->events.status, QStringLiteral("Disconnecting."));
    if (s->stopping)
        return; // the status handler disconnected already
    s->stopping = true;
    s->stream->shutdownBoth();
    m->open = false;
    raise(m->events.disconnected);
    raise(m->events.status, QStringLiteral("Disconnected."));
}

} // namespace ombrel
