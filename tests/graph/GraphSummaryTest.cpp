// A series' block summary spares reading most points of a long series; the
// picture it gives must be the one the plain scan of every point gives.

#include "GraphTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace ombrel;
using namespace ombrel::graphtest;

namespace {

TGraphSeries SeriesOf(const TSeries& points)
{
    TGraphSeries series;
    for (int i = 0; i < points.Count(); ++i) {
        series.Add(points.Times[i], points.Values[i]);
    }
    return series;
}

struct SummaryCase
{
    const char* name;
    TSeries points;
};

std::vector<SummaryCase> Cases()
{
    // Points every second, some 300 to a pixel column: a hole of five
    // minutes, one of 3 s inside a block, a time that falls back inside a
    // column, one that falls back a day and many that fall back a little.
    TSeries holes = NoisySeries(300000, 1, 21);
    for (std::size_t i = 0; i < holes.Times.size(); ++i) {
        holes.Times[i] += (i > 100000 ? 300.0 : 0) / SECS_PER_DAY;
        holes.Times[i] += (i > 200010 ? 2.0 : 0) / SECS_PER_DAY;
    }
    std::swap(holes.Times[250010], holes.Times[250020]);
    holes.Times[270030] -= 1;
    // Times a little before the one before: some fall back over a column's
    // edge, which ends the column's group there.
    for (std::size_t i = 1000; i < 100000; i += 7) {
        holes.Times[i] = holes.Times[i - 1] - 0.9 / SECS_PER_DAY;
    }
    TSeries odd = NoisySeries(20000, 15, 22);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    odd.Values[640] = nan; // first of a block
    odd.Values[1000] = nan;
    odd.Values[5000] = std::numeric_limits<double>::infinity();
    odd.Times[7000] = odd.Times[6999]; // equal times
    TSeries late = NoisySeries(30000, 10, 23);
    // The smallest spacing comes last: every earlier spacing is a break.
    late.Times.back() = late.Times[late.Times.size() - 2] + 1.0 / SECS_PER_DAY;
    // Every other time 0.4 s before the one before it: where such a pair
    // straddles a column's edge, the fallen point opens a group of its own.
    TSeries zigzag = NoisySeries(300000, 1, 26);
    for (std::size_t i = 1; i < zigzag.Times.size(); i += 2) {
        zigzag.Times[i] = zigzag.Times[i - 1] - 0.4 / SECS_PER_DAY;
    }
    return {{"Dense", NoisySeries(300000, 1, 20)},
            {"Zigzag", zigzag},
            {"HolesAndFallingTimes", holes},
            {"NotNumbersAndEqualTimes", odd},
            {"SmallestSpacingLast", late}};
}

} // namespace

TEST(GraphSummaryTest, PictureFromTheSummaryIsThePictureFromEveryPoint)
{
    for (const SummaryCase& c : Cases()) {
        const TGraphSeries series = SeriesOf(c.points);
        const int n = series.Count();
        const std::pair<int, int> windows[] = {{0, n - 1}, {5, n - 1}, {130, n - 70}, {1, 400}};
        for (const auto& [first, last] : windows) {
            for (double columnScale : {1.0, 1.5}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << " " << first << ".." << last << " at " << columnScale);
                TGraphInput in = InputFor(c.points, {1095, 389});
                in.First = first;
                in.Last = last;
                in.ColumnScale = columnScale;
                const TGraphLayout plain = ComputeGraphLayout(in, TFixedMetrics());
                in.Summary = &series.Summary();
                const TGraphLayout summed = ComputeGraphLayout(in, TFixedMetrics());
                EXPECT_EQ(summed.Runs, plain.Runs);
                EXPECT_EQ(summed.ReducedIndices, plain.ReducedIndices);
                EXPECT_EQ(summed.ReducedRunStarts, plain.ReducedRunStarts);
                EXPECT_EQ(summed.MinGap, plain.MinGap);
                // Not numbers compare unequal; their absence must match too.
                EXPECT_TRUE(summed.MinV == plain.MinV ||
                            (std::isnan(summed.MinV) && std::isnan(plain.MinV)));
                EXPECT_TRUE(summed.MaxV == plain.MaxV ||
                            (std::isnan(summed.MaxV) && std::isnan(plain.MaxV)));
                // Added up by blocks, the sum may differ in its last bits.
                if (std::isfinite(plain.AvgV)) {
                    EXPECT_NEAR(summed.AvgV, plain.AvgV, 1e-9 * std::abs(plain.AvgV));
                } else {
                    EXPECT_FALSE(std::isfinite(summed.AvgV));
                }
            }
        }
    }
}

TEST(GraphSummaryTest, SummaryFollowsTheSeriesThroughGrowthAndClear)
{
    TGraphSeries series;
    const TSeries first = NoisySeries(1000, 15, 24);
    for (int i = 0; i < first.Count(); ++i) {
        series.Add(first.Times[i], -200 + first.Values[i]);
    }
    series.Clear();
    EXPECT_TRUE(series.Summary().Blocks().empty());
    const TSeries points = NoisySeries(10000, 15, 25);
    for (int i = 0; i < points.Count(); ++i) {
        series.Add(points.Times[i], points.Values[i]);
    }
    const std::size_t blocks =
        (points.Times.size() + TGraphSummary::BLOCK - 1) / TGraphSummary::BLOCK;
    ASSERT_EQ(series.Summary().Blocks().size(), blocks);
    TGraphInput in = InputFor(points, {1095, 389});
    const TGraphLayout plain = ComputeGraphLayout(in, TFixedMetrics());
    in.Summary = &series.Summary();
    const TGraphLayout summed = ComputeGraphLayout(in, TFixedMetrics());
    EXPECT_EQ(summed.MinV, plain.MinV);
    EXPECT_EQ(summed.ReducedIndices, plain.ReducedIndices);
}
