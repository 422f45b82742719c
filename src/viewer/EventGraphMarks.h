#pragma once
// Event marks as a graph picture takes them: the note as the label, the
// time for a mark without one.

#include "EventMark.h"
#include "GraphMarks.h"

namespace ombrel {

inline TGraphMarks GraphMarksOf(const EventMarks& marks)
{
    TGraphMarks graphMarks;
    graphMarks.reserve(marks.size());
    for (const EventMark& mark : marks)
        graphMarks.push_back(
            {mark.utc, mark.note.isEmpty() ? FormatDateTime(PATTERN_CLOCK, mark.utc) : mark.note});
    return graphMarks;
}

} // namespace ombrel
