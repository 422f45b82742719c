/*
 * Keeps a stack of time ranges and turns the top one into point indices by binary search, which
 * needs sorted times. Zooming in pushes a range and zooming out pops it, while a step shifts the
 * top one in place and leaves those beneath as they were.
 */
#include "GraphZoom.h"

#include <algorithm>
#include <utility>

namespace ombrel {

namespace {

// A range moved by halves of its length no longer ends exactly on the
// point it was made to end on: a millisecond either side still counts.
constexpr double EDGE = 0.001 / 86400.0;

void IndicesIn(const Timestamp* times, int count, Timestamp from, Timestamp to, int& first,
               int& last)
{
    first = static_cast<int>(std::lower_bound(times, times + count, from - EDGE) - times);
    last = static_cast<int>(std::upper_bound(times, times + count, to + EDGE) - times) - 1;
}

} // namespace

bool TGraphZoom::ZoomTo(Timestamp from, Timestamp to, const Timestamp* times, int count)
{
    if (to < from)
        std::swap(from, to);
    int first = 0, last = -1;
    IndicesIn(times, count, from, to, first, last);
    if (last - first < 1)
        return false;
    m_ranges.push_back({from, to});
    return true;
}

bool TGraphZoom::ZoomOut()
{
    if (m_ranges.empty())
        return false;
    m_ranges.pop_back();
    return true;
}

bool TGraphZoom::CanStep(int direction, const Timestamp* times, int count) const
{
    if (!Active() || count == 0)
        return false;
    return direction < 0 ? Current().From > times[0] : Current().To < times[count - 1];
}

bool TGraphZoom::Step(int direction, const Timestamp* times, int count)
{
    if (!CanStep(direction, times, count))
        return false;
    TZoomRange& range = m_ranges.back();
    const double length = range.To - range.From;
    double shift = direction * length / 2;
    // The smaller move wins and the length is kept: 10..14 with the first point at 9 shifts by -1,
    // not -2, to 9..13.
    if (direction < 0)
        shift = std::max(shift, times[0] - range.From);
    else
        shift = std::min(shift, times[count - 1] - range.To);
    range.From += shift;
    range.To += shift;
    return true;
}

void TGraphZoom::Window(const Timestamp* times, int count, int& first, int& last) const
{
    IndicesIn(times, count, Current().From, Current().To, first, last);
}

TZoomRange ZoomAbout(const TZoomRange& range, Timestamp at, double factor)
{
    // The range 0..10 about 4 by 0.5 becomes 2..7, with 4 still two fifths of the way along.
    return {at - (at - range.From) * factor, at + (range.To - at) * factor};
}

int NearestPoint(const Timestamp* times, int first, int last, Timestamp t)
{
    if (last < first)
        return -1;
    const Timestamp* const begin = times + first;
    const Timestamp* const end = times + last + 1;
    const Timestamp* const after = std::lower_bound(begin, end, t);
    if (after == begin)
        return first;
    if (after == end)
        return last;
    // Both neighbours lie in first..last here, as the two ends returned above.
    const Timestamp* const before = after - 1;
    return static_cast<int>((t - *before <= *after - t ? before : after) - times);
}

} // namespace ombrel
