#include "GraphTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace ombrel;
using namespace ombrel::graphtest;

namespace {

// With TFixedMetrics at s = 1: ML = 36 ("1000.0") + 13 + 16 = 65 and
// MR = 14, so the plot is 91 narrower than the destination.
constexpr double PLOT_NARROWING = 91;

// The tweak runs after InputFor has filled the input and before the layout is computed, so a test
// can override a field such as First, Last or Now and keep the rest.
TGraphLayout LayoutOf(const TSeries& series, QSizeF size = {831, 400}, float scale = 1.0f,
                      const std::function<void(TGraphInput&)>& tweak = {},
                      const TFixedMetrics& metrics = {})
{
    TGraphInput in = InputFor(series, size, scale);
    // Calling an empty std::function throws, and the default argument is an empty one.
    if (tweak) {
        tweak(in);
    }
    return ComputeGraphLayout(in, metrics);
}

// Keeps the order of ValueLines, which runs from the bottom of the plot to its top.
QStringList LabelsOf(const TGraphLayout& g)
{
    QStringList labels;
    for (const TValueLine& line : g.ValueLines) {
        labels << line.Label.Text;
    }
    return labels;
}

// Lists every text held in Legend in layout order, so comparing the whole list also catches an
// extra or misplaced entry. The note on UTC and the footer are in that list too.
QStringList LegendTexts(const TGraphLayout& g)
{
    QStringList texts;
    for (const TGraphText& text : g.Legend) {
        texts << text.Text;
    }
    return texts;
}

// Returns the first match, which matters when two entries show the same value. The pointer leads
// into g and is valid only while that layout lives; null means the text is absent.
const TGraphText* LegendText(const TGraphLayout& g, const QString& text)
{
    for (const TGraphText& t : g.Legend) {
        if (t.Text == text) {
            return &t;
        }
    }
    return nullptr;
}

} // namespace

TEST(NiceMaxTest, ChoosesTheFirstRoundStepAtLeastTheValue)
{
    // The expected results are 1, 2, 2.5 or 5 times a power of ten: 2.6 passes 2.5 and goes to 5,
    // 7.5 goes to 10. A value that is already round stays as it is, and zero or a negative value
    // gives 1.
    const std::pair<double, double> cases[] = {{0.25, 0.25}, {1, 1},   {1.8, 2}, {2.6, 5},
                                               {7.5, 10},    {12, 20}, {30, 50}, {0.07, 0.1},
                                               {250, 250},   {0, 1},   {-3, 1}};
    for (const auto& [v, expected] : cases) {
        EXPECT_DOUBLE_EQ(NiceMax(v), expected) << v;
    }
}

TEST(GraphLayoutTest, ValueRangeAndLinesFromTheSpread)
{
    struct Case
    {
        std::vector<double> values;
        double step, vMin, vMax;
        QStringList labels;
    };
    // The steps agree with NiceMax of a quarter of the spread: 7.2 / 4 = 1.8 gives 2, and 50 / 4 =
    // 12.5 gives 20. The top line lies above the highest value even if that value is itself on a
    // step, so -60 gets a top of -40. Equal values still get an axis, one step of 0.25 to either
    // side.
    const Case cases[] = {
        {{-95.3, -88.1, -91.0}, 2, -96, -86, {"-96", "-94", "-92", "-90", "-88", "-86"}},
        {{-90, -90, -90}, 0.25, -90.25, -89.75, {"-90.25", "-90", "-89.75"}},
        {{-110, -60}, 20, -120, -40, {"-120", "-100", "-80", "-60", "-40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels.join(' ').toStdString());
        const TGraphLayout g = LayoutOf(EvenSeries(NOON, 15, c.values));
        EXPECT_DOUBLE_EQ(g.VStep, c.step);
        EXPECT_DOUBLE_EQ(g.VMin, c.vMin);
        EXPECT_DOUBLE_EQ(g.VMax, c.vMax);
        EXPECT_EQ(LabelsOf(g), c.labels);
        // An assertion, because front, back and index 1 are used below and need a list of the
        // expected length.
        ASSERT_EQ(g.ValueLines.size(), static_cast<std::size_t>(c.labels.size()));
        // From the plot's bottom to its top, the lowest line in its own colour.
        EXPECT_DOUBLE_EQ(g.ValueLines.front().Y, g.Plot.bottom());
        // A small tolerance, since the top line's place comes from scaling a value and may be off
        // by rounding.
        EXPECT_NEAR(g.ValueLines.back().Y, g.Plot.top(), 1e-3);
        // Colours are pointers to members of TGraphColors: the layout says which colour to use,
        // and the light or dark set is chosen only when painting. The lowest line gets Zero
        // whatever its value, here -96, -90.25 or -120.
        EXPECT_EQ(g.ValueLines.front().Line.Color, &TGraphColors::Zero);
        EXPECT_EQ(g.ValueLines[1].Line.Color, &TGraphColors::Grid);
        for (const TValueLine& line : g.ValueLines) {
            // Right-aligned 6 left of the plot, centred on the line.
            EXPECT_DOUBLE_EQ(line.Label.Pos.x() + 6.0 * line.Label.Text.size(), g.Plot.left() - 6);
            EXPECT_DOUBLE_EQ(line.Label.Pos.y(), line.Y - 13.0 / 2);
            EXPECT_EQ(line.Label.Color, &TGraphColors::Sub);
        }
    }
}

TEST(GraphLayoutTest, StatisticsCoverOnlyTheVisiblePoints)
{
    // The extremes, -100 and -70, are at the two ends and outside the window 1 to 3, so including
    // either would change the minimum, the maximum and the average. Both ends of the window count:
    // -80, -90 and -95 give N = 3 and -265 / 3 = -88.3. The current value is the last visible one,
    // -95, not the last of the series.
    const TSeries series = EvenSeries(NOON, 60, {-100, -80, -90, -95, -70});
    const TGraphLayout g = LayoutOf(series, {831, 400}, 1.0f, [](TGraphInput& in) {
        in.First = 1;
        in.Last = 3;
    });
    EXPECT_EQ(g.N, 3);
    EXPECT_EQ(g.MinV, -95);
    EXPECT_EQ(g.MaxV, -80);
    EXPECT_DOUBLE_EQ(g.AvgV, (-80 - 90 - 95) / 3.0);
    EXPECT_EQ(g.T0, series.Times[1]);
    EXPECT_EQ(g.T1, series.Times[3]);
    EXPECT_EQ(LegendTexts(g), (QStringList{"RFI", "Current: ", "-95.0 dBm", "Average: ",
                                           "-88.3 dBm", "Maximum: ", "-80.0 dBm", "Times in UTC"}));
}

TEST(GraphLayoutTest, RectanglesFollowTheMargins)
{
    // In numbers, the panel runs from (6, 29) to (825, 394) and the plot from (71, 41.5) to (811,
    // 348), so it is 740 x 306.5. The caption's origin is 9, half its length, below the plot's
    // middle at 194.75, thus at 203.75.
    const TGraphLayout g = LayoutOf(EvenSeries(NOON, 15, {-90, -91}), {831, 400});
    EXPECT_EQ(g.Title.Pos, QPointF(8, 6));
    EXPECT_EQ(g.Title.Font, TGraphFont::Title);
    EXPECT_EQ(g.Cell, QRectF(QPointF(6, 6 + 17 + 6), QPointF(825, 394)));
    EXPECT_DOUBLE_EQ(g.ML, 36 + 13 + 16);
    EXPECT_DOUBLE_EQ(g.MT, 6.5 + 6);
    EXPECT_DOUBLE_EQ(g.MB, 26 + 20);
    EXPECT_EQ(g.Plot, QRectF(QPointF(6 + 65, 29 + 12.5), QPointF(825 - 14, 394 - 46)));
    EXPECT_EQ(g.Plot.width(), 831 - PLOT_NARROWING);
    // Both borders run top, right, bottom, left.
    EXPECT_EQ(g.PlotBorder[0].P0, g.Plot.topLeft());
    EXPECT_EQ(g.PlotBorder[1].P0, g.Plot.topRight());
    EXPECT_EQ(g.PlotBorder[2].P0, g.Plot.bottomRight());
    EXPECT_EQ(g.PlotBorder[3].P1, g.Plot.topLeft());
    EXPECT_EQ(g.CellBorder[2].P1, g.Cell.bottomLeft());
    EXPECT_EQ(g.PlotBorder[0].Color, &TGraphColors::Frame);
    EXPECT_EQ(g.CellBorder[0].Color, &TGraphColors::Cell);
    // The caption is centred on the plot's height ("dBm" is 18 wide).
    EXPECT_EQ(g.CaptionOrigin, QPointF(12, g.Plot.top() + (g.Plot.height() + 18) / 2));
}

TEST(GraphLayoutTest, TimeStepIsTheSmallestWhoseIntervalsFitTheLabels)
{
    // The number of intervals is the plot's width over 74, rounded down, and the step is the first
    // allowed one that covers the range in that many. 740 gives 10 intervals, so 600 s needs 60 s;
    // 739 gives only 9, so 66.7 s is needed and 120 is taken. The 30 s range stays at 10 although
    // 3 would do, and 30 days stay at one day although three would be needed.
    struct Case
    {
        double plotWidth;
        double rangeSec;
        int stepSec;
    };
    // "00:00:00" 50 wide + 24 between labels: a 740-wide plot fits 10.
    const Case cases[] = {
        {740, 600, 60},
        {740, 300, 30},
        {739, 600, 120},
        {740, 30, 10},
        {740, 3 * 86400.0, 43200},
        {740, 30 * 86400.0, 86400},
        {1480, 600, 30},
    };
    TFixedMetrics metrics;
    metrics.Widths.insert(QStringLiteral("00:00:00"), 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.plotWidth << " " << c.rangeSec);
        const TSeries series = EvenSeries(NOON, c.rangeSec, {-90, -91});
        const TGraphLayout g =
            LayoutOf(series, {c.plotWidth + PLOT_NARROWING, 400}, 1.0f, {}, metrics);
        // The width must be exact: a hair under 740 would leave room for 9 intervals instead of 10
        // and change the expected step.
        ASSERT_EQ(g.Plot.width(), c.plotWidth);
        EXPECT_EQ(g.StepSec, c.stepSec);
    }
}

TEST(GraphLayoutTest, TimeTicksFallOnWholeStepsAndAreCentredUnderTheirLines)
{
    // 12:00:20 to 12:10:20 at 60 s steps: ticks 12:01:00 .. 12:10:00.
    const Timestamp start = NOON + 20.0 / SECS_PER_DAY;
    // The range starts 20 s past a minute, so ticks counted from the start instead of from whole
    // minutes would all carry wrong times. The first whole minute inside is 12:01:00 and the last
    // 12:10:00, ten in all.
    const TGraphLayout g = LayoutOf(EvenSeries(start, 600, {-90, -91}));
    ASSERT_EQ(g.StepSec, 60);
    ASSERT_EQ(g.TimeTicks.size(), 10u);
    EXPECT_EQ(g.TimeTicks.front().Label.Text, "12:01:00");
    EXPECT_EQ(g.TimeTicks.back().Label.Text, "12:10:00");
    for (const TTimeTick& tick : g.TimeTicks) {
        EXPECT_FALSE(tick.IsMidnight);
        EXPECT_EQ(tick.Line.Color, &TGraphColors::Grid);
        EXPECT_DOUBLE_EQ(tick.X, g.XOf(tick.T));
        EXPECT_EQ(tick.Line.P0, QPointF(tick.X, g.Plot.top()));
        EXPECT_EQ(tick.Line.P1, QPointF(tick.X, g.Plot.bottom()));
        EXPECT_DOUBLE_EQ(tick.Label.Pos.x(), tick.X - 8 * 6.0 / 2);
        EXPECT_DOUBLE_EQ(tick.Label.Pos.y(), g.Plot.bottom() + 4);
    }
}

TEST(GraphLayoutTest, TimeLabelsAtThePlotsEndsStayInsideThePanel)
{
    // Ticks at both ends of a ten-minute range; the panel runs from 6 to 825,
    // the inner sides of its 1-pixel border at 7 and 825. The plot ends at
    // 811, so a label 48 wide centred there would reach 835; with narrow
    // value labels the plot starts at 39, where a label 80 wide would start
    // at -1.
    struct Case
    {
        const char* name;
        double labelWidth;  // of every clock label
        double valueLabelW; // of "1000.0", which sets the left margin
        double firstX;      // expected left of the first label; NAN = centred
        double lastRight;   // expected right end of the last label; NAN = centred
    };
    // NAN marks a label that is expected to stay centred. The 20-wide label ends at 811 + 10 =
    // 821, inside the edge at 825, so it is not moved.
    const Case cases[] = {
        {"LastMovedLeftToThePanelsInnerEdge", 48, 36, NAN, 825},
        {"FirstMovedRightToThePanelsInnerEdge", 80, 4, 7, 825},
        {"NarrowLabelsStayCentred", 20, 36, NAN, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFixedMetrics metrics;
        metrics.Widths.insert(QStringLiteral("1000.0"), c.valueLabelW);
        // The step is chosen from the width of this sample text, so it stays at 48 while the drawn
        // labels vary. That keeps the step at 60 s: the plot is 740 or 772 wide, and either fits
        // 10 intervals of 48 + 24.
        metrics.Widths.insert(QStringLiteral("00:00:00"), 48);
        // Gives the width under test to each of the eleven labels from 12:00:00 to 12:10:00; the
        // minute is padded to two digits to match the label text.
        for (int minute = 0; minute <= 10; ++minute) {
            metrics.Widths.insert(QStringLiteral("12:%1:00").arg(minute, 2, 10, QChar(u'0')),
                                  c.labelWidth);
        }
        const TGraphLayout g =
            LayoutOf(EvenSeries(NOON, 600, {-90, -91}), {831, 400}, 1.0f, {}, metrics);
        ASSERT_EQ(g.StepSec, 60);
        ASSERT_EQ(g.TimeTicks.size(), 11u);
        const TTimeTick& first = g.TimeTicks.front();
        const TTimeTick& last = g.TimeTicks.back();
        // The ticks themselves stay at the plot's ends.
        EXPECT_EQ(first.X, g.Plot.left());
        EXPECT_EQ(last.X, g.Plot.right());
        EXPECT_EQ(last.Line.P0.x(), g.Plot.right());
        const double half = c.labelWidth / 2;
        // NAN is equal to nothing, itself included, so it has to be tested with isnan.
        EXPECT_DOUBLE_EQ(first.Label.Pos.x(), std::isnan(c.firstX) ? first.X - half : c.firstX);
        EXPECT_DOUBLE_EQ(last.Label.Pos.x() + c.labelWidth,
                         std::isnan(c.lastRight) ? last.X + half : c.lastRight);
        // The ticks between are centred under their lines.
        for (std::size_t i = 1; i + 1 < g.TimeTicks.size(); ++i) {
            EXPECT_DOUBLE_EQ(g.TimeTicks[i].Label.Pos.x(), g.TimeTicks[i].X - half) << i;
        }
        EXPECT_GE(first.Label.Pos.x(), g.Cell.left() + 1);
        EXPECT_LE(last.Label.Pos.x() + c.labelWidth, g.Cell.right());
    }
}

TEST(GraphLayoutTest, MidnightTickIsDatedAndInTheDateColour)
{
    const Timestamp start = EncodeDateTime(2025, 1, 30, 23, 55, 0);
    // 41 points 15 s apart span ten minutes, 23:55 to 00:05, which gives eleven ticks with
    // midnight in the middle, at index 5.
    const TGraphLayout g = LayoutOf(EvenSeries(start, 15, std::vector<double>(41, -90)));
    ASSERT_EQ(g.StepSec, 60);
    ASSERT_EQ(g.TimeTicks.size(), 11u);
    for (std::size_t i = 0; i < g.TimeTicks.size(); ++i) {
        const TTimeTick& tick = g.TimeTicks[i];
        EXPECT_EQ(tick.IsMidnight, i == 5) << i;
        EXPECT_EQ(tick.Line.Color, i == 5 ? &TGraphColors::Date : &TGraphColors::Grid) << i;
    }
    EXPECT_EQ(g.TimeTicks[4].Label.Text, "23:59:00");
    // Month and day of the day that begins at this tick, not of the one that ends.
    EXPECT_EQ(g.TimeTicks[5].Label.Text, "01-31");
    EXPECT_EQ(g.TimeTicks[6].Label.Text, "00:01:00");
    // Compared exactly, so a tick that drifted from midnight by a rounding error would fail.
    EXPECT_EQ(g.TimeTicks[5].T, EncodeDateTime(2025, 1, 31, 0, 0, 0));
}

TEST(GraphLayoutTest, RunsBreakWhereTheSpacingExceedsTwoAndAHalfTimesTheSmallest)
{
    struct Case
    {
        const char* name;
        std::vector<double> offsets;
        double minGapSec;
        std::vector<TGraphRun> runs;
    };
    // Runs hold the first and last index, both included. With a smallest spacing of 15 s the limit
    // is 37.5 s, so 37 connects and 38 breaks. Only spacings above zero count towards the
    // smallest; with none at all it is 0 and the points stay in one run. In the last case the
    // limit is 2.5 s, known only after the final spacing, so the smallest must be found before the
    // runs are split.
    const Case cases[] = {
        {"37sConnects", {0, 15, 30, 67, 82}, 15, {{0, 4}}},
        {"38sBreaks", {0, 15, 30, 68, 83}, 15, {{0, 2}, {3, 4}}},
        {"FiveMinuteHole", {0, 15, 30, 330, 345}, 15, {{0, 2}, {3, 4}}},
        {"LonePointBetweenHoles", {0, 15, 30, 330, 630, 645, 660}, 15, {{0, 2}, {3, 3}, {4, 6}}},
        {"EqualTimesDoNotCount", {0, 0, 15, 30}, 15, {{0, 3}}},
        {"FallingTimesDoNotCount", {0, 30, 15, 45}, 30, {{0, 3}}},
        {"OnePoint", {0}, 0, {{0, 0}}},
        {"AllAtOneTime", {0, 0, 0}, 0, {{0, 2}}},
        // The smallest spacing comes after spacings it turns into breaks.
        {"SmallestSpacingComesLast", {0, 40, 80, 81}, 1, {{0, 0}, {1, 1}, {2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TGraphLayout g = LayoutOf(SeriesAtSeconds(NOON, c.offsets));
        // MinGap is in days; the tolerance allows for the rounding of differences between large
        // day counts.
        EXPECT_NEAR(g.MinGap * SECS_PER_DAY, c.minGapSec, 1e-6);
        EXPECT_EQ(g.Runs, c.runs);
    }
}

TEST(GraphLayoutTest, OnePointWindowIsOneMinuteLongFromThatPoint)
{
    // The visible point is neither first nor last in the series, so the results show that the time
    // axis starts at the window's point and that the run keeps the series' own index, {1, 1}
    // rather than {0, 0}. The added minute gives the axis a length above zero.
    const TSeries series = EvenSeries(NOON, 15, {-90, -85, -80});
    const TGraphLayout g = LayoutOf(series, {831, 400}, 1.0f, [](TGraphInput& in) {
        in.First = 1;
        in.Last = 1;
    });
    EXPECT_EQ(g.N, 1);
    EXPECT_EQ(g.T0, series.Times[1]);
    EXPECT_DOUBLE_EQ(g.T1, series.Times[1] + 1.0 / MINS_PER_DAY);
    EXPECT_EQ(g.XOf(series.Times[1]), g.Plot.left());
    EXPECT_EQ(g.Runs, (std::vector<TGraphRun>{{1, 1}}));
}

TEST(GraphLayoutTest, AverageLineAndItsLegendSampleFollowTheOption)
{
    const TSeries series = EvenSeries(NOON, 15, {-92, -90, -88});
    for (bool average : {true, false}) {
        SCOPED_TRACE(average);
        const TGraphLayout g =
            LayoutOf(series, {831, 400}, 1.0f, [&](TGraphInput& in) { in.AverageLine = average; });
        const TGraphText* current = LegendText(g, "Current: ");
        // The maximum is -88 too, so this text occurs twice in the legend. LegendText returns the
        // first, which is the current value because that entry comes earlier in the row.
        const TGraphText* currentValue = LegendText(g, "-88.0 dBm");
        const TGraphText* maximum = LegendText(g, "Maximum: ");
        ASSERT_TRUE(current && currentValue && maximum);
        // Swatch, then "RFI" and two line heights of room.
        const double left = g.Plot.left();
        const double y = g.Plot.bottom() + 13 + 12;
        EXPECT_EQ(g.Swatch, QRectF(QPointF(left, y + 2), QPointF(left + 11, y + 13)));
        EXPECT_EQ(g.Legend[0].Pos, QPointF(left + 17, y));
        EXPECT_EQ(current->Pos, QPointF(left + 17 + 18 + 26, y));
        EXPECT_EQ(currentValue->Pos.x(), current->Pos.x() + 9 * 6);
        EXPECT_EQ(currentValue->Font, TGraphFont::Bold);
        // Bold characters are 7 wide, so the nine of the value take 63, and 26 separates entries.
        // With the plot's left at 71 this is 132 + 54 + 63 + 26 = 275, where the average's entry
        // starts, or the maximum's when the average is off.
        const double afterCurrent = currentValue->Pos.x() + 9 * 7 + 26;
        if (average) {
            const TGraphText* avg = LegendText(g, "Average: ");
            ASSERT_TRUE(avg);
            ASSERT_EQ(g.LegendAverageSample.size(), 2u);
            EXPECT_EQ(g.LegendAverageSample[0].P0, QPointF(afterCurrent, y + 6.5));
            EXPECT_EQ(g.LegendAverageSample[0].P1, QPointF(afterCurrent + 5, y + 6.5));
            EXPECT_EQ(g.LegendAverageSample[1].P0, QPointF(afterCurrent + 8, y + 6.5));
            EXPECT_EQ(g.LegendAverageSample[1].P1, QPointF(afterCurrent + 13, y + 6.5));
            EXPECT_EQ(avg->Pos.x(), afterCurrent + 17);
            EXPECT_EQ(maximum->Pos.x(), avg->Pos.x() + 9 * 6 + 9 * 7 + 26);
            // Dashes 6 long every 10 across the plot at the average.
            ASSERT_FALSE(g.AverageDashes.empty());
            // A plot 740 wide gives 74 dashes; the last runs from 801 to 807, inside the right
            // edge at 811.
            EXPECT_EQ(g.AverageDashes.size(),
                      static_cast<std::size_t>(std::ceil(g.Plot.width() / 10)));
            EXPECT_EQ(g.AverageDashes[0].P0, QPointF(left, g.YOf(-90)));
            EXPECT_EQ(g.AverageDashes[0].P1, QPointF(left + 6, g.YOf(-90)));
            EXPECT_EQ(g.AverageDashes[1].P0.x(), left + 10);
            EXPECT_LE(g.AverageDashes.back().P1.x(), g.Plot.right());
            EXPECT_EQ(g.AverageDashes.back().Color, &TGraphColors::Avg);
        } else {
            EXPECT_EQ(LegendText(g, "Average: "), nullptr);
            EXPECT_TRUE(g.LegendAverageSample.empty());
            EXPECT_TRUE(g.AverageDashes.empty());
            EXPECT_EQ(maximum->Pos.x(), afterCurrent);
        }
        const TGraphText* utc = LegendText(g, "Times in UTC");
        ASSERT_TRUE(utc);
        // Right-aligned to the plot: twelve characters of 6 end exactly at its edge.
        EXPECT_EQ(utc->Pos, QPointF(g.Plot.right() - 12 * 6, y));
        EXPECT_EQ(utc->Color, &TGraphColors::Sub);
    }
}

TEST(GraphLayoutTest, AverageLineAtATinyScaleIsBoundedAndStaysInThePlot)
{
    // Steps of 10 * s that no longer move x, or would make tens of
    // thousands of dashes under a pixel each.
    for (float s : {1e-3f, 1e-30f, std::numeric_limits<float>::denorm_min()}) {
        SCOPED_TRACE(s);
        const TGraphLayout g = LayoutOf(EvenSeries(NOON, 15, {-92, -90, -88}), {831, 400}, s);
        // A layout without a plot would have no dashes, and the loop below would then check
        // nothing.
        ASSERT_FALSE(g.TooSmall);
        ASSERT_FALSE(g.AverageDashes.empty());
        // The bound depends on the plot's width alone, at most two dashes per unit, however small
        // the scale is.
        EXPECT_LE(static_cast<double>(g.AverageDashes.size()), 2 * g.Plot.width());
        EXPECT_EQ(g.AverageDashes.front().P0, QPointF(g.Plot.left(), g.YOf(-90)));
        for (const TGridLine& dash : g.AverageDashes) {
            EXPECT_GE(dash.P0.x(), g.Plot.left());
            EXPECT_LE(dash.P1.x(), g.Plot.right());
        }
    }
}

TEST(GraphLayoutTest, FooterRaisesThePlotAndSitsUnderTheLegend)
{
    const TSeries series = EvenSeries(NOON, 15, {-92, -90});
    const TGraphLayout plain = LayoutOf(series);
    const TGraphLayout footed = LayoutOf(series, {831, 400}, 1.0f,
                                         [](TGraphInput& in) { in.Foot = QStringLiteral("foot"); });
    EXPECT_DOUBLE_EQ(footed.Plot.bottom(), plain.Plot.bottom() - (13 + 8));
    EXPECT_EQ(footed.Plot.top(), plain.Plot.top());
    const TGraphText* foot = LegendText(footed, "foot");
    ASSERT_TRUE(foot);
    // The plot's bottom rises by 21, from 348 to 327, and the legend row with it. The footer lands
    // at 373, just where the legend row is without a footer, so the space under the row stays the
    // same.
    EXPECT_EQ(foot->Pos, QPointF(footed.Plot.left(), footed.Plot.bottom() + 13 + 12 + 13 + 8));
    EXPECT_EQ(foot->Color, &TGraphColors::Muted);
    EXPECT_EQ(LegendText(plain, "foot"), nullptr);
}

TEST(GraphLayoutTest, LineWidthsFollowTheSizeFactor)
{
    // A scale beyond any canvas gets capped crisp lines, not an overflowed cast.
    const std::tuple<float, int, float> cases[] = {
        {1.0f, 1, 1.0f}, {1.25f, 1, 1.25f}, {1.5f, 2, 1.5f},     {2.5f, 2, 2.5f},
        {3.0f, 3, 3.0f}, {0.4f, 1, 0.4f},   {1e30f, 1000, 1e30f}};
    for (const auto& [s, grid, data] : cases) {
        const TGraphLayout g = LayoutOf(EvenSeries(NOON, 15, {-92, -90}), {3000, 1000}, s);
        // Grid lines have whole widths: 1.5 and 2.5 both give 2, as halves go to the even number,
        // and 0.4 is held at 1 instead of vanishing. The data line keeps the scale unrounded.
        EXPECT_EQ(g.GridWidth, grid) << s;
        EXPECT_EQ(g.DataWidth, data) << s;
    }
}

TEST(GraphLayoutTest, TooSmallDestinationKeepsOnlyTitleAndPanel)
{
    // At scale 1 the plot is 91 narrower and 93.5 lower than the destination;
    // a scale that is not a positive finite number leaves no plot at all, nor
    // anything else but the background.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The smallest plot allowed is 40 x 30, limits included: 131 - 91 = 40 passes and 130.5 fails,
    // 123.5 - 93.5 = 30 passes and 123 fails. A blank layout also counts as too small, but not the
    // other way round.
    const std::tuple<double, double, float, bool, bool> cases[] = {
        {131, 300, 1.0f, false, false},   {130.5, 300, 1.0f, true, false},
        {400, 123.5, 1.0f, false, false}, {400, 123, 1.0f, true, false},
        {400, 300, 0.0f, true, true},     {400, 300, -1.0f, true, true},
        {400, 300, nan, true, true},      {400, 300, inf, true, true},
        {400, 300, -inf, true, true}};
    for (const auto& [w, h, scale, small, blank] : cases) {
        SCOPED_TRACE(testing::Message() << w << " x " << h << " at " << scale);
        const TGraphLayout g = LayoutOf(EvenSeries(NOON, 15, {-92, -90}), {w, h}, scale);
        EXPECT_EQ(g.TooSmall, small);
        EXPECT_EQ(g.Blank, blank);
        EXPECT_EQ(g.ValueLines.empty(), small);
        EXPECT_EQ(g.TimeTicks.empty(), small);
        EXPECT_EQ(g.Legend.empty(), small);
        EXPECT_EQ(g.Runs.empty(), small);
        // The title's text is filled in even when the layout is blank.
        EXPECT_EQ(g.Title.Text, "RFI level in dBm");
    }
}

TEST(GraphLayoutTest, NothingVisibleShowsTheMessageOnAUnitAxisFromNow)
{
    const TSeries series = EvenSeries(NOON, 15, {-92, -90});
    const Timestamp now = EncodeDateTime(2025, 3, 1, 8, 30, 0);
    // Last below First means an empty window. The series itself still has two points, so the
    // results must come from the window and not from the series' length.
    const TGraphLayout g = LayoutOf(series, {831, 400}, 1.0f, [&](TGraphInput& in) {
        in.First = 1;
        in.Last = 0;
        in.Now = now;
    });
    EXPECT_EQ(g.N, 0);
    EXPECT_EQ(g.VMin, 0);
    EXPECT_EQ(g.VMax, 1);
    EXPECT_EQ(g.VStep, 0.25);
    EXPECT_EQ(LabelsOf(g), (QStringList{"0", "0.25", "0.5", "0.75", "1"}));
    EXPECT_EQ(g.T0, now);
    EXPECT_DOUBLE_EQ(g.T1, now + 1.0 / MINS_PER_DAY);
    EXPECT_TRUE(g.Runs.empty());
    EXPECT_TRUE(g.AverageDashes.empty());
    ASSERT_TRUE(g.HasEmptyText);
    // The message has 32 characters, so it is 192 wide and starts at 71 + (740 - 192) / 2 = 345.
    const double w = 6.0 * g.EmptyText.Text.size();
    EXPECT_EQ(g.EmptyText.Text, "No data yet: press Begin Capture");
    EXPECT_EQ(g.EmptyText.Pos, QPointF(g.Plot.left() + (g.Plot.width() - w) / 2,
                                       g.Plot.top() + (g.Plot.height() - 13) / 2));
    EXPECT_EQ(g.EmptyText.Color, &TGraphColors::Muted);
    // With nothing to measure, the entries for current, average and maximum are left out
    // altogether.
    EXPECT_EQ(LegendTexts(g), (QStringList{"RFI", "Times in UTC"}));
}
