/*
 * Checks that drawing a graph from a reduced set of points loses nothing that can be seen. One
 * group of tests paints the same input twice, reduced and through every point, and compares the
 * pixels inside and outside the plot. The others look at the points themselves: ReduceRun is held
 * against extremes worked out from the full data, and then serves as the measure for the points
 * that the layout picks in its own scan. WithHoles supplies series with several runs to both
 * groups.
 */
#include "GraphTestSupport.h"
#include "ReferenceDataPainter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <utility>

using namespace ombrel;
using namespace ombrel::graphtest;

namespace {

struct FidelityCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    int points;
    QSize size;
    float scale;
    bool holes;
};

// A few holes, so that the picture has several runs and a lone point.
TSeries WithHoles(TSeries series)
{
    // Splits the series into tenths: from the fourth on all times move by 300 seconds, from the
    // eighth on by 900 in all. With 2000 points the holes open before points 600 and 1400. The
    // shift never shrinks, so rising times stay rising.
    for (std::size_t i = 0; i < series.Times.size(); ++i) {
        const std::size_t k = i * 10 / series.Times.size();
        series.Times[i] +=
            (k >= 3 ? 300.0 : 0) / SECS_PER_DAY + (k >= 7 ? 600.0 : 0) / SECS_PER_DAY;
    }
    // A lone point between two holes near the end.
    const std::size_t lone = series.Times.size() - 10;
    // The lone point moves by 120 seconds and those after it by 240, which leaves an extra 120
    // seconds on either side of it. With 2000 points it is point 1990. The series needs at least
    // ten points, or the unsigned subtraction above wraps round.
    for (std::size_t i = lone; i < series.Times.size(); ++i) {
        series.Times[i] += (i == lone ? 120.0 : 240.0) / SECS_PER_DAY;
    }
    return series;
}

class GraphFidelityTest : public ::testing::TestWithParam<FidelityCase>
{
};

} // namespace

// The reduced drawing must look like a path through every point.
TEST_P(GraphFidelityTest, ReducedPictureMatchesTheFullPath)
{
    const FidelityCase& c = GetParam();
    TSeries series = NoisySeries(c.points, 2, 7);
    if (c.holes) {
        series = WithHoles(std::move(series));
    }
    const TGraphInput in = InputFor(series, c.size, c.scale);
    // Both pictures share size and input; only the function that paints the data differs.
    const QImage fast = Render(c.size, in, false, PaintData);
    const QImage full = Render(c.size, in, false, PaintDataReference);
    const TGraphLayout g = RealLayout(fast, in);
    // Makes sure that the holes really split the data. Without this, a case meant to cover several
    // runs could pass with one.
    ASSERT_GE(g.Runs.size(), c.holes ? 3u : 1u);

    // Rounded outwards to whole pixels, then cut to the image so that pixel() is never asked for a
    // point outside it.
    const QRect plot = g.Plot.toAlignedRect().intersected(fast.rect());
    long differing = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        for (int x = plot.left(); x <= plot.right(); ++x) {
            const QRgb a = fast.pixel(x, y), b = full.pixel(x, y);
            // The largest difference of the three colour channels. For (200, 100, 50) against
            // (160, 100, 100) that is 50, which is over 48 and counts; smaller shifts, as from
            // smoothed edges, do not.
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            differing += d > 48 ? 1 : 0;
        }
    }
    const long total = static_cast<long>(plot.width()) * plot.height();
    // One pixel in a hundred may differ.
    EXPECT_LE(differing, total / 100) << differing << " of " << total;
    // Outside the plot (and the two pixels of its frame) the two pictures
    // are the same: above, below, left and right of it.
    const QRect outside[] = {
        QRect(0, 0, fast.width(), plot.top() - 2),
        QRect(0, plot.bottom() + 3, fast.width(), fast.height() - plot.bottom() - 3),
        QRect(0, 0, plot.left() - 2, fast.height()),
        QRect(plot.right() + 3, 0, fast.width() - plot.right() - 3, fast.height()),
    };
    // QRect's bottom and right are the last pixels inside, so with a plot ending at row 300 the
    // rows 301 and 302 are left out and the comparison starts at 303. Above, the strip ends two
    // rows before the plot.
    for (const QRect& r : outside) {
        // An empty strip would leave its side unchecked.
        ASSERT_FALSE(r.isEmpty());
        EXPECT_EQ(fast.copy(r), full.copy(r))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GraphFidelityTest,
    ::testing::Values(FidelityCase{"Screen2000", 2000, {1095, 389}, 1.0f, false},
                      FidelityCase{"Screen2000WithHoles", 2000, {1095, 389}, 1.0f, true},
                      FidelityCase{"Narrow2000", 2000, {420, 300}, 1.0f, true},
                      FidelityCase{"Screen20000", 20000, {1095, 389}, 1.0f, true},
                      FidelityCase{"Print2000", 2000, {3000, 1065}, 3.0f, true},
                      FidelityCase{"HiDpi2000", 2000, {1369, 486}, 1.25f, false}),
    [](const ::testing::TestParamInfo<FidelityCase>& info) { return info.param.name; });

TEST(ReduceRunTest, KeepsFirstLowestHighestAndLastOfEachColumn)
{
    const TSeries series = NoisySeries(50000, 1, 3);
    const TGraphInput in = InputFor(series, {1095, 389});
    const TGraphLayout g = ComputeGraphLayout(in, TFixedMetrics());
    // Only Runs[0] is reduced below, yet it is compared with the whole series, so there must be no
    // break in it.
    ASSERT_EQ(g.Runs.size(), 1u);
    std::vector<QPointF> points;
    ReduceRun(g, series.Times.data(), series.Values.data(), g.Runs[0], points);

    // Every column's extremes from the full data.
    std::map<int, std::pair<double, double>> extremes; // column -> (top y, bottom y)
    for (int i = 0; i < series.Count(); ++i) {
        const int column = static_cast<int>(std::floor(g.XOf(series.Times[i])));
        const double y = g.YOf(series.Values[i]);
        // Inserts the pair only for a column not seen before; otherwise it hands back the existing
        // entry, which is then widened. The smaller y is the upper one.
        auto [it, fresh] = extremes.try_emplace(column, y, y);
        if (!fresh) {
            it->second.first = std::min(it->second.first, y);
            it->second.second = std::max(it->second.second, y);
        }
    }
    std::map<int, std::vector<QPointF>> kept;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            // The kept points must stay in drawing order, from left to right.
            ASSERT_GE(points[i].x(), points[i - 1].x());
        }
        kept[static_cast<int>(std::floor(points[i].x()))].push_back(points[i]);
    }
    // No column with data may vanish and none may appear. It matters below as well, where
    // extremes[column] would quietly add a pair of zeros for an unknown column.
    ASSERT_EQ(kept.size(), extremes.size());
    for (const auto& [column, pts] : kept) {
        // Fewer than four are fine, as one point can be first and highest at once.
        ASSERT_LE(pts.size(), 4u) << column;
        double top = pts[0].y(), bottom = pts[0].y();
        for (const QPointF& p : pts) {
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
        EXPECT_NEAR(top, extremes[column].first, 1e-3) << column;
        EXPECT_NEAR(bottom, extremes[column].second, 1e-3) << column;
    }
    // The run starts and ends at its own first and last point.
    EXPECT_NEAR(points.front().x(), g.XOf(series.Times.front()), 1e-6);
    EXPECT_NEAR(points.front().y(), g.YOf(series.Values.front()), 1e-6);
    EXPECT_NEAR(points.back().x(), g.XOf(series.Times.back()), 1e-6);
    EXPECT_NEAR(points.back().y(), g.YOf(series.Values.back()), 1e-6);
}

TEST(ReduceRunTest, SparseRunComesBackWhole)
{
    // 300 points over a picture 1095 pixels wide leave so few in a column that there is nothing to
    // drop.
    const TSeries series = NoisySeries(300, 2, 5);
    const TGraphInput in = InputFor(series, {1095, 389});
    const TGraphLayout g = ComputeGraphLayout(in, TFixedMetrics());
    std::vector<QPointF> points;
    ReduceRun(g, series.Times.data(), series.Values.data(), g.Runs.at(0), points);
    // Guards the loop, which pairs the points by index.
    ASSERT_EQ(points.size(), series.Times.size());
    for (int i = 0; i < series.Count(); ++i) {
        EXPECT_NEAR(points[i].x(), g.XOf(series.Times[i]), 1e-3);
        EXPECT_NEAR(points[i].y(), g.YOf(series.Values[i]), 1e-3);
    }
}

TEST(ReduceRunTest, TheLayoutsOneScanKeepsWhatReduceRunKeeps)
{
    // The layout reduces the data in the scan that also finds the
    // statistics and the runs; each run's kept points must be those that
    // reducing the run on its own gives, for any device columns.
    struct Case
    {
        const char* name;
        TSeries series;
        double columnScale, columnOffset;
    };
    TSeries falling = NoisySeries(30000, 2, 9);
    std::swap(falling.Times[100], falling.Times[20000]);
    TSeries late = SeriesAtSeconds(NOON, {0, 40, 80, 81, 82, 300, 301});
    const Case cases[] = {
        {"Dense", NoisySeries(200000, 1, 3), 1.0, 0.0},
        {"DenseWithHoles", WithHoles(NoisySeries(50000, 2, 4)), 1.0, 0.0},
        {"HiDpiColumns", WithHoles(NoisySeries(50000, 2, 4)), 1.25, 0.4},
        {"FallingTimes", falling, 1.0, 0.0},
        {"SmallestSpacingLast", late, 2.0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGraphInput in = InputFor(c.series, {1095, 389});
        in.ColumnScale = c.columnScale;
        in.ColumnOffset = c.columnOffset;
        const TGraphLayout g = ComputeGraphLayout(in, TFixedMetrics());
        // One entry more than there are runs, so that run r spans the entries from start r up to
        // but not including start r + 1, the last run included.
        ASSERT_EQ(g.ReducedRunStarts.size(), g.Runs.size() + 1);
        EXPECT_EQ(g.ReducedScale, c.columnScale);
        EXPECT_EQ(g.ReducedOffset, c.columnOffset);
        // Reused for all runs. ReduceRun has to replace its content, not add to it, or the second
        // run would already fail to match.
        std::vector<QPointF> expected;
        for (std::size_t r = 0; r < g.Runs.size(); ++r) {
            ReduceRun(g, c.series.Times.data(), c.series.Values.data(), g.Runs[r], expected,
                      c.columnScale, c.columnOffset);
            std::vector<QPointF> kept;
            for (std::size_t k = g.ReducedRunStarts[r]; k < g.ReducedRunStarts[r + 1]; ++k) {
                // The layout keeps indices into the series, not points, so they are turned into
                // coordinates before they can be compared.
                kept.push_back(ReducedPoint(g, c.series.Times.data(), c.series.Values.data(),
                                            g.ReducedIndices[k]));
            }
            ASSERT_EQ(kept, expected) << "run " << r;
        }
    }
}
