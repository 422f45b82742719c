#pragma once
// TGraphSpan: the visible time window over a graph series, held by value in
// each graph window. It knows nothing of the series' storage: every operation
// takes the series' times (non-decreasing, as appended) and their count, so
// the live graph and the saved-capture viewer share it.

#include "Timestamp.h"

#include <cstdint>

namespace ombrel {

struct TGraphSpan
{
    // Length of the window in minutes; 0 or less shows the whole series.
    std::int32_t SpanMin = 0;
    // End of a window stepped back into the past; exactly 0 while the window
    // follows the newest point.
    Timestamp ViewEnd = 0;

    // First and last index of the visible points; an empty series gives
    // first 0 and last -1.
    void Window(const Timestamp* times, int count, int& first, int& last) const;
    void SetSpan(int minutes, const Timestamp* times, int count);
    // Half a window towards older data, never ending less than one window
    // after the first point.
    void StepBack(const Timestamp* times, int count);
    // Half a window towards newer data; following again once it reaches the
    // newest point.
    void StepForward(const Timestamp* times, int count);
    void ToNewest() { ViewEnd = 0; }
    bool CanBack(const Timestamp* times, int count) const;
    bool CanForward() const { return SpanMin > 0 && ViewEnd != 0; }

    friend bool operator==(const TGraphSpan&, const TGraphSpan&) = default;
};

// The end of the visible window: the newest time, or ViewEnd when the window
// is stepped back before it. Meant for count >= 1; an empty series gives
// ViewEnd instead of reading outside the array.
Timestamp CurrentEnd(const TGraphSpan& span, const Timestamp* times, int count);

} // namespace ombrel
