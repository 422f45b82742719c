#pragma once
// The text of a capture file as the reader parses it, cut into pieces of
// whole lines: the byte-order mark decides the encoding, UTF-16 is narrowed
// to bytes in blocks, and a line too long to be a row is dropped as it
// comes. Internal to the reader.

#include "CaptureFileReader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ombrel::capture_text {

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

// One piece of text: whole lines (or, at the end, whatever is left), the
// points they hold, and the buffer they live in, reused piece after piece.
struct Piece
{
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;
    std::string_view text;
    bool last = false; // the file's end: its last line may have no ending
    CapturePoints points;
};

// Cuts the text of a source into pieces of whole lines, each read straight
// into its own buffer. A partial line at a piece's end starts the next one;
// a line grown past the longest row is no row: the rest of it, up to its
// end, is dropped as it comes rather than kept, so memory stays at the
// pieces whatever the file holds.
class LinePieces
{
public:
    LinePieces(TextSource& source, std::size_t chunkBytes)
        : m_source(source), m_chunkBytes(std::max<std::size_t>(chunkBytes, 1))
    {}

    // Fills piece with the next lines; false once nothing is left, or on a
    // read failure (failed() then).
    bool next(Piece& piece)
    {
        if (m_done)
            return false;
        const std::size_t capacity = m_chunkBytes + CAPTURE_MAX_LINE_BYTES + 1;
        if (piece.capacity < capacity) {
            piece.buffer = std::make_unique_for_overwrite<char[]>(capacity);
            piece.capacity = capacity;
        }
        char* const text = piece.buffer.get();
        for (;;) {
            std::memcpy(text, m_carry.data(), m_carry.size());
            const std::size_t carried = m_carry.size();
            const std::ptrdiff_t n = m_source.read(text + carried, m_chunkBytes);
            if (n < 0) {
                m_failed = m_done = true;
                return false;
            }
            if (n == 0) {
                m_done = true;
                piece.text = m_skipping ? std::string_view() : std::string_view(text, carried);
                piece.last = true;
                m_carry.clear();
                return true;
            }
            const std::size_t filled = carried + static_cast<std::size_t>(n);
            std::size_t start = 0;
            if (m_skipping) {
                const char* const end = text + filled;
                const char* const lineEnd =
                    std::find_if(static_cast<const char*>(text), end, isLineEnd);
                if (lineEnd == end)
                    continue; // all of it still the line too long to be a row
                m_skipping = false;
                start = static_cast<std::size_t>(lineEnd - text);
            }
            // The last line end is near the end: the scan covers a line at most.
            std::size_t complete = filled;
            while (complete > start && !isLineEnd(text[complete - 1]))
                --complete;
            const std::size_t rest = filled - complete;
            if (rest > CAPTURE_MAX_LINE_BYTES) {
                m_skipping = true;
                m_carry.clear();
            } else {
                m_carry.assign(text + complete, rest);
            }
            if (complete == start)
                continue; // no line ended in what was read
            piece.text = std::string_view(text + start, complete - start);
            piece.last = false;
            return true;
        }
    }

    bool failed() const { return m_failed; }

private:
    static bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

    TextSource& m_source;
    std::size_t m_chunkBytes;
    std::string m_carry; // the start of a line whose end is still to come
    bool m_skipping = false;
    bool m_done = false;
    bool m_failed = false;
};

} // namespace ombrel::capture_text
