/*
 * Checks that a series keeps its points intact while its capacity doubles, and that clearing takes
 * the capacity back to zero; expected points are recomputed from their index.
 */
#include "GraphSeries.h"

#include <cstddef>
#include <gtest/gtest.h>

using namespace ombrel;

namespace {

Timestamp TimeOf(int i)
{
    return 45658.5 + i * 15.0 / SECS_PER_DAY;
}

double ValueOf(int i)
{
    // 17 does not divide 256, so a point displaced by 256 places shows: index 0 gives -100, index
    // 256 gives -99.5.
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
    // A wrong count ends the helper before the loop can read past the stored points.
    ASSERT_EQ(series.Count(), count);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(series.Times()[i], TimeOf(i)) << i;
        ASSERT_EQ(series.Values()[i], ValueOf(i)) << i;
    }
}

} // namespace

// Each case adds and clears some points first, then adds count points.
TEST(GraphSeriesTest, CapacityStartsAt256AndDoublesWithTheCount)
{
    struct TCase
    {
        int Cleared;
        int Count;
        std::size_t Capacity;
    };
    // 1025 points outgrow 1024 and need 2048; 3 points after 300 cleared ones start again at 256.
    const TCase cases[] = {{0, 0, 0},     {0, 1, 256},     {0, 256, 256},
                           {0, 257, 512}, {0, 1025, 2048}, {300, 3, 256}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Cleared << " cleared, " << c.Count << " added");
        TGraphSeries series;
        AddPoints(series, 0, c.Cleared);
        series.Clear();
        EXPECT_EQ(series.Count(), 0);
        EXPECT_EQ(series.Capacity(), 0u);
        AddPoints(series, 0, c.Count);
        EXPECT_EQ(series.Capacity(), c.Capacity);
        ExpectPoints(series, c.Count);
    }
}
