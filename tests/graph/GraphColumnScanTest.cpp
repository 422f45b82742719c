// The scan by columns must find what the point-by-point scan finds, to the
// last bit: the same runs and kept points, the same extremes (sign of a
// zero and a leading NaN included), the same smallest spacing and the same
// sum, for any device columns.

#include "GraphReduce.h"
#include "GraphTestSupport.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace ombrel;
using namespace ombrel::graphtest;

namespace {

// Comparing with == would take 0.0 and -0.0 for equal and a NaN for different from itself. The bit
// patterns settle both.
std::uint64_t Bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// Seconds on a jittered grid, some of them repeated, some points apart
// from the rest: spacings from nothing to well past a break.
TSeries Ragged(int count, unsigned seed)
{
    // A fixed seed gives the same series on each run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    TSeries s;
    double at = 0;
    for (int i = 0; i < count; ++i) {
        const double roll = chance(random);
        // One step in ten is zero and repeats the time, one in fifty is a gap of 7 to 47 seconds,
        // and the rest are 2 to 2.3 seconds. A roll of 0.05 stays in place, while 0.11 followed by
        // a chance of 0.5 moves on by 27 seconds.
        at += roll < 0.1 ? 0 : roll < 0.12 ? 7 + 40 * chance(random) : 2 + 0.3 * chance(random);
        s.Times.push_back(NOON + at / SECS_PER_DAY);
        // Only the nine values from -100 to -96 in steps of 0.5 occur. Many points therefore tie
        // for lowest or highest, and both scans must settle each tie on the same point.
        s.Values.push_back(-100 + std::round(8 * chance(random)) / 2);
    }
    return s;
}

// Works on its own copy of the series. The indices are not checked, so they must lie within it.
TSeries WithValues(TSeries s, std::initializer_list<std::pair<int, double>> values)
{
    for (const auto& [i, v] : values) {
        s.Values[static_cast<std::size_t>(i)] = v;
    }
    return s;
}

} // namespace

TEST(GraphColumnScanTest, FindsWhatThePointByPointScanFinds)
{
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double Inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        TSeries series;
        double columnScale = 1.0, columnOffset = 0.0;
    };
    TSeries falling = NoisySeries(5000, 2, 9);
    // Times now run backwards in two places, which a scan that relies on rising times would get
    // wrong.
    std::swap(falling.Times[100], falling.Times[4000]);
    // A step of zero puts all four points at one time.
    TSeries flat = EvenSeries(NOON, 0, {-90, -91, -89, -90});
    TSeries zeros = EvenSeries(NOON, 1, std::vector<double>(3000, 0.0));
    // Equal to its neighbours under ==, so which zero ends up as the extreme depends on the order
    // and kind of comparisons. The two scans must agree on that too.
    zeros.Values[700] = -0.0;
    zeros.Values[2000] = -0.0;
    // Scale and offset shift where the column borders fall among the points. The NaN cases place
    // one at the very first point, just after it, in the middle and at the very end.
    const Case cases[] = {
        {"Dense", NoisySeries(200000, 1, 3)},
        {"DenseHiDpi", NoisySeries(200000, 1, 3), 1.25, 0.4},
        {"DensePrint", NoisySeries(100000, 2, 5), 3.0, 0.0},
        {"Sparse", NoisySeries(300, 2, 6)},
        {"TwoPoints", EvenSeries(NOON, 2, {-90, -95})},
        {"Ragged", Ragged(60000, 11)},
        {"RaggedHiDpi", Ragged(60000, 12), 1.5, 0.25},
        {"RaggedLong", Ragged(300000, 13), 1.25, 0.4},
        {"SmallestSpacingLast", SeriesAtSeconds(NOON, {0, 40, 80, 81, 82, 300, 301}), 2.0, 3.0},
        {"AllAtOneTime", flat},
        {"FallingTimes", falling},
        {"NaNFirst", WithValues(NoisySeries(5000, 2, 7), {{0, NaN}, {2500, NaN}})},
        {"NaNStartsColumns", WithValues(NoisySeries(5000, 2, 7), {{1, NaN}, {4999, NaN}})},
        {"Infinities", WithValues(NoisySeries(5000, 2, 8), {{10, Inf}, {20, -Inf}, {4999, Inf}})},
        {"ZerosOfBothSigns", zeros},
        {"NegativeZeroFirst",
         WithValues(EvenSeries(NOON, 1, std::vector<double>(500, 0.0)), {{0, -0.0}, {1, 0.0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGraphInput in = InputFor(c.series, {1095, 389});
        in.ColumnScale = c.columnScale;
        in.ColumnOffset = c.columnOffset;
        TGraphLayout byColumns = ComputeGraphLayout(in, TFixedMetrics());
        // Copied before either scan runs, so both start from the same layout and differ only in
        // what the scan itself writes.
        TGraphLayout inTurn = byColumns;
        ScanVisiblePoints(in.Times, in.Values, in.First, in.Last, c.columnScale, c.columnOffset,
                          byColumns);
        ScanVisiblePointsInTurn(in.Times, in.Values, in.First, in.Last, c.columnScale,
                                c.columnOffset, inTurn);
        // The loop below indexes both lists, so unequal counts must end the test here.
        ASSERT_EQ(byColumns.Runs.size(), inTurn.Runs.size());
        for (std::size_t r = 0; r < inTurn.Runs.size(); ++r) {
            EXPECT_EQ(byColumns.Runs[r].First, inTurn.Runs[r].First) << "run " << r;
            EXPECT_EQ(byColumns.Runs[r].Last, inTurn.Runs[r].Last) << "run " << r;
        }
        EXPECT_EQ(byColumns.ReducedRunStarts, inTurn.ReducedRunStarts);
        EXPECT_EQ(byColumns.ReducedIndices, inTurn.ReducedIndices);
        EXPECT_EQ(Bits(byColumns.MinV), Bits(inTurn.MinV));
        EXPECT_EQ(Bits(byColumns.MaxV), Bits(inTurn.MaxV));
        EXPECT_EQ(Bits(byColumns.AvgV), Bits(inTurn.AvgV));
        EXPECT_EQ(Bits(byColumns.MinGap), Bits(inTurn.MinGap));
    }
}

// Without the average line the points are not added up: everything else
// the scan finds is the same, to the bit, on one thread or shared out.
TEST(GraphColumnScanTest, WithoutTheAverageLineOnlyTheAverageIsLeftOut)
{
    // The sizes run from 5000 to 400000 points, to cover both a scan on one thread and one that is
    // shared out.
    const struct
    {
        const char* name;
        TSeries series;
    } cases[] = {
        {"Short", NoisySeries(5000, 2, 3)},
        {"SharedOut", NoisySeries(400000, 15, 4)},
        {"Ragged", Ragged(300000, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGraphInput in = InputFor(c.series, {1095, 389});
        const TGraphLayout with = ComputeGraphLayout(in, TFixedMetrics());
        // The only change to the input between the two layouts, so any other difference comes from
        // leaving out the sum.
        in.AverageLine = false;
        const TGraphLayout without = ComputeGraphLayout(in, TFixedMetrics());
        // Shows that the series does have an average; otherwise the NaN below would prove nothing.
        EXPECT_TRUE(std::isfinite(with.AvgV));
        EXPECT_TRUE(std::isnan(without.AvgV));
        EXPECT_EQ(without.Runs, with.Runs);
        EXPECT_EQ(without.ReducedRunStarts, with.ReducedRunStarts);
        EXPECT_EQ(without.ReducedIndices, with.ReducedIndices);
        EXPECT_EQ(Bits(without.MinV), Bits(with.MinV));
        EXPECT_EQ(Bits(without.MaxV), Bits(with.MaxV));
        EXPECT_EQ(Bits(without.MinGap), Bits(with.MinGap));
        // The value range of the layout must not depend on the average either.
        EXPECT_EQ(Bits(without.VMin), Bits(with.VMin));
        EXPECT_EQ(Bits(without.VMax), Bits(with.VMax));
    }
}
