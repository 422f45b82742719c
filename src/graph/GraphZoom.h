#pragma once
// TGraphZoom: the time ranges a user zoomed into, one over the other, on
// top of a window's TGraphSpan, which it leaves alone: while a range is
// zoomed into, it decides the visible points; with none, the span does.
// Also the pointer's nearest point. Pure arithmetic on the series' times
// (non-decreasing); it draws nothing.

#include "Timestamp.h"

#include <vector>

namespace ombrel {

struct TZoomRange
{
    Timestamp From = 0;
    Timestamp To = 0;
    friend bool operator==(const TZoomRange&, const TZoomRange&) = default;
};

class TGraphZoom
{
public:
    bool Active() const { return !m_ranges.empty(); }
    int Depth() const { return static_cast<int>(m_ranges.size()); }
    // The range shown now; only while Active.
    const TZoomRange& Current() const { return m_ranges.back(); }
    // Zooms into from..to (either order). False, and nothing changes, when
    // fewer than two points lie in the range: a picture of one point says
    // nothing about a stretch of time.
    bool ZoomTo(Timestamp from, Timestamp to, const Timestamp* times, int count);
    // Back one step; false when there was none.
    bool ZoomOut();
    void Clear() { m_ranges.clear(); }
    // Moves the range shown by half its length towards older (direction
    // -1) or newer (+1) data, never past the first or the newest point;
    // false when it is already there.
    bool Step(int direction, const Timestamp* times, int count);
    bool CanStep(int direction, const Timestamp* times, int count) const;

    // The points of the range shown, both ends inclusive (first > last when
    // none lies in it); only while Active.
    void Window(const Timestamp* times, int count, int& first, int& last) const;

private:
    std::vector<TZoomRange> m_ranges;
};

// The range that zooming about the time at by factor (below 1 zooms in)
// makes of range, at keeping its place in the range.
TZoomRange ZoomAbout(const TZoomRange& range, Timestamp at, double factor);

// The index of the point of first..last nearest in time to t; the earlier
// of two equally near; -1 when last < first.
int NearestPoint(const Timestamp* times, int first, int last, Timestamp t);

} // namespace ombrel
