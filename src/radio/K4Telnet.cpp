// K4Telnet: one Session per connection. The session owns the stream, the
// libtelnet state and the reader thread; the client keeps the current
// session and tears a session down only after its reader has been joined,
// so the reader never sees a closed descriptor or freed Telnet state.
//
// Threads: connectToRadio(), send() and disconnect() belong to the owner's
// thread. A handler on the reader thread may call disconnect() (that reader
// is then joined later, by the next connect or the destructor), as long as
// the owner's thread is not using the client at that moment.
//
// Locking: the Telnet state is fed by the reader (incoming bytes) and by
// send() (outgoing text); one mutex covers it, and it is never held across
// a socket call. What libtelnet produces for the socket goes to an outgoing
// queue with a short lock of its own. One thread at a time writes the
// queue's front, with no lock held and without waiting: whoever queued bytes
// writes what the socket takes at once, the reader writes the rest as room
// appears, and send() waits for room only for a short bound, so a peer that
// stops reading costs the link, never the owner's thread. Events are raised
// with no lock held, so an event handler can never block the thread that
// tears the session down.

#include "K4Telnet.h"

#include "CompressionStartFilter.h"
#include "RadioProtocol.h"
#include "TcpStream.h"
#include "Text.h"

#include <libtelnet.h>

#include <QList>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace ombrel {

namespace {

// The longest send() waits for room in the send buffer, well under a poller
// tick. Commands are a few bytes a second, so only a peer that stopped
// reading ever hits this; the send then fails and the link is renewed.
constexpr int SEND_TIMEOUT_MS = 100;
// Negotiation answers and commands the peer has not taken yet. A peer that
// floods requests and never reads fills this; the link is then broken.
constexpr qsizetype OUTGOING_LIMIT = 64 * 1024;
constexpr std::size_t READ_CHUNK = 4096;

// Echo is accepted from the radio (it may echo, we never do); end-of-record
// both ways; the terminal type is ours to give. libtelnet refuses every
// option missing from this table.
const telnet_telopt_t TELNET_OPTIONS[] = {
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_EOR, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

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

// An exception thrown by an event handler on the reader thread has nowhere
// to go; it must not end the process.
template <typename Fn, typename... Args> void raiseFromReader(const Fn& handler, Args&&... args)
{
    if (!handler)
        return;
    try {
        handler(std::forward<Args>(args)...);
    } catch (...) {
    }
}

template <typename Fn, typename... Args> void raise(const Fn& handler, Args&&... args)
{
    if (handler)
        handler(std::forward<Args>(args)...);
}

struct Session
{
    K4Telnet::Events events;
    QByteArray terminalType;
    std::unique_ptr<net::TcpStream> stream;

    std::mutex protocolMutex; // guards telnet and incoming; never held across a socket call
    telnet_t* telnet = nullptr;
    QByteArray incoming;                      // text of the bytes being fed in
    CompressionStartFilter compressionFilter; // reader thread only

    // Guards the three below; never held across a socket call. The thread
    // that sets `writing` is the only one writing to the socket until it
    // clears it, so bytes leave in the order they were queued.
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

    Session(K4Telnet::Events e, QByteArray type)
        : events(std::move(e)), terminalType(std::move(type))
    {}
    ~Session()
    {
        if (telnet)
            telnet_free(telnet);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Called by libtelnet under protocolMutex.
    static void onTelnetEvent(telnet_t* telnet, telnet_event_t* event, void* userData)
    {
        auto* self = static_cast<Session*>(userData);
        switch (event->type) {
        case TELNET_EV_DATA:
            self->incoming.append(event->data.buffer, static_cast<qsizetype>(event->data.size));
            break;
        case TELNET_EV_SEND:
            self->queueOutgoing(event->data.buffer, event->data.size);
            break;
        case TELNET_EV_TTYPE:
            if (event->ttype.cmd == TELNET_TTYPE_SEND)
                telnet_ttype_is(telnet, self->terminalType.constData());
            break;
        default:
            break; // negotiation is answered by libtelnet itself; the rest is noise
        }
    }

    void queueOutgoing(const char* data, std::size_t size)
    {
        std::lock_guard lock(outgoingMutex);
        if (!writeError.empty())
            return; // the stream is broken; later bytes would arrive out of order
        if (outgoing.size() + static_cast<qsizetype>(size) > OUTGOING_LIMIT) {
            writeError = "The radio does not take what is sent.";
            return;
        }
        outgoing.append(data, static_cast<qsizetype>(size));
    }

    enum class Flush
    {
        Done,    // nothing left to write
        Pending, // the socket takes no more now
        Busy,    // the other thread is writing
        Broken,  // writeError is set
    };

    // Writes what the socket takes now, without waiting and with no lock
    // held during the write.
    Flush flush()
    {
        QByteArray front;
        {
            std::lock_guard lock(outgoingMutex);
            if (!writeError.empty())
                return Flush::Broken;
            if (writing)
                return Flush::Busy;
            if (outgoing.isEmpty())
                return Flush::Done;
            writing = true;
            front = outgoing;
        }
        std::size_t written = 0;
        std::string error;
        try {
            written = stream->writeSome(front.constData(), static_cast<std::size_t>(front.size()));
        } catch (const net::SocketError& e) {
            error = e.what();
        }
        std::lock_guard lock(outgoingMutex);
        writing = false;
        if (!error.empty() && writeError.empty())
            writeError = error;
        if (!writeError.empty())
            return Flush::Broken;
        // Bytes queued meanwhile went behind `front`; only its written part goes.
        outgoing.remove(0, static_cast<qsizetype>(written));
        return outgoing.isEmpty() ? Flush::Done : Flush::Pending;
    }

    bool hasOutgoing()
    {
        std::lock_guard lock(outgoingMutex);
        return writeError.empty() && !outgoing.isEmpty();
    }

    std::string brokenReason()
    {
        std::lock_guard lock(outgoingMutex);
        return writeError;
    }

    void markBroken(const std::string& reason)
    {
        std::lock_guard lock(outgoingMutex);
        if (writeError.empty())
            writeError = reason;
    }

    void readLoop()
    {
        readerThread = std::this_thread::get_id();
        char buffer[READ_CHUNK];
        QByteArray filtered;
        for (;;) {
            const auto ready = stream->waitReady(hasOutgoing());
            if (stopping || (ready != net::TcpStream::WaitResult::Readable &&
                             ready != net::TcpStream::WaitResult::Writable))
                return;
            if (ready == net::TcpStream::WaitResult::Writable) {
                if (flush() == Flush::Broken)
                    return; // no event: the owner's next send fails, the no-data watch notices
                continue;
            }
            std::size_t received = 0;
            const auto result = stream->read(buffer, sizeof buffer, received);
            if (result == net::TcpStream::ReadResult::WouldBlock)
                continue;
            if (result == net::TcpStream::ReadResult::Failed)
                return; // no event: the owner's no-data watch notices the silence
            if (result == net::TcpStream::ReadResult::Closed) {
                if (!stopping)
                    raiseFromReader(events.status, QStringLiteral("Disconnected."));
                return;
            }
            filtered.clear();
            compressionFilter.feed(buffer, received, filtered);
            QByteArray text;
            {
                std::lock_guard lock(protocolMutex);
                incoming.clear();
                telnet_recv(telnet, filtered.constData(), static_cast<size_t>(filtered.size()));
                text.swap(incoming);
            }
            if (flush() == Flush::Broken)
                return;
            if (stopping)
                return;
            if (!text.isEmpty())
                raiseFromReader(events.dataAvailable, text);
        }
    }
};

} // namespace

struct K4Telnet::Impl
{
    Events events;
    QString host;
    int port = 9200;
    int connectTimeoutMs = 2000;
    QByteArray terminalType = QByteArrayLiteral("dumb");

    std::shared_ptr<Session> session;              // the current connection, open or being closed
    std::atomic<bool> open{false};                 // connected() of the current session
    std::vector<std::shared_ptr<Session>> retired; // readers that closed their own session

    // Stops a session's reader and waits for it. A session closed from its
    // own reader thread (an event handler that disconnects) cannot join
    // itself; it is kept until the next connect or the destructor.
    void finish(std::shared_ptr<Session> s) // a copy: it may reset `session`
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

    auto s = std::make_shared<Session>(m->events, m->terminalType);
    try {
        s->stream =
            net::TcpStream::connect(*address, static_cast<quint16>(m->port), m->connectTimeoutMs);
    } catch (const net::SocketError& e) {
        throw TelnetError(e.what());
    }
    s->telnet = telnet_init(TELNET_OPTIONS, &Session::onTelnetEvent, 0, s.get());
    if (!s->telnet)
        throw TelnetError("Out of memory for the Telnet state.");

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
    const std::shared_ptr<Session> s = m->session;
    if (!s || !m->open)
        throw TelnetError("Not connected.");
    const QByteArray bytes = WireTextToBytes(text);
    {
        std::lock_guard lock(s->protocolMutex);
        telnet_send(s->telnet, bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(SEND_TIMEOUT_MS);
    for (;;) {
        const Session::Flush state = s->flush();
        if (state == Session::Flush::Done)
            return;
        if (state == Session::Flush::Broken)
            throw TelnetError(s->brokenReason());
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            // Part of the text may be on its way; what follows would arrive
            // out of order, so the stream is done for.
            s->markBroken("The radio does not take what is sent.");
            continue;
        }
        if (state == Session::Flush::Busy) {
            std::this_thread::yield(); // the reader is in a write that does not wait
            continue;
        }
        try {
            s->stream->waitWritable(static_cast<int>(left));
        } catch (const net::SocketError& e) {
            s->markBroken(e.what());
        }
    }
}

void K4Telnet::disconnect()
{
    const std::shared_ptr<Session> s = m->session;
    if (!s || !m->open)
        return;
    // Whatever a handler throws, the socket is closed and the reader joined.
    struct Finisher
    {
        Impl& impl;
        const std::shared_ptr<Session>& session;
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
