#include "CaptureFileReader.h"

#include "CaptureLineParser.h"
#include "LockedFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>

namespace ombrel {

namespace {

// Rows with a reading, as the writer writes them, take at least this many
// bytes ("2025-01-31,12:00:00,5,5.0" and CR LF); the points are reserved
// for that many rows in the file, so they are allocated once.
constexpr std::uint64_t SHORTEST_ROW_BYTES = 27;

enum class TextEncoding
{
    EightBit,
    Utf16Le,
    Utf16Be
};

// A source of raw bytes: the count read, 0 at the end, -1 on failure.
using ReadRaw = std::function<std::ptrdiff_t(char*, std::size_t)>;

// The text bytes of a raw source: the byte-order mark taken off, UTF-16
// narrowed to one byte per code unit (ASCII as it is, everything else 0x80),
// 8-bit text passed through.
class TextSource
{
public:
    explicit TextSource(ReadRaw readRaw) : m_readRaw(std::move(readRaw)) {}

    // Reads the first bytes and decides the encoding; false on failure.
    bool start()
    {
        while (m_carrySize < 3) {
            const std::ptrdiff_t n = m_readRaw(m_carry.data() + m_carrySize, 3 - m_carrySize);
            if (n < 0)
                return false;
            if (n == 0)
                break;
            m_carrySize += static_cast<std::size_t>(n);
        }
        const std::string_view head(m_carry.data(), m_carrySize);
        if (head.starts_with("\xEF\xBB\xBF")) {
            dropCarry(3);
        } else if (head.starts_with("\xFF\xFE")) {
            m_encoding = TextEncoding::Utf16Le;
            dropCarry(2);
        } else if (head.starts_with("\xFE\xFF")) {
            m_encoding = TextEncoding::Utf16Be;
            dropCarry(2);
        }
        return true;
    }

    TextEncoding encoding() const { return m_encoding; }

    // Up to size text bytes into out (size > 0): the count, 0 at the end,
    // -1 on failure.
    std::ptrdiff_t read(char* out, std::size_t size)
    {
        if (m_encoding == TextEncoding::EightBit) {
            if (m_carrySize == 0)
                return m_readRaw(out, size);
            const std::size_t n = std::min(size, m_carrySize);
            std::memcpy(out, m_carry.data(), n);
            dropCarry(n);
            return static_cast<std::ptrdiff_t>(n);
        }
        return readUtf16(out, size);
    }

private:
    std::ptrdiff_t readUtf16(char* out, std::size_t size)
    {
        if (m_rawCapacity < 2 * size) {
            m_rawCapacity = 2 * size;
            m_raw = std::make_unique_for_overwrite<char[]>(m_rawCapacity);
        }
        for (;;) {
            // At most one byte of a code unit is left over from before.
            std::memcpy(m_raw.get(), m_carry.data(), m_carrySize);
            const std::ptrdiff_t n = m_readRaw(m_raw.get() + m_carrySize, 2 * size - m_carrySize);
            if (n <= 0)
                return n; // a lone byte at the end is no character
            const std::size_t bytes = m_carrySize + static_cast<std::size_t>(n);
            const std::size_t units = bytes / 2;
            const auto* raw = reinterpret_cast<const unsigned char*>(m_raw.get());
            const bool bigEndian = m_encoding == TextEncoding::Utf16Be;
            for (std::size_t i = 0; i < units; ++i) {
                const unsigned hi = raw[2 * i + (bigEndian ? 0 : 1)];
                const unsigned lo = raw[2 * i + (bigEndian ? 1 : 0)];
                out[i] = hi == 0 && lo < 0x80 ? static_cast<char>(lo) : static_cast<char>(0x80);
            }
            m_carrySize = bytes - 2 * units;
            if (m_carrySize)
                m_carry[0] = m_raw[bytes - 1];
            if (units > 0)
                return static_cast<std::ptrdiff_t>(units);
        }
    }

    void dropCarry(std::size_t n)
    {
        std::memmove(m_carry.data(), m_carry.data() + n, m_carrySize - n);
        m_carrySize -= n;
    }

    ReadRaw m_readRaw;
    TextEncoding m_encoding = TextEncoding::EightBit;
    std::array<char, 3> m_carry{};
    std::size_t m_carrySize = 0;
    std::unique_ptr<char[]> m_raw;
    std::size_t m_rawCapacity = 0;
};

// Reads the whole source in pieces of about chunkBytes and parses it; only
// a piece and one line are in memory at a time. False on a read failure.
bool parseSource(const ReadRaw& readRaw, std::uint64_t sizeHint, std::size_t chunkBytes,
                 CapturePoints& points)
{
    TextSource source(readRaw);
    if (!source.start())
        return false;
    const std::uint64_t textBytes =
        source.encoding() == TextEncoding::EightBit ? sizeHint : sizeHint / 2;
    // Room for as many rows as the file could hold, so a capture is read
    // without regrowing; capped, so that a huge file that is no capture at
    // all does not claim its size in memory before a single row is read.
    constexpr std::uint64_t MAX_RESERVED_ROWS = 16 * 1024 * 1024;
    points.times.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(textBytes / SHORTEST_ROW_BYTES + 1, MAX_RESERVED_ROWS)));
    points.values.reserve(points.times.capacity());

    CaptureLineParser parser(points);
    std::size_t capacity = std::max<std::size_t>(chunkBytes, 1);
    auto text = std::make_unique_for_overwrite<char[]>(capacity);
    std::size_t kept = 0; // the start of a line whose end is still to come
    // A line grown past the longest row is no row: the rest of it, up to its
    // end, is dropped as it comes rather than kept, so memory stays at a
    // piece (and one row) whatever the file holds.
    bool skipping = false;
    for (;;) {
        if (kept == capacity) { // a row longer than a piece
            auto bigger = std::make_unique_for_overwrite<char[]>(capacity * 2);
            std::memcpy(bigger.get(), text.get(), kept);
            text = std::move(bigger);
            capacity *= 2;
        }
        const std::ptrdiff_t n = source.read(text.get() + kept, capacity - kept);
        if (n < 0)
            return false;
        if (n == 0) {
            if (!skipping)
                parser.parseAll({text.get(), kept});
            return true;
        }
        const std::size_t filled = kept + static_cast<std::size_t>(n);
        std::size_t start = 0;
        if (skipping) {
            const char* const begin = text.get();
            const char* const end = begin + filled;
            const char* const lineEnd =
                std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
            if (lineEnd == end) {
                kept = 0;
                continue;
            }
            skipping = false;
            start = static_cast<std::size_t>(lineEnd - text.get());
        }
        const std::size_t used =
            start + parser.parseCompleteLines({text.get() + start, filled - start});
        kept = filled - used;
        if (kept > CAPTURE_MAX_LINE_BYTES) {
            skipping = true;
            kept = 0;
        }
        std::memmove(text.get(), text.get() + used, kept);
    }
}

} // namespace

CapturePoints ParseCaptureBytes(std::string_view bytes, std::size_t chunkBytes)
{
    CapturePoints points;
    const std::uint64_t total = bytes.size();
    parseSource(
        [&bytes](char* out, std::size_t size) {
            const std::size_t n = std::min(size, bytes.size());
            std::memcpy(out, bytes.data(), n);
            bytes.remove_prefix(n);
            return static_cast<std::ptrdiff_t>(n);
        },
        total, chunkBytes, points);
    return points;
}

CaptureReadResult ReadCaptureFile(const QString& path)
{
    CaptureReadResult result;
    LockedFile file = LockedFile::openShared(path, result.error);
    const bool read =
        file.isOpen() &&
        parseSource([&](char* out, std::size_t size) { return file.read(out, size, result.error); },
                    file.sizeHint(), CAPTURE_READ_CHUNK_BYTES, result.points);
    if (!read) {
        result.status = CaptureReadStatus::CannotRead;
        result.points = {};
        return result;
    }
    result.status =
        result.points.times.empty() ? CaptureReadStatus::NoReadings : CaptureReadStatus::Ok;
    return result;
}

} // namespace ombrel
