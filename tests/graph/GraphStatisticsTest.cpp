// The statistics of a window against figures worked by hand: percentiles
// between ranks, the time above a level with each point standing for the
// period that ended at it (capped at the usual spacing across a gap), a
// level on a point's exact value, one point; and the selection on long
// series against a full sort.

#include "GraphStatistics.h"
#include "GraphDailyProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using ombrel::ComputeRangeStatistics;
using ombrel::ExactQuantiles;
using ombrel::Timestamp;

constexpr double SECOND = 1.0 / 86400.0;

struct HandCase
{
    const char* name;
    std::vector<int> seconds; // times after a midnight
    std::vector<double> values;
    int first, last;
    double level;
    // Worked by hand.
    double min, p10, median, mean, p90, max;
    int secondsAbove, secondsCovered, crossings;
    double percentAbove;
};

const HandCase HAND_CASES[] = {
    // Five points 15 s apart; p10 at rank 0.4, p90 at rank 3.6.
    {"Rising",
     {0, 15, 30, 45, 60},
     {-100, -90, -80, -70, -60},
     0,
     4,
     -85,
     -100,
     -96,
     -80,
     -80,
     -64,
     -60,
     45,
     75,
     1,
     60},
    // A gap of 270 s before the fourth point: it stands for 15 s, not 270.
    {"Gap",
     {0, 15, 30, 300, 315},
     {-70, -90, -70, -70, -90},
     0,
     4,
     -80,
     -90,
     -90,
     -70,
     -78,
     -70,
     -70,
     45,
     75,
     1,
     60},
    // A level equal to every value: nothing lies above it.
    {"LevelOnTheValues",
     {0, 15, 30, 45},
     {-80, -80, -80, -80},
     0,
     3,
     -80,
     -80,
     -80,
     -80,
     -80,
     -80,
     -80,
     0,
     60,
     0,
     0},
    // A level just below the equal values: all of the time, no crossing
    // (the window's first point is never one).
    {"AllAbove",
     {0, 15, 30, 45},
     {-80, -80, -80, -80},
     0,
     3,
     -80.5,
     -80,
     -80,
     -80,
     -80,
     -80,
     -80,
     60,
     60,
     0,
     100},
    // A window inside the series: its first point stands for the gap back
    // to the point before it, outside the window.
    {"InnerWindow",
     {0, 15, 30, 45, 60},
     {-100, -90, -80, -70, -60},
     1,
     3,
     -85,
     -90,
     -88,
     -80,
     -80,
     -72,
     -70,
     30,
     45,
     1,
     200.0 / 3},
    // Up, down, up: two crossings; the point on the level is not above.
    {"TwoCrossings",
     {0, 15, 30, 45, 60, 75},
     {-90, -70, -80, -90, -60, -80},
     0,
     5,
     -80,
     -90,
     -90,
     -80,
     -78.333333333333333,
     -65,
     -60,
     30,
     90,
     2,
     100.0 / 3},
    // One point: no spacing known, so no time; the share counts points.
    {"OnePoint", {0}, {-75}, 0, 0, -80, -75, -75, -75, -75, -75, -75, 0, 0, 0, 100},
};

class HandWorked : public ::testing::TestWithParam<HandCase>
{
};

TEST_P(HandWorked, FiguresMatchTheHandWorkedOnes)
{
    const HandCase& c = GetParam();
    std::vector<Timestamp> times;
    for (int s : c.seconds)
        times.push_back(45000 + s * SECOND);
    const int count = static_cast<int>(times.size());
    const double usual = ombrel::UsualPeriod(times.data(), count);
    const ombrel::TRangeStatistics s =
        ComputeRangeStatistics(times.data(), c.values.data(), c.first, c.last, c.level, usual);
    EXPECT_EQ(s.Points, c.last - c.first + 1);
    EXPECT_DOUBLE_EQ(s.Min, c.min);
    EXPECT_NEAR(s.P10, c.p10, 1e-9);
    EXPECT_DOUBLE_EQ(s.Median, c.median);
    EXPECT_NEAR(s.Mean, c.mean, 1e-9);
    EXPECT_NEAR(s.P90, c.p90, 1e-9);
    EXPECT_DOUBLE_EQ(s.Max, c.max);
    ASSERT_TRUE(s.HasLevel);
    EXPECT_NEAR(s.TimeAbove / SECOND, c.secondsAbove, 1e-4);
    EXPECT_NEAR(s.TimeCovered / SECOND, c.secondsCovered, 1e-4);
    EXPECT_EQ(s.Crossings, c.crossings);
    // Times of some 45000 days resolve a second to about 1e-11 day.
    EXPECT_NEAR(s.PercentAbove, c.percentAbove, 1e-5);

    // Without a level the figures of the values stay and no time is given.
    const ombrel::TRangeStatistics plain =
        ComputeRangeStatistics(times.data(), c.values.data(), c.first, c.last, std::nullopt, usual);
    EXPECT_FALSE(plain.HasLevel);
    EXPECT_DOUBLE_EQ(plain.Median, s.Median);
    EXPECT_EQ(plain.TimeAbove, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, HandWorked, ::testing::ValuesIn(HAND_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GraphStatistics, AnEmptyWindowHasNoPoints)
{
    const Timestamp times[] = {1.0};
    const double values[] = {-80};
    const ombrel::TRangeStatistics s = ComputeRangeStatistics(times, values, 0, -1, -90, 0);
    EXPECT_EQ(s.Points, 0);
    EXPECT_TRUE(ExactQuantiles(values, 0, {0.5}).empty());
}

TEST(GraphStatistics, UsualPeriodIsTheCommonSpacingDespiteGaps)
{
    std::vector<Timestamp> times;
    for (int i = 0; i < 5000; ++i)
        times.push_back(45000 + (i * 15 + (i % 100 == 99 ? 3600 : 0) * (i / 100)) * SECOND);
    EXPECT_NEAR(ombrel::UsualPeriod(times.data(), 5000) / SECOND, 15, 1e-6);
    EXPECT_EQ(ombrel::UsualPeriod(times.data(), 1), 0);
}

// The long-series selection (a histogram narrows the search to a few bins)
// must give exactly what sorting gives, for values with many repeats (the
// one decimal of a capture file), spread over many decades, and bunched
// into one bin with a lone outlier.
TEST(GraphStatistics, SelectionOnLongSeriesEqualsASort)
{
    std::mt19937_64 random(7);
    std::vector<std::vector<double>> series(3);
    std::uniform_int_distribution<int> tenths(-1300, -500);
    std::normal_distribution<double> wide(0, 1e6);
    for (int i = 0; i < 300'000; ++i) {
        series[0].push_back(tenths(random) / 10.0);
        series[1].push_back(wide(random));
        series[2].push_back(-90 + 1e-12 * (i % 1000));
    }
    series[2][12345] = 1e300;
    const std::vector<double> ps = {0, 0.1, 0.5, 0.9, 1, 0.333};
    for (const std::vector<double>& values : series) {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const std::vector<double> got =
            ExactQuantiles(values.data(), static_cast<int>(values.size()), ps);
        for (std::size_t q = 0; q < ps.size(); ++q) {
            const double h = (sorted.size() - 1) * ps[q];
            const auto low = static_cast<std::size_t>(std::floor(h));
            const std::size_t high = std::min(low + 1, sorted.size() - 1);
            const double expected = sorted[low] + (h - low) * (sorted[high] - sorted[low]);
            EXPECT_DOUBLE_EQ(got[q], expected) << "p " << ps[q];
        }
    }
}

} // namespace

namespace {

// A window long enough to be scanned in pieces: every other point above the
// level, so that a crossing lost or counted twice where two pieces meet
// shows in the count.
TEST(GraphStatistics, ALongWindowCountsEveryCrossingWherePiecesMeet)
{
    constexpr int N = 2'500'001;
    std::vector<Timestamp> times(N);
    std::vector<double> values(N);
    for (int i = 0; i < N; ++i) {
        times[static_cast<std::size_t>(i)] = 45000 + i * 15 * SECOND;
        values[static_cast<std::size_t>(i)] = i % 2 ? -70 : -90;
    }
    const ombrel::TRangeStatistics s =
        ComputeRangeStatistics(times.data(), values.data(), 0, N - 1, -80.0, 15 * SECOND);
    EXPECT_EQ(s.Points, N);
    EXPECT_EQ(s.Crossings, N / 2);
    EXPECT_NEAR(s.TimeAbove / SECOND, 15.0 * (N / 2), 1.0);
    EXPECT_EQ(s.Median, -90); // 1,250,001 points of -90 below 1,250,000 of -70
    EXPECT_EQ(s.P90, -70);
    EXPECT_EQ(s.Min, -90);
    EXPECT_EQ(s.Max, -70);
    EXPECT_NEAR(s.Mean, -80 - 10.0 / N, 1e-9);
}

} // namespace

namespace {

// Three days folded onto one: each column's figures come from the points
// of that time of day on every day, and the days are counted.
TEST(GraphDailyProfileTest, DaysFoldOntoOneDayByColumn)
{
    // Four columns of six hours; on day d the value at hour h is
    // -100 + h + 10 d: column 0 holds hours 0 and 3 of all three days.
    std::vector<Timestamp> times;
    std::vector<double> values;
    for (int d = 0; d < 3; ++d)
        for (int h = 0; h < 24; h += 3) {
            times.push_back(45000 + d + h / 24.0);
            values.push_back(-100 + h + 10 * d);
        }
    const ombrel::TDailyProfile p = ombrel::ComputeDailyProfile(
        times.data(), values.data(), 0, static_cast<int>(times.size()) - 1, 4);
    EXPECT_EQ(p.Days, 3);
    ASSERT_EQ(p.Median.size(), 4u);
    // Column 0: -100, -97, -90, -87, -80, -77: median -88.5, p10 at rank
    // 0.5 between -100 and -97, p90 at rank 4.5 between -80 and -77.
    EXPECT_EQ(p.Points[0], 6);
    EXPECT_DOUBLE_EQ(p.Median[0], -88.5);
    EXPECT_DOUBLE_EQ(p.P10[0], -98.5);
    EXPECT_DOUBLE_EQ(p.P90[0], -78.5);
    // Column 3 holds hours 18 and 21: six hours later in every point.
    EXPECT_DOUBLE_EQ(p.Median[3], -88.5 + 18);

    // One column without points, one day.
    const ombrel::TDailyProfile one =
        ombrel::ComputeDailyProfile(times.data(), values.data(), 0, 1, 8);
    EXPECT_EQ(one.Days, 1);
    EXPECT_EQ(one.Points[0], 1);
    EXPECT_EQ(one.Points[1], 1);
    EXPECT_TRUE(std::isnan(one.Median[2]));
}

} // namespace
