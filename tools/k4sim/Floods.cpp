// The flood faults of the simulator: replies at full speed, a drip of
// one-byte writes, a Telnet-request flood from a peer that never reads, and
// a compression start followed by a zlib stream (built here, bit by bit,
// so the simulator needs no compression library).

#include "ServerImpl.h"

#include <algorithm>
#include <iterator>

namespace k4sim {

namespace {

const std::string BOMB_UNIT = "SMH-042;";
constexpr std::uint32_t ADLER_BASE = 65521;
// Replies per full-speed write, about 4 KiB.
constexpr int FLOOD_REPLIES_PER_WRITE = 512;
// Requests per Telnet-flood write, about 4 KiB.
constexpr int TELNET_REQUESTS_PER_WRITE = 1365;
// Options the client refuses, so that each request gets an answer.
constexpr unsigned char REFUSED_OPTIONS[] = {3, 31, 32, 33, 34, 36, 39};
constexpr unsigned char COMPRESS2 = 86;

// Writes a deflate bit stream: plain values least significant bit first,
// Huffman codes most significant bit first (RFC 1951, 3.1.1).
class BitWriter
{
public:
    explicit BitWriter(std::string start) : m_out(std::move(start)) {}
    void bits(std::uint32_t value, int count)
    {
        m_acc |= value << m_count;
        m_count += count;
        while (m_count >= 8) {
            m_out += static_cast<char>(m_acc & 0xFF);
            m_acc >>= 8;
            m_count -= 8;
        }
    }
    void code(std::uint32_t value, int length)
    {
        std::uint32_t reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((value >> i) & 1u) << (length - 1 - i);
        bits(reversed, length);
    }
    std::string finish()
    {
        if (m_count > 0)
            m_out += static_cast<char>(m_acc & 0xFF);
        m_acc = 0;
        m_count = 0;
        return std::move(m_out);
    }
    std::size_t size() const { return m_out.size(); }

private:
    std::string m_out;
    std::uint32_t m_acc = 0;
    int m_count = 0;
};

// Adler-32 of BOMB_UNIT repeated to `length` bytes, a unit at a time.
std::uint32_t BombAdler(std::uint64_t length)
{
    std::uint64_t sum = 0, weighted = 0;
    const std::uint64_t unit = BOMB_UNIT.size();
    for (std::size_t i = 0; i < unit; ++i) {
        sum += static_cast<unsigned char>(BOMB_UNIT[i]);
        weighted += (unit - i) * static_cast<unsigned char>(BOMB_UNIT[i]);
    }
    std::uint64_t a = 1, b = 0;
    for (std::uint64_t done = 0; done < length / unit; ++done) {
        b = (b + unit * a + weighted) % ADLER_BASE;
        a = (a + sum) % ADLER_BASE;
    }
    for (std::uint64_t i = 0; i < length % unit; ++i) {
        a = (a + static_cast<unsigned char>(BOMB_UNIT[i])) % ADLER_BASE;
        b = (b + a) % ADLER_BASE;
    }
    return static_cast<std::uint32_t>((b << 16) | a);
}

} // namespace

std::string DeflateBomb(std::size_t bytes)
{
    BitWriter out(std::string("\x78\x01", 2)); // zlib header: deflate, no dictionary
    out.bits(1, 1);                            // the last block ...
    out.bits(1, 2);                            // ... with the fixed Huffman codes
    for (char c : BOMB_UNIT)                   // literals 0..143: 8-bit codes from 0x30
        out.code(0x30u + static_cast<unsigned char>(c), 8);
    std::uint64_t length = BOMB_UNIT.size();
    // Each copy of 258 bytes from 8 back costs 14 bits: length code 285
    // (8 bits), distance code 5 (5 bits) and its extra bit.
    while (out.size() + 8 < bytes) {
        out.code(0xC0u + (285 - 280), 8);
        out.code(5, 5);
        out.bits(1, 1);
        length += 258;
    }
    out.code(0, 7); // end of block (code 256)
    std::string stream = out.finish();
    const std::uint32_t adler = BombAdler(length);
    for (int shift = 24; shift >= 0; shift -= 8)
        stream += static_cast<char>((adler >> shift) & 0xFF);
    return stream;
}

bool Server::Impl::openWithCompressionStart(Session& s)
{
    std::int64_t bytes;
    {
        std::lock_guard lock(mutex);
        bytes = options.compressStartBytes;
    }
    if (bytes <= 0)
        return true;
    using namespace telnet;
    std::string start = {char(IAC), char(SB), char(COMPRESS2), char(IAC), char(SE)};
    return send(s, start + DeflateBomb(static_cast<std::size_t>(bytes)));
}

bool Server::Impl::sendFloods(Session& s, const Faults& f, int& waitMs)
{
    if (f.floodReplies) {
        std::string block;
        const std::string reply = FormatSMH(reading());
        for (int i = 0; i < FLOOD_REPLIES_PER_WRITE; ++i)
            block += reply;
        {
            std::lock_guard lock(mutex);
            if (options.noSeparators)
                std::erase(block, ';');
        }
        if (!send(s, block))
            return false;
        waitMs = 0;
    }
    if (f.dripBytesPerSec > 0) {
        const auto now = SteadyClock::now();
        const auto gap = std::chrono::microseconds(1'000'000 / f.dripBytesPerSec);
        if (now >= s.nextDrip) {
            if (s.drip.empty())
                s.drip = FormatSMH(reading());
            if (!send(s, s.drip.substr(0, 1)))
                return false;
            s.drip.erase(0, 1);
            // A late byte does not make the next ones come in a burst.
            s.nextDrip = std::max(s.nextDrip + gap, now);
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(s.nextDrip - SteadyClock::now())
                .count();
        waitMs = std::min(waitMs, static_cast<int>(std::max<long long>(left, 0)));
    }
    return true;
}

bool Server::Impl::sendTelnetFlood(Session& s)
{
    using namespace telnet;
    std::string block;
    block.reserve(TELNET_REQUESTS_PER_WRITE * 3);
    for (int i = 0; i < TELNET_REQUESTS_PER_WRITE; ++i) {
        block += char(IAC);
        block += char(DO);
        block += char(REFUSED_OPTIONS[i % std::size(REFUSED_OPTIONS)]);
    }
    return send(s, block);
}

void Server::setFloodReplies(bool on)
{
    m->set(&Options::floodReplies, on);
}

void Server::setDripBytesPerSec(int bytesPerSec)
{
    m->set(&Options::dripBytesPerSec, bytesPerSec);
}

void Server::setHugeReplyBytes(std::int64_t bytes)
{
    m->set(&Options::hugeReplyBytes, bytes);
}

void Server::setTelnetFlood(bool on)
{
    m->set(&Options::telnetFlood, on);
}

void Server::setCompressStartBytes(std::int64_t bytes)
{
    m->set(&Options::compressStartBytes, bytes);
}

} // namespace k4sim
