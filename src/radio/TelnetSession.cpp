#include "TelnetSession.h"

#include <libtelnet.h>

#include <chrono>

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

// Called by libtelnet under protocolMutex.
void onTelnetEvent(telnet_t* telnet, telnet_event_t* event, void* userData)
{
    auto* self = static_cast<TelnetSession*>(userData);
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

} // namespace

TelnetSession::TelnetSession(K4Telnet::Events e, QByteArray type)
    : events(std::move(e)), terminalType(std::move(type))
{}

TelnetSession::~TelnetSession()
{
    if (telnet)
        telnet_free(telnet);
}

void TelnetSession::startProtocol()
{
    telnet = telnet_init(TELNET_OPTIONS, &onTelnetEvent, 0, this);
    if (!telnet)
        throw TelnetError("Out of memory for the Telnet state.");
}

void TelnetSession::queueOutgoing(const char* data, std::size_t size)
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

TelnetSession::Flush TelnetSession::flush()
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

bool TelnetSession::hasOutgoing()
{
    std::lock_guard lock(outgoingMutex);
    return writeError.empty() && !outgoing.isEmpty();
}

std::string TelnetSession::brokenReason()
{
    std::lock_guard lock(outgoingMutex);
    return writeError;
}

void TelnetSession::markBroken(const std::string& reason)
{
    std::lock_guard lock(outgoingMutex);
    if (writeError.empty())
        writeError = reason;
}

void TelnetSession::sendText(const QByteArray& bytes)
{
    {
        std::lock_guard lock(protocolMutex);
        telnet_send(telnet, bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(SEND_TIMEOUT_MS);
    for (;;) {
        const Flush state = flush();
        if (state == Flush::Done)
            return;
        if (state == Flush::Broken)
            throw TelnetError(brokenReason());
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            // Part of the text may be on its way; what follows would arrive
            // out of order, so the stream is done for.
            markBroken("The radio does not take what is sent.");
            continue;
        }
        if (state == Flush::Busy) {
            std::this_thread::yield(); // the reader is in a write that does not wait
            continue;
        }
        try {
            stream->waitWritable(static_cast<int>(left));
        } catch (const net::SocketError& e) {
            markBroken(e.what());
        }
    }
}

void TelnetSession::readLoop()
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

} // namespace ombrel
