// The connection side of the simulator: one thread per accepted connection
// reads, strips Telnet, answers each command and applies the faults.

#include "ServerImpl.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

namespace k4sim {

namespace {

// Connection threads look at the faults at least this often, so that changes
// made while running take effect without a wake-up of their own.
constexpr int FAULT_CHECK_MS = 50;
constexpr auto BYTE_PAUSE = std::chrono::milliseconds(1);

// Repeats until all is sent, since send() may take just part of it. MSG_NOSIGNAL turns a write to
// a closed connection into an error return instead of a SIGPIPE that would end the process.
bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// Reply text shaped by the faults that change what is sent.
std::string shapeReply(std::string reply, std::size_t mnemonicLength, bool highBytes,
                       bool noSeparators)
{
    if (highBytes && mnemonicLength > 0)
        reply.insert(mnemonicLength, 1, '\xB0');
    if (noSeparators)
        std::erase(reply, ';');
    return reply;
}

} // namespace

// Copies the faults that apply to this connection right now, so the caller can act on them without
// holding the mutex. The timed ones count from the moment this client connected.
Server::Impl::Faults Server::Impl::faults(const Session& s) const
{
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - s.connectedAt)
            .count();
    std::lock_guard lock(mutex);
    Faults f{silent,
             false,
             options.byteByByte,
             FAULT_CHECK_MS,
             options.floodReplies,
             options.dripBytesPerSec,
             options.telnetFlood};
    if (options.silentAfterSec > 0 && elapsedMs >= options.silentAfterSec * 1000LL)
        f.silent = true;
    if (options.closeAfterSec > 0) {
        const long long left = options.closeAfterSec * 1000LL - elapsedMs;
        f.closeNow = left <= 0;
        // Wakes the loop in time for the close: with closeAfterSec 2 and 1980 ms gone it waits 20
        // ms, not 50. The lower bound of 1 keeps out negative values, which poll() takes as no
        // timeout.
        f.msToNextCheck = static_cast<int>(std::clamp<long long>(left, 1, FAULT_CHECK_MS));
    }
    return f;
}

// Returns false when a write failed, which ends the connection. A silent session drops the bytes
// and still reports success, so it stays open and goes on reading. Call it without the mutex,
// which faults() takes.
bool Server::Impl::send(const Session& s, const std::string& bytes)
{
    const Faults f = faults(s);
    if (f.silent || bytes.empty())
        return true;
    if (!f.byteByByte)
        return writeAll(s.fd, bytes.data(), bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            std::this_thread::sleep_for(BYTE_PAUSE);
        if (!writeAll(s.fd, &bytes[i], 1))
            return false;
    }
    return true;
}

// A fixed value overrides the noise, whose time runs from startedAt and not from the moment a
// client connected.
int Server::Impl::reading()
{
    std::lock_guard lock(mutex);
    if (fixedDbm)
        return *fixedDbm;
    return noise.readingAt(std::chrono::duration<double>(SteadyClock::now() - startedAt).count());
}

// Keeps the two directions of an option apart: weAsked and weOffered mark our open DO and WILL,
// clientWill and weWill what was agreed. A WILL that answers our DO is accepted, an unprompted one
// gets DONT, and a repeat of an agreed one gets no answer. An agreed terminal type is followed by
// a request for its name, which arrives later as a subnegotiation.
bool Server::Impl::handleTelnet(Session& s, const telnet::Event& event)
{
    using namespace telnet;
    const unsigned char opt = event.option;
    if (event.kind == Event::Kind::Subnegotiation) {
        if (opt == OPT_TTYPE && !event.payload.empty() &&
            static_cast<unsigned char>(event.payload[0]) == TTYPE_IS) {
            std::lock_guard lock(mutex);
            observed.terminalType = event.payload.substr(1);
        }
        return true;
    }
    {
        std::lock_guard lock(mutex);
        observed.telnetReplies.push_back(NegotiationText(event.verb, opt));
    }
    // Answer only what changes an option's state, so that no loop can start.
    std::string answer;
    bool askTerminalType = false;
    switch (event.verb) {
    case WILL:
        if (s.weAsked[opt]) {
            s.weAsked[opt] = false;
            s.clientWill[opt] = true;
            askTerminalType = opt == OPT_TTYPE;
            if (askTerminalType)
                answer = {char(IAC),        char(SB),  char(OPT_TTYPE),
                          char(TTYPE_SEND), char(IAC), char(SE)};
        } else if (!s.clientWill[opt]) {
            answer = {char(IAC), char(DONT), char(opt)};
        }
        break;
    case WONT:
        s.weAsked[opt] = false;
        s.clientWill[opt] = false;
        break;
    case DO:
        if (s.weOffered[opt]) {
            s.weOffered[opt] = false;
            s.weWill[opt] = true;
        } else if (!s.weWill[opt]) {
            answer = {char(IAC), char(WONT), char(opt)};
        }
        break;
    default: // DONT
        s.weOffered[opt] = false;
        s.weWill[opt] = false;
        break;
    }
    // Recorded before the request is sent, so the flag is up by the time the client can react.
    if (askTerminalType) {
        std::lock_guard lock(mutex);
        observed.terminalTypeRequested = true;
    }
    return send(s, answer);
}

// Takes one command with its closing ";", which serve() guarantees, so the size is at least 1.
// Matching ignores case, but an unknown command is returned as it was typed: "xy;" gives "xy?;".
// K41, an empty command and a frequency setting get no reply.
bool Server::Impl::handleCommand(Session& s, const std::string& command)
{
    const std::string_view body(command.data(), command.size() - 1);
    const std::string name = upper(body);
    std::string reply;
    std::size_t mnemonicLength = 0;
    if (name == "FA") {
        std::lock_guard lock(mutex);
        reply = FormatFA(options.frequencyHz);
        mnemonicLength = 2;
    } else if (name.starts_with("FA") && allDigits(name.substr(2)) && name.size() <= 13) {
        std::lock_guard lock(mutex);
        // Thirteen characters leave at most 11 digits, which fit a long long, so stoll cannot
        // throw here. FA00007074000 sets 7074000.
        options.frequencyHz = std::stoll(name.substr(2));
    } else if (name == "SM") {
        reply = FormatSM(DbmToBar(reading()));
        mnemonicLength = 2;
    } else if (name == "SMH") {
        reply = FormatSMH(reading());
        mnemonicLength = 3;
        std::int64_t huge;
        {
            std::lock_guard lock(mutex);
            huge = options.hugeReplyBytes;
        }
        // Pads with spaces after the mnemonic up to the size asked for: a reply of 8 bytes and a
        // setting of 100 get 92 spaces.
        if (huge > static_cast<std::int64_t>(reply.size()))
            reply.insert(mnemonicLength, static_cast<std::size_t>(huge) - reply.size(), ' ');
    } else if (name != "K41" && !body.empty()) {
        reply = std::string(body) + "?;";
    }

    bool highBytes, noSeparators, echo;
    {
        std::lock_guard lock(mutex);
        highBytes = options.highBytes;
        noSeparators = options.noSeparators;
        echo = options.echoReceived;
    }
    if (echo) {
        const std::string line = command + "\n";
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }
    if (!reply.empty()) {
        // The order matters: escaping has to see the final data, and the end-of-record mark is
        // added after it, because a doubled IAC would read as data.
        std::string bytes =
            telnet::Escape(shapeReply(reply, mnemonicLength, highBytes, noSeparators));
        if (s.weWill[telnet::OPT_EOR])
            bytes += {char(telnet::IAC), char(telnet::EOR_MARK)};
        if (!send(s, bytes))
            return false;
    }
    // Noted after the reply went out; a command whose reply failed to send returns earlier and is
    // not listed.
    std::lock_guard lock(mutex);
    observed.commands.push_back(command);
    return true;
}

void Server::Impl::serve(Connection* connection, int fd)
{
    using namespace telnet;
    Session s(fd);
    bool open = true;

    bool telnetOpening;
    {
        std::lock_guard lock(mutex);
        telnetOpening = options.telnetNegotiation;
    }
    if (telnetOpening) {
        const std::string opening = {char(IAC),      char(WILL),      char(OPT_ECHO), char(IAC),
                                     char(DO),       char(OPT_TTYPE), char(IAC),      char(DO),
                                     char(OPT_NAWS), char(IAC),       char(WILL),     char(OPT_EOR),
                                     char(IAC),      char(DO),        char(OPT_SGA)};
        // Marks what is pending, so handleTelnet takes the client's DO or WILL as an answer
        // instead of a new request to refuse.
        s.weOffered[OPT_ECHO] = s.weOffered[OPT_EOR] = true;
        s.weAsked[OPT_TTYPE] = s.weAsked[OPT_NAWS] = s.weAsked[OPT_SGA] = true;
        open = send(s, opening);
    }
    open = open && openWithCompressionStart(s);

    std::string data;
    std::vector<Event> events;
    char buffer[4096];
    while (open) {
        const Faults f = faults(s);
        if (f.closeNow)
            break;
        if (f.telnetFlood) {
            open = sendTelnetFlood(s);
            // Goes straight back to the fault check, past poll() and recv(), so a timed close
            // still ends the flood.
            continue;
        }
        int waitMs = f.msToNextCheck;
        if (!sendFloods(s, f, waitMs))
            break;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, waitMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;

        data.clear();
        events.clear();
        s.parser.feed(std::string_view(buffer, static_cast<std::size_t>(n)), data, events);
        {
            std::lock_guard lock(mutex);
            observed.received += data;
        }
        // Telnet events of a chunk are handled before its commands, whatever their order on the
        // wire.
        for (const Event& e : events)
            open = open && handleTelnet(s, e);

        // An unfinished command waits here for more data: "FA;S" answers FA and keeps "S" until
        // "M;" arrives.
        s.pending += data;
        std::size_t end;
        while (open && (end = s.pending.find(';')) != std::string::npos) {
            // The ";" itself stops the search, so `begin` is at most `end`.
            const std::size_t begin = s.pending.find_first_not_of(" \t\r\n");
            // Leading blanks and line ends are dropped and the ";" is kept: " SM;" becomes "SM;".
            std::string command = s.pending.substr(begin, end + 1 - begin);
            s.pending.erase(0, end + 1);
            open = handleCommand(s, command);
        }
    }

    bool reset;
    {
        std::lock_guard lock(mutex);
        reset = connection->reset;
    }
    // A reset connection closes with its zero linger: the client gets RST.
    if (!reset)
        ::shutdown(fd, SHUT_WR);
    // Closing and clearing fd happen under one lock, so a thread that reads connection->fd under
    // the mutex cannot get a number the system has already given to another file.
    std::lock_guard lock(mutex);
    ::close(fd);
    connection->fd = -1;
    connection->finished = true;
    --observed.openConnections;
    changed.notify_all();
    wake(); // lets the accept thread join this thread
}

} // namespace k4sim
