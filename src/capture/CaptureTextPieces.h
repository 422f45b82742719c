#pragma once
// The text of a capture file as the reader parses it, in pieces that can be
// read and cut anywhere, each on its own thread: the byte-order mark decides
// the encoding, UTF-16 is narrowed to bytes as a piece is read, and a piece
// is cut to the lines that start in it, so that every line belongs to
// exactly one piece whatever the piece size. A line too long to be a row is
// not kept. Internal to the reader.

#include "CaptureFileReader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace ombrel::capture_text {

enum class TextEncoding
{
    EightBit,
    Utf16Le,
    Utf16Be
};

// Raw bytes from an offset on, callable from several threads at once: the
// count read (fewer only at the end), 0 at the end, -1 with the error's text
// on failure.
using ReadRawAt = std::function<std::ptrdiff_t(char*, std::size_t, std::uint64_t, QString&)>;

// The text bytes of a raw source of a known size: the byte-order mark taken
// off, UTF-16 narrowed to one byte per code unit (ASCII as it is, everything
// else 0x80), 8-bit text passed through.
class CaptureText
{
public:
    CaptureText(ReadRawAt readRawAt, std::uint64_t rawSize)
        : m_readRawAt(std::move(readRawAt)), m_rawSize(rawSize)
    {}

    // Reads the first bytes and decides the encoding; false on failure.
    bool start(QString& error);
    TextEncoding encoding() const { return m_encoding; }
    // Text bytes in the raw size (a lone byte at the end of UTF-16 is none).
    std::uint64_t size() const { return m_size; }

    // Text [offset, offset + count) into out: the count read, fewer where the
    // source ended early, -1 on failure. raw is the caller's room for UTF-16
    // (2 * count bytes), regrown when needed.
    std::ptrdiff_t read(char* out, std::uint64_t offset, std::size_t count,
                        std::unique_ptr<char[]>& raw, std::size_t& rawCapacity,
                        QString& error) const;

private:
    std::ptrdiff_t readRaw(char* out, std::size_t count, std::uint64_t offset,
                           QString& error) const;

    ReadRawAt m_readRawAt;
    std::uint64_t m_rawSize;
    TextEncoding m_encoding = TextEncoding::EightBit;
    std::uint64_t m_markBytes = 0;
    std::uint64_t m_size = 0;
};

// Room for one piece and the lines that reach past its end, reused piece
// after piece by one thread.
struct PieceRoom
{
    std::unique_ptr<char[]> text;
    std::size_t textCapacity = 0;
    std::unique_ptr<char[]> raw;
    std::size_t rawCapacity = 0;
};

struct PieceLines
{
    // Whole lines: they start in the piece, and the last one ends at a line
    // end or at the text's end. Empty when no line starts in the piece.
    std::string_view lines;
    bool endedEarly = false; // the source ended before the text's size
    bool failed = false;     // a read failed; error says why
};

// Piece `index` of pieces of chunkBytes of the text (index * chunkBytes <
// text.size()): the lines whose first byte lies in it. A line starts at the
// text's start and after every CR and LF (so CR LF makes an empty line,
// which holds no reading either). The last line is read on past the piece's
// end as far as it goes, but no further than the longest row: a longer one
// is left out.
PieceLines ReadPieceLines(const CaptureText& text, std::uint64_t index, std::size_t chunkBytes,
                          PieceRoom& room, QString& error);

// Reads a whole raw source of rawSize bytes in pieces of chunkBytes and
// parses it, on a few threads for a long one, appending the points in the
// order of the rows. It ends where the source ends early. False on a read
// failure, with the error's text of the first piece, in file order, whose
// read failed (what was read is then of no use).
bool ParseCaptureText(const ReadRawAt& readRawAt, std::uint64_t rawSize, std::size_t chunkBytes,
                      CaptureRowPath path, CaptureThreads threads, CapturePoints& points,
                      QString& error);

} // namespace ombrel::capture_text
