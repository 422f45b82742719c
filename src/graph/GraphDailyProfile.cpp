/*
 * Folds a window of timed values onto one day by a parallel counting sort and then takes three
 * percentiles from each column. A first pass over the points finds each one's column and tallies
 * it per piece; those tallies become write positions, and a second pass scatters the values into
 * one shared array. Each column is then a contiguous stretch of that array and is partly ordered
 * in place. The passes must run in this order with the same piece bounds, since the disjoint
 * stretches are what let the threads write without locks.
 */
#include "GraphDailyProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>

namespace ombrel {

namespace {

// Marks a point whose time is not finite. Columns are capped at 0xFFFE, so the highest real index
// is 0xFFFD and cannot collide with it.
constexpr int NO_COLUMN = 0xFFFF;

} // namespace

TDailyProfile ComputeDailyProfile(const Timestamp* times, const double* values, int first, int last,
                                  int columns)
{
    TDailyProfile profile;
    // A column number fits 16 bits: no plot is wider.
    columns = std::clamp(columns, 1, NO_COLUMN - 1);
    const double none = std::numeric_limits<double>::quiet_NaN();
    profile.Median.assign(static_cast<std::size_t>(columns), none);
    profile.P10.assign(static_cast<std::size_t>(columns), none);
    profile.P90.assign(static_cast<std::size_t>(columns), none);
    profile.Points.assign(static_cast<std::size_t>(columns), 0);
    // An empty window returns full-length vectors: NaN figures, zero points and no days.
    if (last < first)
        return profile;

    // With 24 columns, 10.75 gives 0.75 * 24 = 18. The clamp is needed because a tiny negative
    // time has floor -1 and its difference can round to exactly 1, one column too far.
    auto columnOf = [columns](Timestamp t) {
        const double day = std::floor(t);
        const auto c = static_cast<long long>((t - day) * columns);
        return static_cast<int>(std::clamp<long long>(c, 0, columns - 1));
    };
    // The values sorted into their columns by counting: one pass finds and
    // counts each point's column, one places the values. Both run in a few
    // pieces at once, each piece placing into its own part of each column.
    const int n = last - first + 1;
    const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Below 2^21 points everything stays on the calling thread; 3,500,000 points make 3 pieces
    // where the hardware allows.
    const int pieces = std::clamp(n / (1 << 20), 1, std::min(4, hardware));
    auto pieceBound = [&](int k) {
        return static_cast<int>(static_cast<long long>(n) * k / pieces);
    };
    // Returns only after every helper has joined, so one pass's results are complete before the
    // next step reads them.
    auto inPieces = [&](auto work) {
        std::vector<std::thread> helpers;
        for (int k = 1; k < pieces; ++k)
            helpers.emplace_back(work, k);
        work(0);
        for (std::thread& helper : helpers)
            helper.join();
    };
    // Left as they come (no zeroing pass): every entry is written below.
    const auto columnOfPoint =
        std::make_unique_for_overwrite<std::uint16_t[]>(static_cast<std::size_t>(n));
    std::vector<std::vector<int>> counts(static_cast<std::size_t>(pieces),
                                         std::vector<int>(static_cast<std::size_t>(columns), 0));
    std::vector<int> days(static_cast<std::size_t>(pieces), 0);
    inPieces([&](int k) {
        std::vector<int>& count = counts[static_cast<std::size_t>(k)];
        // A day that the piece before already counted is not counted again.
        double previousDay = std::numeric_limits<double>::quiet_NaN();
        // Looks back past times that are not finite. Piece 0 finds nothing and keeps NaN, which
        // differs from every day, so its first finite time counts as a new day.
        for (int i = pieceBound(k) - 1; i >= 0 && std::isnan(previousDay); --i)
            if (std::isfinite(times[first + i]))
                previousDay = std::floor(times[first + i]);
        int newDays = 0;
        for (int i = pieceBound(k); i < pieceBound(k + 1); ++i) {
            const Timestamp t = times[first + i];
            if (!std::isfinite(t)) {
                columnOfPoint[static_cast<std::size_t>(i)] = NO_COLUMN;
                continue;
            }
            const int c = columnOf(t);
            columnOfPoint[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(c);
            ++count[static_cast<std::size_t>(c)];
            const double day = std::floor(t);
            if (day != previousDay) {
                ++newDays;
                previousDay = day;
            }
        }
        days[static_cast<std::size_t>(k)] = newDays;
    });
    for (int d : days)
        profile.Days += d;
    std::vector<int> start(static_cast<std::size_t>(columns) + 1, 0);
    // If pieces 0 and 1 hold 2 and 3 values of column 0, they write from 0 and 2, and column 1
    // starts at 5.
    std::vector<std::vector<int>> next = counts;
    {
        int placed = 0;
        for (int c = 0; c < columns; ++c) {
            start[static_cast<std::size_t>(c)] = placed;
            for (int k = 0; k < pieces; ++k) {
                next[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)] = placed;
                placed += counts[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)];
            }
        }
        start[static_cast<std::size_t>(columns)] = placed;
    }
    const auto folded =
        std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(start.back()));
    inPieces([&](int k) {
        std::vector<int>& at = next[static_cast<std::size_t>(k)];
        for (int i = pieceBound(k); i < pieceBound(k + 1); ++i) {
            const int c = columnOfPoint[static_cast<std::size_t>(i)];
            if (c != NO_COLUMN)
                folded[static_cast<std::size_t>(at[static_cast<std::size_t>(c)]++)] =
                    values[first + i];
        }
    });

    // Each column's percentiles by selection in place, the columns shared
    // among a few threads.
    auto columnFigures = [&](int fromColumn, int toColumn) {
        for (int c = fromColumn; c < toColumn; ++c) {
            const auto cs = static_cast<std::size_t>(c);
            const int count = start[cs + 1] - start[cs];
            profile.Points[cs] = count;
            if (count == 0)
                continue;
            double* const begin = folded.get() + start[cs];
            double* const end = begin + count;
            double* from = begin;
            double figures[3];
            const double ps[3] = {0.1, 0.5, 0.9};
            for (int q = 0; q < 3; ++q) {
                // Fractional rank: five values 10 to 50 give h = 0.4 for the first figure, so 10 +
                // 0.4 * 10 = 14.
                const double h = (count - 1) * ps[q];
                const auto low = static_cast<std::ptrdiff_t>(std::floor(h));
                double* const at = begin + low;
                // Everything after a selected position is no smaller, so the next selection
                // searches only there. With two values all three ranks floor to 0, and the
                // position is already settled.
                if (at >= from) {
                    std::nth_element(from, at, end);
                    from = at + 1;
                }
                const double below = *at;
                const double above = low + 1 < count ? *std::min_element(at + 1, end) : below;
                const double fraction = h - std::floor(h);
                // The exact case skips the arithmetic, since zero times an infinite difference
                // would give NaN.
                figures[q] = fraction == 0 ? below : below + fraction * (above - below);
            }
            profile.P10[cs] = figures[0];
            profile.Median[cs] = figures[1];
            profile.P90[cs] = figures[2];
        }
    };
    std::vector<std::thread> helpers;
    for (int k = 1; k < pieces; ++k)
        helpers.emplace_back(columnFigures, columns * k / pieces, columns * (k + 1) / pieces);
    // The same share as k = 0 in the loop's formula.
    columnFigures(0, columns / pieces);
    for (std::thread& helper : helpers)
        helper.join();
    return profile;
}

} // namespace ombrel
