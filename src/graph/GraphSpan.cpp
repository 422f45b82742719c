#include "GraphSpan.h"

#include <algorithm>
#include <cstddef>

namespace ombrel {

namespace {

double minutesToDays(double minutes)
{
    return minutes / MINS_PER_DAY;
}

double halfWindowDays(double minutes)
{
    return minutes / (2.0 * MINS_PER_DAY);
}

// Times are days since 1899-12-30 in a double: a time of this century and
// the same time reached by subtracting a span differ in their last bits.
// The window's bounds are inclusive at the clock's resolution, so a point
// within half a millisecond of a bound is on it.
constexpr double BOUND_SLACK_DAYS = 0.5 / (1000.0 * 86400.0);

} // namespace

Timestamp CurrentEnd(const TGraphSpan& span, const Timestamp* times, int count)
{
    if (count < 1) {
        return span.ViewEnd;
    }
    const Timestamp newest = times[count - 1];
    if (span.ViewEnd != 0 && newest > span.ViewEnd) {
        return span.ViewEnd;
    }
    return newest;
}

void TGraphSpan::Window(const Timestamp* times, int count, int& first, int& last) const
{
    first = 0;
    last = count > 0 ? count - 1 : -1;
    if (count <= 0 || SpanMin <= 0) {
        return;
    }
    // The times are sorted, so both ends are binary searches: a long capture
    // stepped far back would otherwise be walked point by point on every
    // repaint. The last point is the newest at or before the end, or the
    // first point when all are later; the first is the oldest at or after the
    // start, but never after the last.
    const Timestamp end = CurrentEnd(*this, times, count);
    const auto atOrBeforeEnd =
        std::upper_bound(times, times + count, end + BOUND_SLACK_DAYS) - times;
    last = static_cast<int>(std::max<std::ptrdiff_t>(0, atOrBeforeEnd - 1));
    const Timestamp start = end - minutesToDays(SpanMin) - BOUND_SLACK_DAYS;
    first = static_cast<int>(std::lower_bound(times, times + last, start) - times);
}

void TGraphSpan::SetSpan(int minutes, const Timestamp* times, int count)
{
    SpanMin = minutes;
    if (SpanMin <= 0 || count <= 0) {
        ViewEnd = 0;
        return;
    }
    if (ViewEnd == 0) {
        return;
    }
    const Timestamp lowest = times[0] + minutesToDays(SpanMin);
    if (lowest > ViewEnd) {
        ViewEnd = lowest;
    }
    if (ViewEnd >= times[count - 1]) {
        ViewEnd = 0;
    }
}

void TGraphSpan::StepBack(const Timestamp* times, int count)
{
    if (!CanBack(times, count)) {
        return;
    }
    const double spanDays = minutesToDays(SpanMin);
    Timestamp newEnd = CurrentEnd(*this, times, count) - halfWindowDays(SpanMin);
    const Timestamp lowest = times[0] + spanDays;
    // Half steps do not add up exactly: a window that would start within a
    // second of the first point (the last step back) ends exactly one span
    // after it instead, so that it shows the first point.
    if (lowest > newEnd || newEnd - spanDays <= times[0] + 1.0 / SECS_PER_DAY) {
        newEnd = lowest;
    }
    ViewEnd = newEnd >= times[count - 1] ? 0 : newEnd;
}

void TGraphSpan::StepForward(const Timestamp* times, int count)
{
    if (ViewEnd == 0 || count <= 0) {
        return;
    }
    ViewEnd += halfWindowDays(SpanMin);
    if (ViewEnd >= times[count - 1]) {
        ViewEnd = 0;
    }
}

bool TGraphSpan::CanBack(const Timestamp* times, int count) const
{
    if (SpanMin <= 0 || count <= 0) {
        return false;
    }
    return CurrentEnd(*this, times, count) - minutesToDays(SpanMin) > times[0] + 1.0 / SECS_PER_DAY;
}

} // namespace ombrel
