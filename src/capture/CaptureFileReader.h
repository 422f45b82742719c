#pragma once
// Reads a capture file back into graph points, with the reader's lenient
// rules: any of the usual line endings, UTF-8 or UTF-16 with a byte-order
// mark or Windows-1252 without one, rows that are not readings skipped
// without a word. No messages: the viewer words the outcome.
//
// Every character the rows are made of (digits, signs, separators, "AM",
// "PM", the exponent letter, blanks) is ASCII, so the rows are parsed on
// bytes in which ASCII stands for itself: UTF-8 and Windows-1252 text keeps
// its ASCII bytes, and every other character becomes bytes of 0x80 and
// above, which can only spoil the field they stand in, exactly as the
// decoded character would (none of them is a blank, a digit or a
// separator). UTF-16 is narrowed to such bytes as it is read. No table for
// Windows-1252 is needed, and nothing is decoded to a QString.
//
// The file is read and parsed in pieces, so memory holds a few pieces and
// the points, never the whole file, and a line too long to be a row is
// skipped without being kept. A long file's pieces are read and parsed by
// a few threads side by side, each piece at its own place in the file; the
// points keep the order of the rows.

#include "Timestamp.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <string_view>
#include <vector>

namespace ombrel {

// A graph series as read: times (UTC) and values (dBm), parallel, in the
// order of the rows.
struct CapturePoints
{
    std::vector<Timestamp> times;
    std::vector<double> values;
};

enum class CaptureReadStatus
{
    Ok,         // at least one point
    CannotRead, // the file could not be opened or read; error says why
    NoReadings, // read, but no row held a reading
};

struct CaptureReadResult
{
    CaptureReadStatus status = CaptureReadStatus::NoReadings;
    QString error; // the system's error text, for CannotRead
    CapturePoints points;
};

inline constexpr std::size_t CAPTURE_READ_CHUNK_BYTES = 512 * 1024;
// No capture row is longer (the writer's are under 100 bytes): a longer
// line, line end not counted, is skipped whole, wherever the pieces cut it.
inline constexpr std::size_t CAPTURE_MAX_LINE_BYTES = 4096;

// Opens the file with the shared capture lock (refused while a capture is
// being written to it), reads it as far as it reached when it was opened and
// parses it. Anything but a regular file (a named pipe, a device, a folder)
// is refused unread. nativePath is the system's own bytes, which need not be
// valid text.
CaptureReadResult ReadCaptureFile(const QByteArray& nativePath);
CaptureReadResult ReadCaptureFile(const QString& path);

// How rows are read. Both give the same points for every file; the lenient
// rules alone are there to show that.
enum class CaptureRowPath
{
    WriterRowsFirst, // rows as the writer writes them on a fast path
    LenientOnly,     // every line by the lenient rules
};

// Who parses the pieces of a long file. Both give the same points; the
// calling thread alone is for a caller that parses many short texts, to
// whom starting threads for each costs more than the parse.
enum class CaptureThreads
{
    Helpers,           // up to 8 threads once there are four pieces or more
    CallingThreadOnly, // every piece on the calling thread
};

// The points of a whole file's bytes, byte-order mark included, parsed in
// pieces of chunkBytes as a file is.
CapturePoints ParseCaptureBytes(std::string_view bytes,
                                std::size_t chunkBytes = CAPTURE_READ_CHUNK_BYTES,
                                CaptureRowPath path = CaptureRowPath::WriterRowsFirst,
                                CaptureThreads threads = CaptureThreads::Helpers);

} // namespace ombrel
