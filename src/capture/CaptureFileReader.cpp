#include "CaptureFileReader.h"

#include "CaptureLineParser.h"
#include "CaptureTextPieces.h"
#include "LockedFile.h"

#include <QFile>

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

// A few threads that each parse one piece at a time and append its points
// to the file's, in file order (piece after piece, by turns), while the
// calling thread only reads the next pieces. Memory: a piece and its points
// per thread.
class PieceParsers
{
public:
    // Throws std::system_error when a thread cannot be had.
    PieceParsers(unsigned threads, CaptureRowPath path, CapturePoints& points)
        : m_slots(threads), m_path(path), m_points(points)
    {
        try {
            for (unsigned i = 0; i < threads; ++i)
                m_threads.emplace_back([this, i] { run(i); });
        } catch (...) {
            stop();
            throw;
        }
    }
    ~PieceParsers() { stop(); }
    PieceParsers(const PieceParsers&) = delete;
    PieceParsers& operator=(const PieceParsers&) = delete;

    // Reads and parses every piece; false on a read failure.
    bool parseAll(LinePieces& pieces)
    {
        for (std::uint64_t sequence = 0;; ++sequence) {
            Slot& slot = m_slots[sequence % m_slots.size()];
            {
                std::unique_lock lock(m_mutex);
                m_freed.wait(lock, [&] { return slot.state == State::Idle; });
            }
            if (!pieces.next(slot.piece))
                break;
            {
                const std::lock_guard lock(m_mutex);
                slot.sequence = sequence;
                slot.state = State::Queued;
            }
            slot.wake.notify_one();
        }
        std::unique_lock lock(m_mutex);
        for (Slot& slot : m_slots)
            m_freed.wait(lock, [&] { return slot.state == State::Idle; });
        if (m_failure)
            std::rethrow_exception(m_failure);
        return !pieces.failed();
    }

private:
    enum class State
    {
        Idle,
        Queued, // holds a piece to parse and append
    };
    struct Slot
    {
        Piece piece;
        State state = State::Idle;
        std::uint64_t sequence = 0;
        std::condition_variable wake; // a piece, its turn to append, or the end
    };

    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        for (Slot& slot : m_slots)
            slot.wake.notify_one();
        m_threads.clear();
    }

    void run(std::size_t index)
    {
        Slot& slot = m_slots[index];
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                slot.wake.wait(lock, [&] { return slot.state == State::Queued || m_stopping; });
                if (m_stopping)
                    return;
            }
            CapturePoints& own = slot.piece.points;
            std::exception_ptr failure;
            try {
                own.times.clear();
                own.values.clear();
                reserveFor(slot.piece.text.size(), own);
                parsePiece(slot.piece, m_path, own);
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::unique_lock lock(m_mutex);
                slot.wake.wait(lock, [&] { return m_appended == slot.sequence || m_stopping; });
                if (m_stopping)
                    return;
            }
            // Only the slot whose turn it is touches the file's points.
            try {
                if (!failure) {
                    m_points.times.insert(m_points.times.end(), own.times.begin(), own.times.end());
                    m_points.values.insert(m_points.values.end(), own.values.begin(),
                                           own.values.end());
                }
            } catch (...) {
                failure = std::current_exception();
            }
            {
                const std::lock_guard lock(m_mutex);
                if (failure && !m_failure)
                    m_failure = failure;
                ++m_appended;
                slot.state = State::Idle;
            }
            m_slots[(index + 1) % m_slots.size()].wake.notify_one();
            m_freed.notify_one();
        }
    }

    std::vector<Slot> m_slots;
    CaptureRowPath m_path;
    CapturePoints& m_points;
    std::mutex m_mutex;
    std::condition_variable m_freed; // a slot went idle
    std::uint64_t m_appended = 0;    // pieces whose points are in m_points
    std::exception_ptr m_failure;
    bool m_stopping = false;
    std::vector<std::jthread> m_threads;
};

// Reads the whole source in pieces of about chunkBytes and parses it, on a
// few threads for a long file, appending the points in file order. False on
// a read failure.
bool parseSource(const ReadRaw& readRaw, std::uint64_t sizeHint, std::size_t chunkBytes,
                 CaptureRowPath path, CaptureThreads threads, CapturePoints& points)
{
    TextSource source(readRaw);
    if (!source.start())
        return false;
    const std::uint64_t textBytes =
        source.encoding() == TextEncoding::EightBit ? sizeHint : sizeHint / 2;
    reserveFor(textBytes, points);
    // A short file needs no piece of a megabyte. The floor keeps a size that
    // was not known (0) from making tiny pieces.
    constexpr std::uint64_t SMALLEST_FULL_PIECE = 64 * 1024;
    chunkBytes = static_cast<std::size_t>(
        std::min<std::uint64_t>(chunkBytes, std::max(textBytes + 1, SMALLEST_FULL_PIECE)));
    LinePieces pieces(source, chunkBytes);

    const unsigned helpers =
        threads == CaptureThreads::Helpers ? parserThreadsFor(textBytes, chunkBytes) : 0;
    if (helpers) {
        std::unique_ptr<PieceParsers> parsers;
        try {
            parsers = std::make_unique<PieceParsers>(helpers, path, points);
        } catch (const std::system_error&) {
            // No threads to be had: the calling thread parses alone.
        }
        if (parsers)
            return parsers->parseAll(pieces);
    }
    Piece piece;
    while (pieces.next(piece))
        parsePiece(piece, path, points);
    return !pieces.failed();
}

} // namespace

CapturePoints ParseCaptureBytes(std::string_view bytes, std::size_t chunkBytes, CaptureRowPath path,
                                CaptureThreads threads)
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
        total, chunkBytes, path, threads, points);
    return points;
}

CaptureReadResult ReadCaptureFile(const QString& path)
{
    return ReadCaptureFile(QFile::encodeName(path));
}

CaptureReadResult ReadCaptureFile(const QByteArray& nativePath)
{
    CaptureReadResult result;
    LockedFile file = LockedFile::openShared(nativePath, result.error);
    // The file as it stood when it was opened: what is appended meanwhile is
    // not waited for, so a file that never stops growing still ends.
    std::uint64_t left = file.isOpen() ? file.sizeHint() : 0;
    const std::uint64_t size = left;
    const bool read = file.isOpen() &&
                      parseSource(
                          [&](char* out, std::size_t wanted) -> std::ptrdiff_t {
                              const auto n =
                                  static_cast<std::size_t>(std::min<std::uint64_t>(wanted, left));
                              if (n == 0)
                                  return 0;
                              const std::ptrdiff_t got = file.read(out, n, result.error);
                              if (got > 0)
                                  left -= static_cast<std::uint64_t>(got);
                              return got;
                          },
                          size, CAPTURE_READ_CHUNK_BYTES, CaptureRowPath::WriterRowsFirst,
                          CaptureThreads::Helpers, result.points);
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
