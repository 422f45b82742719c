#include "GraphDailyProfile.h"

#include "GraphStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ombrel {

TDailyProfile ComputeDailyProfile(const Timestamp* times, const double* values, int first, int last,
                                  int columns)
{
    TDailyProfile profile;
    columns = std::max(1, columns);
    const double none = std::numeric_limits<double>::quiet_NaN();
    profile.Median.assign(static_cast<std::size_t>(columns), none);
    profile.P10.assign(static_cast<std::size_t>(columns), none);
    profile.P90.assign(static_cast<std::size_t>(columns), none);
    profile.Points.assign(static_cast<std::size_t>(columns), 0);
    if (last < first)
        return profile;

    auto columnOf = [columns](Timestamp t) {
        const double day = std::floor(t);
        const auto c = static_cast<long long>((t - day) * columns);
        return static_cast<int>(std::clamp<long long>(c, 0, columns - 1));
    };
    // The values sorted into their columns by counting: one pass to count,
    // one to place.
    std::vector<int> start(static_cast<std::size_t>(columns) + 1, 0);
    double previousDay = std::numeric_limits<double>::quiet_NaN();
    for (int i = first; i <= last; ++i) {
        if (!std::isfinite(times[i]))
            continue;
        ++start[static_cast<std::size_t>(columnOf(times[i])) + 1];
        const double day = std::floor(times[i]);
        if (day != previousDay) {
            ++profile.Days;
            previousDay = day;
        }
    }
    for (int c = 0; c < columns; ++c)
        start[static_cast<std::size_t>(c) + 1] += start[static_cast<std::size_t>(c)];
    std::vector<double> folded(static_cast<std::size_t>(start.back()));
    std::vector<int> next(start.begin(), start.end() - 1);
    for (int i = first; i <= last; ++i) {
        if (std::isfinite(times[i]))
            folded[static_cast<std::size_t>(next[static_cast<std::size_t>(columnOf(times[i]))]++)] =
                values[i];
    }
    for (int c = 0; c < columns; ++c) {
        const auto cs = static_cast<std::size_t>(c);
        const int n = start[cs + 1] - start[cs];
        profile.Points[cs] = n;
        if (n == 0)
            continue;
        const std::vector<double> q = ExactQuantiles(folded.data() + start[cs], n, {0.1, 0.5, 0.9});
        profile.P10[cs] = q[0];
        profile.Median[cs] = q[1];
        profile.P90[cs] = q[2];
    }
    return profile;
}

} // namespace ombrel
