#include "GraphSeries.h"
#include "GraphSpan.h"

#include <gtest/gtest.h>

using namespace ombrel;

namespace {

Timestamp TimeOf(int i)
{
    return 45658.5 + i * 15.0 / SECS_PER_DAY;
}

double ValueOf(int i)
{
    return -100.0 + (i % 17) * 0.5;
}

void AddPoints(TGraphSeries& series, int from, int to)
{
    for (int i = from; i < to; ++i) {
        series.Add(TimeOf(i), ValueOf(i));
    }
}

void ExpectPoints(const TGraphSeries& series, int count)
{
    ASSERT_EQ(series.Count(), count);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(series.Times()[i], TimeOf(i)) << i;
        ASSERT_EQ(series.Values()[i], ValueOf(i)) << i;
    }
}

} // namespace

TEST(GraphSeriesTest, StartsEmptyWithoutStorage)
{
    const TGraphSeries series;
    EXPECT_EQ(series.Count(), 0);
    EXPECT_EQ(series.Capacity(), 0u);
}

TEST(GraphSeriesTest, The257thPointGrowsBothArraysFrom256To512)
{
    TGraphSeries series;
    series.Add(TimeOf(0), ValueOf(0));
    EXPECT_EQ(series.Capacity(), 256u);
    AddPoints(series, 1, 256);
    EXPECT_EQ(series.Capacity(), 256u);
    ExpectPoints(series, 256);

    series.Add(TimeOf(256), ValueOf(256));
    EXPECT_EQ(series.Capacity(), 512u);
    ExpectPoints(series, 257);
}

TEST(GraphSeriesTest, CapacityDoublesWithTheCount)
{
    TGraphSeries series;
    AddPoints(series, 0, 1025);
    EXPECT_EQ(series.Capacity(), 2048u);
    ExpectPoints(series, 1025);
}

TEST(GraphSeriesTest, ClearReleasesThePointsAndStartsOver)
{
    TGraphSeries series;
    AddPoints(series, 0, 300);
    series.Clear();
    EXPECT_EQ(series.Count(), 0);
    EXPECT_EQ(series.Capacity(), 0u);
    AddPoints(series, 0, 3);
    EXPECT_EQ(series.Capacity(), 256u);
    ExpectPoints(series, 3);
}

// What the graph windows do to clear their graph: empty the series and
// follow the newest point again, keeping the chosen span.
TEST(GraphSeriesTest, ClearingTheGraphKeepsTheSpanAndDisablesTheSteps)
{
    TGraphSeries series;
    AddPoints(series, 0, 600);
    TGraphSpan span;
    span.SetSpan(30, series.Times(), series.Count());
    span.StepBack(series.Times(), series.Count());
    ASSERT_TRUE(span.CanForward());

    series.Clear();
    span.ToNewest();
    EXPECT_EQ(span.SpanMin, 30);
    EXPECT_EQ(span.ViewEnd, 0);
    EXPECT_FALSE(span.CanBack(series.Times(), series.Count()));
    EXPECT_FALSE(span.CanForward());
}
