#include "CaptureFileReader.h"

#include "CaptureLineParser.h"
#include "CaptureTextPieces.h"
#include "LockedFile.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace ombrel {

namespace {

using capture_text::LinePieces;
using capture_text::Piece;
using capture_text::ReadRaw;
using capture_text::TextEncoding;
using capture_text::TextSource;

// Rows with a reading, as the writer writes them, take at least this many
// bytes ("2025-01-31,12:00:00,5,5.0" and CR LF); the points are reserved
// for that many rows in the file, so they are allocated once.
constexpr std::uint64_t SHORTEST_ROW_BYTES = 27;

// Room for as many rows as bytes of text could hold, so the points are not
// regrown; capped, so that a huge file that is no capture at all does not
// claim its size in memory before a single row is read.
void reserveFor(std::uint64_t textBytes, CapturePoints& points)
{
    constexpr std::uint64_t MAX_RESERVED_ROWS = 16 * 1024 * 1024;
    const auto rows = static_cast<std::size_t>(
        std::min<std::uint64_t>(textBytes / SHORTEST_ROW_BYTES + 1, MAX_RESERVED_ROWS));
    points.times.reserve(rows);
    points.values.reserve(rows);
}

void parsePiece(const Piece& piece, CaptureRowPath path, CapturePoints& points)
{
    CaptureLineParser parser(points, path);
    if (piece.last)
        parser.parseAll(piece.text);
    else
        parser.parseCompleteLines(piece.text);
}

// How many threads parse pieces: none for a file of a few pieces (it is
// parsed on the calling thread), a few for a long one.
unsigned parserThreadsFor(std::uint64_t textBytes, std::size_t chunkBytes)
{
    constexpr unsigned MAX_THREADS = 4;
    if (textBytes < 4 * static_cast<std::uint64_t>(std::max<std::size_t>(chunkBytes, 1)))
        return 0;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores < 2 ? 0 : std::min(cores, MAX_THREADS);
}

// A few threads that each parse one piece at a time into its own points,
// while the calling thread reads the next pieces and appends the parsed
// points in file order. Memory: a piece and its points per thread.
class PieceParsers
{
public:
    // Throws std::system_error when a thread cannot be had.
    PieceParsers(unsigned threads, CaptureRowPath path) : m_slots(threads), m_path(path)
    {
        try {
            for (unsigned i = 0; i < threads; ++i)
                m_threads.emplace_back([this, i] { run(m_slots[i]); });
        } catch (...) {
            stop();
            throw;
        }
    }
    ~PieceParsers() { stop(); }
    PieceParsers(const PieceParsers&) = delete;
    PieceParsers& operator=(const PieceParsers&) = delete;

    // Reads and parses every piece; false on a read failure.
    bool parseAll(LinePieces& pieces, CapturePoints& points)
    {
        const std::size_t count = m_slots.size();
        std::size_t started = 0;
        for (; started < count; ++started)
            if (!start(pieces, m_slots[started]))
                break;
        for (std::size_t i = 0; started > 0; i = (i + 1) % count) {
            Slot& slot = m_slots[i];
            waitUntilParsed(slot);
            if (slot.failure)
                std::rethrow_exception(slot.failure);
            const CapturePoints& more = slot.piece.points;
            points.times.insert(points.times.end(), more.times.begin(), more.times.end());
            points.values.insert(points.values.end(), more.values.begin(), more.values.end());
            if (!start(pieces, slot))
                --started;
        }
        return !pieces.failed();
    }

private:
    struct Slot
    {
        Piece piece;
        bool queued = false; // a piece waits to be parsed or is being parsed
        std::exception_ptr failure;
    };

    // Gives the slot the next piece; false when there is none.
    bool start(LinePieces& pieces, Slot& slot)
    {
        if (!pieces.next(slot.piece))
            return false;
        slot.piece.points.times.clear();
        slot.piece.points.values.clear();
        reserveFor(slot.piece.text.size(), slot.piece.points);
        {
            const std::lock_guard lock(m_mutex);
            slot.queued = true;
        }
        m_wake.notify_all();
        return true;
    }

    // Ends the threads once they have parsed what they hold.
    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_threads.clear();
    }

    void waitUntilParsed(Slot& slot)
    {
        std::unique_lock lock(m_mutex);
        m_parsed.wait(lock, [&] { return !slot.queued; });
    }

    void run(Slot& slot)
    {
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return slot.queued || m_stopping; });
                if (m_stopping)
                    return;
            }
            try {
                parsePiece(slot.piece, m_path, slot.piece.points);
            } catch (...) {
                slot.failure = std::current_exception();
            }
            {
                const std::lock_guard lock(m_mutex);
                slot.queued = false;
            }
            m_parsed.notify_all();
        }
    }

    std::vector<Slot> m_slots;
    CaptureRowPath m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_parsed;
    bool m_stopping = false;
    std::vector<std::jthread> m_threads;
};

// Reads the whole source in pieces of about chunkBytes and parses it, on a
// few threads for a long file, appending the points in file order. False on
// a read failure.
bool parseSource(const ReadRaw& readRaw, std::uint64_t sizeHint, std::size_t chunkBytes,
                 CaptureRowPath path, CapturePoints& points)
{
    TextSource source(readRaw);
    if (!source.start())
        return false;
    const std::uint64_t textBytes =
        source.encoding() == TextEncoding::EightBit ? sizeHint : sizeHint / 2;
    reserveFor(textBytes, points);
    LinePieces pieces(source, chunkBytes);

    if (const unsigned threads = parserThreadsFor(textBytes, chunkBytes)) {
        std::unique_ptr<PieceParsers> parsers;
        try {
            parsers = std::make_unique<PieceParsers>(threads, path);
        } catch (const std::system_error&) {
            // No threads to be had: the calling thread parses alone.
        }
        if (parsers)
            return parsers->parseAll(pieces, points);
    }
    Piece piece;
    while (pieces.next(piece))
        parsePiece(piece, path, points);
    return !pieces.failed();
}

} // namespace

CapturePoints ParseCaptureBytes(std::string_view bytes, std::size_t chunkBytes, CaptureRowPath path)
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
        total, chunkBytes, path, points);
    return points;
}

CaptureReadResult ReadCaptureFile(const QString& path)
{
    CaptureReadResult result;
    LockedFile file = LockedFile::openShared(path, result.error);
    const bool read =
        file.isOpen() &&
        parseSource([&](char* out, std::size_t size) { return file.read(out, size, result.error); },
                    file.sizeHint(), CAPTURE_READ_CHUNK_BYTES, CaptureRowPath::WriterRowsFirst,
                    result.points);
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
