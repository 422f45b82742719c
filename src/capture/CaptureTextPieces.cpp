/*
 * Turns a capture's raw bytes into a text where one position is one byte, and cuts that text into
 * pieces that each give whole lines. CaptureText::start must succeed first: it sets the mark
 * length, encoding and size on which read bases its offsets. ReadPieceLines fetches through read,
 * which fetches through readRaw, so short reads and errors travel up the same way. A line goes to
 * the piece in which it starts, and only the buffers in room outlive a call, so pieces can be read
 * in any order.
 */
#include "CaptureTextPieces.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace ombrel::capture_text {

namespace {

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

// Repeats short reads until count bytes are there. A source that ends before m_rawSize gives a
// smaller count, not an error; -1 is kept for a failed read.
std::ptrdiff_t CaptureText::readRaw(char* out, std::size_t count, std::uint64_t offset,
                                    QString& error) const
{
    if (offset >= m_rawSize)
        return 0;
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, m_rawSize - offset));
    std::size_t got = 0;
    while (got < count) {
        const std::ptrdiff_t n = m_readRawAt(out + got, count - got, offset + got, error);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<std::ptrdiff_t>(got);
}

bool CaptureText::start(QString& error)
{
    char head[3];
    const std::ptrdiff_t n = readRaw(head, sizeof head, 0, error);
    if (n < 0)
        return false;
    const std::string_view mark(head, static_cast<std::size_t>(n));
    if (mark.starts_with("\xEF\xBB\xBF")) {
        m_markBytes = 3;
    } else if (mark.starts_with("\xFF\xFE")) {
        m_encoding = TextEncoding::Utf16Le;
        m_markBytes = 2;
    } else if (mark.starts_with("\xFE\xFF")) {
        m_encoding = TextEncoding::Utf16Be;
        m_markBytes = 2;
    }
    // The min keeps the unsigned difference from wrapping. In UTF-16 an odd last byte is no whole
    // unit and is not counted.
    const std::uint64_t body = m_rawSize - std::min(m_rawSize, m_markBytes);
    m_size = m_encoding == TextEncoding::EightBit ? body : body / 2;
    return true;
}

// Offset and count are in text positions. In UTF-16 position 10 lies at raw byte 2 + 2 * 10 = 22,
// so any position is reached without decoding what precedes it.
std::ptrdiff_t CaptureText::read(char* out, std::uint64_t offset, std::size_t count,
                                 std::unique_ptr<char[]>& raw, std::size_t& rawCapacity,
                                 QString& error) const
{
    if (offset >= m_size)
        return 0;
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, m_size - offset));
    if (m_encoding == TextEncoding::EightBit)
        return readRaw(out, count, m_markBytes + offset, error);
    if (rawCapacity < 2 * count) {
        raw = std::make_unique_for_overwrite<char[]>(2 * count);
        rawCapacity = 2 * count;
    }
    const std::ptrdiff_t n = readRaw(raw.get(), 2 * count, m_markBytes + 2 * offset, error);
    if (n < 0)
        return -1;
    // Half a unit at an early end of the source is dropped.
    const std::size_t units = static_cast<std::size_t>(n) / 2;
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.get());
    const bool bigEndian = m_encoding == TextEncoding::Utf16Be;
    for (std::size_t i = 0; i < units; ++i) {
        const unsigned hi = bytes[2 * i + (bigEndian ? 0 : 1)];
        const unsigned lo = bytes[2 * i + (bigEndian ? 1 : 0)];
        // Every other unit becomes one 0x80, so positions stay aligned and no half of a unit can
        // pass for a comma or a line end.
        out[i] = hi == 0 && lo < 0x80 ? static_cast<char>(lo) : static_cast<char>(0x80);
    }
    return static_cast<std::ptrdiff_t>(units);
}

// With chunkBytes 8, "ab\ncdefg\nhi\n" gives "ab\ncdefg" for piece 0, which reads past its end to
// finish the line, and "hi" for piece 1, which skips the tail at position 8. The piece must not
// begin past the text's size, since end - from is unsigned.
PieceLines ReadPieceLines(const CaptureText& text, std::uint64_t index, std::size_t chunkBytes,
                          PieceRoom& room, QString& error)
{
    PieceLines result;
    const std::uint64_t size = text.size();
    const std::uint64_t begin = index * chunkBytes;
    const std::uint64_t end = std::min<std::uint64_t>(begin + chunkBytes, size);
    // The byte before the piece tells whether a line starts at its first.
    const std::uint64_t from = begin == 0 ? 0 : begin - 1;
    // Sized once for the piece and the longest run past it, because the pointers below must stay
    // valid while more is read.
    const std::size_t needed = static_cast<std::size_t>(end - from) + CAPTURE_MAX_LINE_BYTES + 1;
    if (room.textCapacity < needed) {
        room.text = std::make_unique_for_overwrite<char[]>(needed);
        room.textCapacity = needed;
    }
    char* const buffer = room.text.get();
    // Text positions to the buffer and back.
    const auto at = [&](std::uint64_t position) { return buffer + (position - from); };
    const auto positionOf = [&](const char* p) {
        return from + static_cast<std::uint64_t>(p - buffer);
    };

    const std::ptrdiff_t n = text.read(buffer, from, static_cast<std::size_t>(end - from), room.raw,
                                       room.rawCapacity, error);
    if (n < 0) {
        result.failed = true;
        return result;
    }
    std::uint64_t have = from + static_cast<std::uint64_t>(n);
    result.endedEarly = have < end;
    // Lines start in the piece after the line ends at [from, owned - 1),
    // and at the text's start.
    const std::uint64_t owned = std::min(end, have);
    if (owned <= from)
        return result; // nothing of the piece was there
    const char* const lo = at(from);
    const char* const hi = at(owned - 1);
    const char* const firstEnd = std::find_if(lo, hi, isLineEnd);
    if (firstEnd == hi && begin != 0)
        return result; // all inside a line that started before
    const std::uint64_t first = begin == 0 ? 0 : positionOf(firstEnd) + 1;
    std::uint64_t last = first;
    // Without a line end in range, which only the first piece gets this far with, its single line
    // is also the last.
    if (firstEnd != hi) {
        const char* lastStart = hi;
        while (!isLineEnd(lastStart[-1]))
            --lastStart; // stops past firstEnd at the latest
        last = positionOf(lastStart);
    }

    // The last line's end: in what was read, or past the piece, no further
    // than the longest row. A source that ends past the piece ends the last
    // line there; the pieces after it hold no line start before that end.
    char* lineEnd = std::find_if(at(last), at(have), isLineEnd);
    const std::uint64_t limit = std::min<std::uint64_t>(last + CAPTURE_MAX_LINE_BYTES + 1, size);
    bool sourceEnded = result.endedEarly;
    // Steps grow from 256 bytes, as the line end is usually near. Reading one byte beyond the
    // longest row is enough to tell that the line is too long.
    for (std::size_t step = 256; lineEnd == at(have) && have < limit && !sourceEnded; step *= 4) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(limit - have, step));
        const std::ptrdiff_t more =
            text.read(at(have), have, want, room.raw, room.rawCapacity, error);
        if (more < 0) {
            result.failed = true;
            return result;
        }
        sourceEnded = static_cast<std::size_t>(more) < want;
        const std::uint64_t before = have;
        have += static_cast<std::uint64_t>(more);
        lineEnd = std::find_if(at(before), at(have), isLineEnd);
    }
    std::uint64_t stop;
    if (lineEnd != at(have))
        stop = positionOf(lineEnd);
    else if (have == size || sourceEnded)
        stop = have; // the text ends in this line
    else
        stop = last; // longer than any row: left out
    // The view points into room.text, so it holds only until room is used again. The last line's
    // own end is left out.
    result.lines = std::string_view(at(first), static_cast<std::size_t>(stop - first));
    return result;
}

} // namespace ombrel::capture_text
