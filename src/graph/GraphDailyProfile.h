#pragma once
// The daily profile of a window of a graph series: its points folded onto
// one day, 00:00 to 24:00 UTC, in a number of equal columns, with the
// median and the 10 % and 90 % values of each column and the number of
// days the window touches. Pure arithmetic; drawing it is the viewer's.

#include "Timestamp.h"

#include <vector>

namespace ombrel {

struct TDailyProfile
{
    int Days = 0; // calendar days (UTC) holding at least one point
    // Per column, NaN for a column without points.
    std::vector<double> Median, P10, P90;
    std::vector<int> Points;
};

// Points first..last folded into columns (at least 1) by their time of
// day; column c holds the times of day from c / columns to (c + 1) /
// columns of a day. Percentiles as ExactQuantiles gives them.
TDailyProfile ComputeDailyProfile(const Timestamp* times, const double* values, int first, int last,
                                  int columns);

} // namespace ombrel
