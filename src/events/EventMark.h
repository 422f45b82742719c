#pragma once
// An event mark: a moment of a capture (UTC) with the user's one-line note
// of what happened then ("inverter off"), and the texts of the file that
// keeps the marks beside their capture. Invariant texts only.

#include "Timestamp.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

namespace ombrel {

struct EventMark
{
    Timestamp utc = 0;
    QString note;
    friend bool operator==(const EventMark&, const EventMark&) = default;
};

using EventMarks = std::vector<EventMark>;

inline constexpr char16_t EVENTS_FILE_HEADER[] = u"Date (UTC),Time (UTC),Note";

// Longest note, in characters; a longer one is cut (never inside a
// character that takes two UTF-16 units).
inline constexpr qsizetype EVENT_NOTE_MAX_LENGTH = 200;

// A note as it is kept: one line (line breaks, tabs and other control
// characters become spaces), blanks at both ends taken off, at most
// EVENT_NOTE_MAX_LENGTH characters.
QString CleanEventNote(QStringView note);

// The events file of a capture: the capture's file name without its ".csv"
// ending (any letter case), then ".events.csv"; a name without that ending
// keeps all of it. "X.csv" gives "X.events.csv". Works on whole paths too.
QString EventsFileNameFor(QStringView captureName);
QByteArray EventsFileNativePathFor(const QByteArray& captureNativePath);

// One row of the events file, without line ending: the date and time as
// the capture file writes them, then the cleaned note, quoted as CSV asks
// when it holds a comma or a double quote:
// "2025-01-31,12:34:56,inverter off" or
// "2025-01-31,12:34:56,""fan, then """"the"""" lamp""".
QString EventRowText(const EventMark& mark);

// A mark's text for lists and screen readers: "12:34:56 UTC inverter off",
// with the date in front ("2025-01-31 12:34:56 UTC ...") when withDate.
QString EventMarkText(const EventMark& mark, bool withDate);

// The marks as one text for a screen reader, a line on a picture being
// nothing to it: "Event marks: 12:00:05 UTC fan on; 12:30:00 UTC fan off."
// or "No event marks."; after EVENT_MARKS_LISTED marks, how many more.
inline constexpr std::size_t EVENT_MARKS_LISTED = 50;
QString EventMarksDescription(const EventMarks& marks, bool withDate);

} // namespace ombrel
