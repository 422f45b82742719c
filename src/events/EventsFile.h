#pragma once
// The events file beside a capture: written one mark at a time, each on the
// disk before the call returns (as the capture's rows are), and read back
// by the viewer with the capture reader's caution: only a regular file,
// never waited for, read up to a bound, lines that are no mark skipped.

#include "EventMark.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string_view>

namespace ombrel {

enum class EventsFileStart
{
    Replace,  // the file starts anew: a left-over file of an older capture goes;
              // a file of that name that this program did not start is refused
    Continue, // the row goes at the end of what the file holds
};

// Writes the row of mark to the events file at nativePath (the system's
// bytes). A new, emptied or empty file first gets the UTF-8 byte-order mark
// and the header line; a file whose last line has no line end gets one
// before the row. Lines end in CR LF. A symbolic link or anything but a
// regular file is refused. A failed write leaves no part of the row behind.
// False with the system's error text.
[[nodiscard]] bool WriteEventMark(const QByteArray& nativePath, const EventMark& mark,
                                  EventsFileStart start, QString& error);

// Bounds of reading: bytes after the first EVENTS_MAX_FILE_BYTES are not
// read, a line longer than EVENTS_MAX_LINE_BYTES is no mark, and marks
// after the first EVENTS_MAX_MARKS are dropped.
inline constexpr std::size_t EVENTS_MAX_FILE_BYTES = 1 << 20;
inline constexpr std::size_t EVENTS_MAX_LINE_BYTES = 2048;
inline constexpr std::size_t EVENTS_MAX_MARKS = 2000;

struct EventsReadResult
{
    EventMarks marks; // in time order
    // Why a file that is there could not be read; empty when it was read
    // or is not there at all.
    QString error;
};

// Reads the events file at nativePath. A missing file gives no marks and no
// error.
EventsReadResult ReadEventsFile(const QByteArray& nativePath);

// The marks of a whole file's bytes: with or without the byte-order mark,
// any of CR LF, LF or CR line ends, the header and every line that is not
// "date,time,note" (date and time as the capture file writes them, the
// note plain or quoted as CSV quotes it) skipped. In time order.
EventMarks ParseEventsBytes(std::string_view bytes);

} // namespace ombrel
