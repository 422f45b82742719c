// The zoomed ranges over a series and the pointer's nearest point: at the
// edges of the window, across a gap, on a tie; zooming in, stepping and
// going back.

#include "GraphZoom.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ombrel::NearestPoint;
using ombrel::TGraphZoom;
using ombrel::Timestamp;

constexpr double SECOND = 1.0 / 86400.0;

std::vector<Timestamp> Times(std::initializer_list<int> seconds)
{
    std::vector<Timestamp> times;
    for (int s : seconds)
        times.push_back(45000 + s * SECOND);
    return times;
}

TEST(NearestPointTest, EdgesGapsAndTies)
{
    // A gap of 80 s between the third and the fourth point.
    const std::vector<Timestamp> t = Times({0, 10, 20, 100, 110});
    struct Case
    {
        int first, last;
        double at; // seconds
        int expected;
    };
    const Case cases[] = {
        {0, 4, -50, 0},  // before the window: its first point
        {0, 4, 500, 4},  // after it: its last
        {0, 4, 59.9, 2}, // in the gap, nearer the point before it
        {0, 4, 60, 2},   // halfway: the earlier
        {0, 4, 60.1, 3}, // nearer the point after it
        {1, 3, 0, 1},    // a window inside the series: its own first point
        {1, 3, 109, 3},  // ... and its own last
        {2, 2, 1000, 2}, // a window of one point
        {0, -1, 10, -1}, // an empty window
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestPoint(t.data(), c.first, c.last, 45000 + c.at * SECOND), c.expected)
            << c.first << ".." << c.last << " at " << c.at;
}

TEST(GraphZoomTest, ZoomStepAndBack)
{
    const std::vector<Timestamp> t = Times({0, 10, 20, 30, 40, 50, 60, 70, 80});
    const int n = static_cast<int>(t.size());
    TGraphZoom zoom;
    EXPECT_FALSE(zoom.Active());
    // A range with one point says nothing: refused.
    EXPECT_FALSE(zoom.ZoomTo(t[2] - SECOND, t[2] + SECOND, t.data(), n));
    EXPECT_FALSE(zoom.Active());
    // Either order of the drag's ends.
    ASSERT_TRUE(zoom.ZoomTo(t[6], t[2], t.data(), n));
    int first = 0, last = 0;
    zoom.Window(t.data(), n, first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 6);
    ASSERT_TRUE(zoom.ZoomTo(t[3], t[4], t.data(), n));
    EXPECT_EQ(zoom.Depth(), 2);

    // Half a range towards older data, stopping at the first point.
    EXPECT_TRUE(zoom.Step(-1, t.data(), n));
    zoom.Window(t.data(), n, first, last);
    EXPECT_EQ(first, 3); // 25 s .. 35 s: the point at 30 s alone
    EXPECT_EQ(last, 3);
    EXPECT_EQ(zoom.Current().From, t[3] - 5 * SECOND);
    while (zoom.Step(-1, t.data(), n)) {
    }
    EXPECT_EQ(zoom.Current().From, t[0]);
    EXPECT_FALSE(zoom.CanStep(-1, t.data(), n));
    while (zoom.Step(1, t.data(), n)) {
    }
    EXPECT_EQ(zoom.Current().To, t[8]);
    EXPECT_NEAR(zoom.Current().To - zoom.Current().From, 10 * SECOND, 1e-9);

    EXPECT_TRUE(zoom.ZoomOut());
    EXPECT_EQ(zoom.Current(), (ombrel::TZoomRange{t[2], t[6]}));
    EXPECT_TRUE(zoom.ZoomOut());
    EXPECT_FALSE(zoom.Active());
    EXPECT_FALSE(zoom.ZoomOut());
}

TEST(GraphZoomTest, ZoomAboutKeepsThePointersPlace)
{
    const ombrel::TZoomRange range{100, 200};
    const ombrel::TZoomRange in = ombrel::ZoomAbout(range, 125, 0.5);
    EXPECT_DOUBLE_EQ(in.From, 112.5);
    EXPECT_DOUBLE_EQ(in.To, 162.5);
}

} // namespace
