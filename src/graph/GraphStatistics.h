#pragma once
// The statistics of a window of a graph series, as the viewer's
// "Statistics" panel shows them: the number of points, the extremes, the
// mean and exact percentiles, and, for a level, the time the values spent
// above it and the number of times they rose above it. Pure arithmetic on
// the series' arrays: nothing is drawn and nothing is kept between calls.

#include "Timestamp.h"

#include <optional>
#include <vector>

namespace ombrel {

// The exact quantile p (0..1) of values, linear between the two closest
// ranks: rank (n - 1) * p of the sorted values, 0-based. Found by
// selection, not by sorting; each p in ps gives one result, in that order.
// Empty values give an empty result.
std::vector<double> ExactQuantiles(const double* values, int n, const std::vector<double>& ps);

// The spacing a capture's rows normally have: the median of up to 1024
// positive gaps spread evenly over the series, in days; 0 when no two
// points differ in time.
double UsualPeriod(const Timestamp* times, int count);

struct TRangeStatistics
{
    int Points = 0;
    double Min = 0, P10 = 0, Median = 0, Mean = 0, P90 = 0, Max = 0;

    // Only with a level: the time above it and the time the points cover,
    // in days, and the upward crossings.
    bool HasLevel = false;
    double Level = 0;
    double TimeAbove = 0;
    double TimeCovered = 0;
    int Crossings = 0;
    // The share of the covered time spent above the level, 0..100; with
    // no covered time (a single point) the share of the points above it.
    double PercentAbove = 0;
};

// The statistics of points first..last (both inclusive; last < first is an
// empty window with Points 0).
//
// With a level, each point stands for the period that ended at its time
// (a capture row is written at the end of its integration period): the
// gap back to the point before it in the series, but never longer than
// usualPeriod, so that a stretch without rows (a lost link) does not count
// as time at the point's value; the series' first point stands for
// usualPeriod. A point is above the level when its value is greater than
// the level; a value equal to it is not. An upward crossing is a point
// above the level whose predecessor in the window is not; the window's
// first point is never one.
TRangeStatistics ComputeRangeStatistics(const Timestamp* times, const double* values, int first,
                                        int last, std::optional<double> level, double usualPeriod);

} // namespace ombrel
