// The events file reader over any bytes. Every mark it gives must be one
// the writer could have written: a real date and time, a note of one line
// within the length bound, in time order, no more than the bound of marks;
// and the row the writer makes of each mark must read back as that mark.

#include "FuzzRequire.h"
#include "EventsFile.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace ombrel;

using ombrel::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const EventMarks marks = ParseEventsBytes(bytes);
    Require(marks.size() <= EVENTS_MAX_MARKS, "no more marks than the bound");
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const EventMark& mark = marks[i];
        Require(i == 0 || marks[i - 1].utc <= mark.utc, "marks in time order");
        Require(mark.note.size() <= EVENT_NOTE_MAX_LENGTH, "note within its bound");
        Require(CleanEventNote(mark.note) == mark.note, "note kept clean");
        const QByteArray row = EventRowText(mark).toUtf8();
        const EventMarks again = ParseEventsBytes({row.constData(), std::size_t(row.size())});
        Require(again.size() == 1, "a written row reads as one mark");
        Require(again[0].utc == mark.utc, "the time read back");
        Require(again[0].note == mark.note, "the note read back");
    }
    return 0;
}
