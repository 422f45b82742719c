#include "CaptureFileReader.h"

#include "CaptureLineParser.h"
#include "CaptureTextPieces.h"
#include "LockedFile.h"
#include "MemoryPages.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace ombrel {

namespace {

using capture_text::CaptureText;
using capture_text::PieceLines;
using capture_text::PieceRoom;
using capture_text::ReadPieceLines;
using capture_text::ReadRawAt;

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

// How many threads read and parse pieces, the calling one among them: one
// for a file of a few pieces, more for a longer one, each with a good many
// pieces to do, as a thread's start and its fresh room cost about as much
// as parsing a few pieces.
unsigned threadsFor(std::uint64_t pieces)
{
    constexpr unsigned MAX_THREADS = 8;
    constexpr std::uint64_t PIECES_PER_THREAD = 16;
    if (pieces < 4)
        return 1;
    const unsigned cores = std::thread::hardware_concurrency();
    const auto wanted = static_cast<unsigned>(
        std::clamp<std::uint64_t>(pieces / PIECES_PER_THREAD, 2, MAX_THREADS));
    return std::clamp(cores, 1u, wanted);
}

// Consecutive pieces read and parsed into points of their own, up to the
// first that failed or met the source's early end.
struct ParsedRun
{
    bool failed = false;     // a read failed; error says why
    bool endedEarly = false; // the source ended early
    QString error;
    std::exception_ptr failure;
};

void readAndParse(const CaptureText& text, std::uint64_t first, std::uint64_t end,
                  std::size_t chunkBytes, CaptureRowPath path, PieceRoom& room,
                  CapturePoints& points, ParsedRun& run)
{
    for (std::uint64_t index = first; index < end; ++index) {
        const PieceLines lines = ReadPieceLines(text, index, chunkBytes, room, run.error);
        if (lines.failed) {
            run.failed = true;
            return;
        }
        CaptureLineParser(points, path).parseAll(lines.lines);
        if (lines.endedEarly) {
            run.endedEarly = true;
            return;
        }
    }
}

// Threads that each take the next run of pieces, read and parse it into
// points of their own, and append those to the file's points when every
// run before has been appended: the points keep the order of the rows, and
// memory holds about a piece and its points per thread. Small pieces go in
// runs of about 4 kB, so that taking turns costs less than parsing them.
// The file ends at the first piece whose
// source ended early or whose read failed; what follows is not appended.
class PieceReaders
{
public:
    PieceReaders(const CaptureText& text, std::uint64_t pieces, std::size_t chunkBytes,
                 CaptureRowPath path, CapturePoints& points)
        : m_text(text), m_pieces(pieces), m_chunkBytes(chunkBytes),
          m_piecesPerRun(std::max<std::size_t>(1, RUN_BYTES / chunkBytes)),
          m_runs((pieces + m_piecesPerRun - 1) / m_piecesPerRun), m_path(path),
          m_points(points), m_reserved{Reserved{points.times.data(), points.times.capacity()},
                                       Reserved{points.values.data(), points.values.capacity()}}
    {}

    // Runs threads - 1 helpers and the calling thread; false on a read
    // failure, error then says why. Fewer helpers where the system gives no
    // more.
    bool run(unsigned threads, QString& error)
    {
        {
            std::vector<std::jthread> helpers;
            try {
                for (unsigned i = 1; i < threads; ++i)
                    helpers.emplace_back([this] { work(false); });
            } catch (const std::system_error&) {
                // No more threads to be had: those there are do the work.
            }
            work(true);
        }
        if (m_failure)
            std::rethrow_exception(m_failure);
        error = m_error;
        return !m_failed;
    }

private:
    static constexpr std::size_t RUN_BYTES = 4096;

    // The file's points, reserved ahead, get fresh pages as they are first
    // written, and one thread at a time appends: left to the copy, the
    // system's work for those pages would be done in turn too. So each
    // thread has the pages made ready where its points are likely to go
    // (rows before it about as many per run as in its own), while the
    // others parse. A wrong guess only costs the copy its own page faults.
    void prepareRoomFor(std::uint64_t run, std::size_t rows)
    {
        if (rows == 0 || m_regrown.load(std::memory_order_relaxed))
            return;
        for (const Reserved& reserved : m_reserved) {
            const std::uint64_t first = run * rows;
            if (first >= reserved.capacity)
                continue;
            const auto count =
                static_cast<std::size_t>(std::min<std::uint64_t>(rows, reserved.capacity - first));
            PrepareForWriting(reserved.data + first, count * sizeof(double));
        }
    }

    struct Reserved
    {
        double* data;
        std::size_t capacity;
    };

    void work(bool callingThread)
    {
        PieceRoom room;
        CapturePoints own;
        try {
            // A helper that cannot have its room leaves the pieces to the
            // others; the calling thread's failure is the reader's.
            reserveFor(m_chunkBytes * m_piecesPerRun, own);
        } catch (...) {
            if (callingThread)
                throw;
            return;
        }
        for (;;) {
            const std::uint64_t run = m_next++;
            if (run >= m_runs || m_stopped.load(std::memory_order_relaxed))
                return;
            ParsedRun parsed;
            own.times.clear();
            own.values.clear();
            try {
                const std::uint64_t first = run * m_piecesPerRun;
                readAndParse(m_text, first, std::min(first + m_piecesPerRun, m_pieces),
                             m_chunkBytes, m_path, room, own, parsed);
            } catch (...) {
                parsed.failure = std::current_exception();
            }
            prepareRoomFor(run, own.times.size());
            std::unique_lock lock(m_mutex);
            m_turn.wait(lock, [&] { return m_appended == run || m_stopped; });
            if (m_stopped)
                return;
            // Only the thread whose turn it is touches the file's points;
            // a failed read's points are not wanted.
            if (!parsed.failure && !parsed.failed) {
                try {
                    m_points.times.insert(m_points.times.end(), own.times.begin(), own.times.end());
                    m_points.values.insert(m_points.values.end(), own.values.begin(),
                                           own.values.end());
                    if (m_points.times.data() != m_reserved[0].data ||
                        m_points.values.data() != m_reserved[1].data)
                        m_regrown = true;
                } catch (...) {
                    parsed.failure = std::current_exception();
                }
            }
            if (parsed.failure) {
                m_failure = parsed.failure;
                m_stopped = true;
            } else if (parsed.failed) {
                m_failed = true;
                m_error = parsed.error;
                m_stopped = true;
            } else if (parsed.endedEarly) {
                m_stopped = true;
            }
            ++m_appended;
            m_turn.notify_all();
        }
    }

    const CaptureText& m_text;
    const std::uint64_t m_pieces;
    const std::size_t m_chunkBytes;
    const std::uint64_t m_piecesPerRun;
    const std::uint64_t m_runs;
    const CaptureRowPath m_path;
    CapturePoints& m_points;
    std::atomic<std::uint64_t> m_next{0};
    std::mutex m_mutex;
    std::condition_variable m_turn;
    std::uint64_t m_appended = 0; // runs whose points are in m_points
    std::atomic<bool> m_stopped{false};
    const Reserved m_reserved[2];       // the room of times and values
    std::atomic<bool> m_regrown{false}; // the points outgrew it
    bool m_failed = false;
    QString m_error;
    std::exception_ptr m_failure;
};

} // namespace

namespace capture_text {

bool ParseCaptureText(const ReadRawAt& readRawAt, std::uint64_t rawSize, std::size_t chunkBytes,
                      CaptureRowPath path, CaptureThreads threads, CapturePoints& points,
                      QString& error)
{
    CaptureText text(readRawAt, rawSize);
    if (!text.start(error))
        return false;
    const std::uint64_t textBytes = text.size();
    reserveFor(textBytes, points);
    // A short file needs no piece of a megabyte. The floor keeps a tiny
    // file from tiny pieces.
    constexpr std::uint64_t SMALLEST_FULL_PIECE = 64 * 1024;
    chunkBytes = static_cast<std::size_t>(std::min<std::uint64_t>(
        std::max<std::size_t>(chunkBytes, 1), std::max(textBytes + 1, SMALLEST_FULL_PIECE)));
    const std::uint64_t pieces = (textBytes + chunkBytes - 1) / chunkBytes;

    const unsigned count = threads == CaptureThreads::Helpers ? threadsFor(pieces) : 1;
    if (count > 1) {
        const bool read = PieceReaders(text, pieces, chunkBytes, path, points).run(count, error);
        // Pages made ready past the last point hold nothing.
        for (std::vector<double>* column : {&points.times, &points.values})
            ReleasePages(column->data() + column->size(),
                         (column->capacity() - column->size()) * sizeof(double));
        return read;
    }
    // Alone: every piece straight into the file's points.
    PieceRoom room;
    ParsedRun parsed;
    readAndParse(text, 0, pieces, chunkBytes, path, room, points, parsed);
    error = parsed.error;
    return !parsed.failed;
}

} // namespace capture_text

CapturePoints ParseCaptureBytes(std::string_view bytes, std::size_t chunkBytes, CaptureRowPath path,
                                CaptureThreads threads)
{
    CapturePoints points;
    QString ignored;
    capture_text::ParseCaptureText(
        [bytes](char* out, std::size_t size, std::uint64_t offset, QString&) {
            if (offset >= bytes.size())
                return std::ptrdiff_t{0};
            const std::size_t n = std::min<std::size_t>(size, bytes.size() - offset);
            std::memcpy(out, bytes.data() + offset, n);
            return static_cast<std::ptrdiff_t>(n);
        },
        bytes.size(), chunkBytes, path, threads, points, ignored);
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
    const bool read =
        file.isOpen() &&
        capture_text::ParseCaptureText(
            [&file](char* out, std::size_t size, std::uint64_t offset, QString& error) {
                return file.readAt(out, size, offset, error);
            },
            file.sizeHint(), CAPTURE_READ_CHUNK_BYTES, CaptureRowPath::WriterRowsFirst,
            CaptureThreads::Helpers, result.points, result.error);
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
