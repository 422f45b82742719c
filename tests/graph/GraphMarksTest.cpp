// Event marks on graph pictures: where the lines and labels go (inside the
// plot, apart from each other, shortened when crowded), and that they reach
// the pixels while no marks leave every picture as it was.

#include "GraphTestSupport.h"
#include "Numbers.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

using namespace ombrel;
using namespace ombrel::graphtest;

namespace {

constexpr QSize SIZE(831, 400);

// Ten minutes of points from noon, every 15 s.
const TSeries TEN_MINUTES = EvenSeries(NOON, 15, std::vector<double>(41, -90));

// A Timestamp counts in days, so the seconds are divided down before they are added to noon.
// Seconds(300) is 12:05, the middle of the ten-minute axis; a negative argument gives a time
// before the axis starts.
Timestamp Seconds(double s)
{
    return NOON + s / SECS_PER_DAY;
}

// Fixed character widths keep the layout independent of the machine's fonts. The input only points
// at the marks, so a temporary passed by the caller is enough: it lives until the call has
// returned.
TGraphLayout LayoutWith(const TGraphMarks& marks, QSizeF size = SIZE, float scale = 1.0f)
{
    TGraphInput in = InputFor(TEN_MINUTES, size, scale);
    in.Marks = &marks;
    return ComputeGraphLayout(in, TFixedMetrics());
}

struct MarksCase
{
    const char* what;
    TGraphMarks marks;
    std::size_t drawn; // marks inside the time axis
};

// Test names already say which case; keep gtest from dumping its bytes.
void PrintTo(const MarksCase& c, std::ostream* os)
{
    *os << c.what;
}

// At 6 per character this is 1800 wide, more than the whole picture even at scale 2 (1662), so it
// can never be shown in full. It must be defined above CASES, which copies it during start-up in
// order of definition.
const QString LONG_LABEL = QString(300, u'w');

// Times must differ within a case, because the test below finds the given mark of each drawn line
// by its time. Marks exactly at 0 s and 600 s count as drawn: both ends belong to the axis.
const MarksCase CASES[] = {
    {"one in the middle", {{Seconds(300), QStringLiteral("inverter off")}}, 1},
    {"at both ends, long labels",
     {{Seconds(0), LONG_LABEL}, {Seconds(600), LONG_LABEL}, {Seconds(599), QStringLiteral("end")}},
     3},
    {"outside the axis not drawn",
     {{Seconds(-60), QStringLiteral("before")},
      {Seconds(120), QStringLiteral("in")},
      {Seconds(700), QStringLiteral("after")}},
     1},
    {"eight within a minute",
     {{Seconds(300), QStringLiteral("fan on")},
      {Seconds(305), QStringLiteral("fan off")},
      {Seconds(310), QStringLiteral("lamp on in the shack")},
      {Seconds(312), QStringLiteral("lamp off")},
      {Seconds(318), QStringLiteral("charger")},
      {Seconds(320), QStringLiteral("router")},
      {Seconds(330), QStringLiteral("TV")},
      {Seconds(340), QStringLiteral("plasma TV upstairs")}},
     8},
    {"given out of order",
     {{Seconds(400), QStringLiteral("b")}, {Seconds(100), QStringLiteral("a")}},
     2},
};

class GraphMarksLayoutTest : public ::testing::TestWithParam<MarksCase>
{
};

// Boxes that merely share an edge count as apart: one ending at x = 100 and another starting at
// 100 pass. One separated side is enough.
bool Apart(const QRectF& a, const QRectF& b)
{
    return a.right() <= b.left() || b.right() <= a.left() || a.bottom() <= b.top() ||
           b.bottom() <= a.top();
}

} // namespace

TEST_P(GraphMarksLayoutTest, LinesAtTheirTimesLabelsInsideThePlotAndApart)
{
    const MarksCase& c = GetParam();
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        // The metrics stay at 6 per character at both scales, so at scale 2 the same labels have
        // about twice the room.
        const TGraphLayout g = LayoutWith(c.marks, SIZE * scale, scale);
        ASSERT_EQ(g.Marks.size(), c.drawn) << c.what;
        std::vector<QRectF> boxes;
        for (std::size_t i = 0; i < g.Marks.size(); ++i) {
            const TMarkLine& mark = g.Marks[i];
            if (i > 0) {
                EXPECT_LE(g.Marks[i - 1].T, mark.T) << "in time order";
            }
            EXPECT_DOUBLE_EQ(mark.X, g.XOf(mark.T));
            EXPECT_DOUBLE_EQ(mark.Line.P0.y(), g.Plot.top());
            EXPECT_DOUBLE_EQ(mark.Line.P1.y(), g.Plot.bottom());
            // The layout orders marks by time, so index i need not be the same mark in the case's
            // list; the unchanged time identifies it.
            const auto given = std::find_if(c.marks.begin(), c.marks.end(),
                                            [&](const TGraphMark& m) { return m.T == mark.T; });
            ASSERT_NE(given, c.marks.end());
            // A mark without a label is accepted here, but its line has already been checked.
            if (!mark.HasLabel)
                continue;
            // The label is the mark's, whole or shortened with an ellipsis.
            const QString& text = mark.Label.Text;
            if (text != given->Label) {
                ASSERT_TRUE(text.endsWith(u'\u2026')) << text.toStdString();
                // The ellipsis is a single UTF-16 unit, so dropping one unit leaves the kept
                // start, which may be empty.
                EXPECT_TRUE(given->Label.startsWith(text.chopped(1)));
            }
            EXPECT_TRUE(g.Plot.contains(mark.LabelBox)) << c.what << " " << text.toStdString();
            EXPECT_LE(mark.LabelBox.bottom(), g.Plot.center().y()) << "upper half only";
            // The list is filled as the loop runs, so each pair of labels is compared once, within
            // one scale.
            for (const QRectF& other : boxes) // NOLINT
                EXPECT_TRUE(Apart(mark.LabelBox, other)) << c.what << " " << text.toStdString();
            boxes.push_back(mark.LabelBox);
        }
        // Marks that are not crowded keep their whole labels.
        if (c.drawn <= 2 && c.marks.front().Label != LONG_LABEL) {
            for (const TMarkLine& mark : g.Marks) {
                EXPECT_TRUE(mark.HasLabel && !mark.Label.Text.endsWith(u'\u2026')) << c.what;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Marks, GraphMarksLayoutTest, ::testing::ValuesIn(CASES));

TEST(GraphMarksLayout, CrowdedMarksTakeRowsBelowEachOtherBeforeTheyAreShortened)
{
    // Two seconds are less than 3 units of this axis, while "first label" alone is 66 wide, so
    // labels beside their lines cannot share a row. Three different tops prove three rows.
    const TGraphLayout g = LayoutWith({{Seconds(300), QStringLiteral("first label")},
                                       {Seconds(302), QStringLiteral("second label")},
                                       {Seconds(304), QStringLiteral("third label")}});
    ASSERT_EQ(g.Marks.size(), 3u);
    std::set<double> rows;
    for (const TMarkLine& mark : g.Marks) {
        ASSERT_TRUE(mark.HasLabel);
        EXPECT_FALSE(mark.Label.Text.endsWith(u'\u2026'));
        rows.insert(mark.LabelBox.top());
    }
    EXPECT_EQ(rows.size(), 3u);
}

// The ellipsis takes 6 as well: 35 holds five characters, so four letters and the ellipsis remain.
// Widths count UTF-16 units, so 18 would hold "a", half of the two-unit character and the
// ellipsis; the half is dropped instead of being split off.
TEST(GraphMarksLayout, ElideKeepsTheLongestStartThatFits)
{
    TFixedMetrics m; // 6 per character
    EXPECT_EQ(ElideToWidth(QStringLiteral("abcdef"), 36, m), QStringLiteral("abcdef"));
    EXPECT_EQ(ElideToWidth(QStringLiteral("abcdef"), 35, m), QStringLiteral("abcd\u2026"));
    EXPECT_EQ(ElideToWidth(QStringLiteral("abcdef"), 6, m), QStringLiteral("\u2026"));
    EXPECT_EQ(ElideToWidth(QStringLiteral("abcdef"), 5, m), QString());
    // A character of two units is kept whole or not at all.
    EXPECT_EQ(ElideToWidth(QStringLiteral("a\U0001F4E1bc"), 18, m), QStringLiteral("a\u2026"));
}

TEST(GraphMarksPaint, NoMarksLeaveThePictureAsItWas)
{
    const TGraphMarks none;
    for (const bool dark : {false, true}) {
        TGraphInput in = InputFor(TEN_MINUTES, SIZE);
        // The reference is rendered before any marks are set; the later pictures must equal it
        // pixel for pixel.
        const QImage without = Render(SIZE, in, dark);
        in.Marks = &none;
        EXPECT_EQ(Render(SIZE, in, dark), without);
        // A mark outside the axis draws nothing either.
        const TGraphMarks outside{{Seconds(-30), QStringLiteral("before")}};
        in.Marks = &outside;
        EXPECT_EQ(Render(SIZE, in, dark), without);
    }
}

TEST(GraphMarksPaint, AMarkIsAColumnOfTheMarkColourAtItsTime)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        const TGraphColors& c = dark ? GRAPH_DARK : GRAPH_LIGHT;
        const TGraphMarks marks{{Seconds(217), QStringLiteral("inverter off")}};
        TGraphInput in = InputFor(TEN_MINUTES, SIZE);
        const QImage plain = Render(SIZE, in, dark);
        in.Marks = &marks;
        const QImage marked = Render(SIZE, in, dark);
        // Computed after the marks are set, so that the layout holds the mark and its coordinates
        // match the marked picture.
        const TGraphLayout g = RealLayout(marked, in);
        ASSERT_EQ(g.Marks.size(), 1u);
        const int x = static_cast<int>(std::floor(PixelCentre(g.Marks[0].X)));
        // Through the lower half (clear of the label): over the fill and
        // over the plot above the data.
        int markRows = 0, rows = 0;
        // Labels stay in the upper half, so from the centre down only the line can cover this
        // column. The loop stops short of the plot's bottom to keep off the frame, and counts its
        // rows as it goes.
        for (int y = static_cast<int>(g.Plot.center().y()); y < g.Plot.bottom() - 1; ++y, ++rows) {
            markRows += marked.pixel(x, y) == c.Mark ? 1 : 0;
            EXPECT_NE(plain.pixel(x, y), c.Mark);
        }
        // Every row must have the exact colour, so a line blended over two columns would fail.
        EXPECT_EQ(markRows, rows);
        // The label is drawn in the mark's colour right of the line.
        ASSERT_TRUE(g.Marks[0].HasLabel);
        // Pixels are compared with the unmarked picture, not with the mark's colour, because
        // smoothed glyph edges are blends.
        int labelPixels = 0;
        const QRect box = g.Marks[0].LabelBox.toRect();
        for (int yy = box.top(); yy <= box.bottom(); ++yy)
            for (int xx = box.left(); xx <= box.right(); ++xx)
                labelPixels += marked.pixel(xx, yy) != plain.pixel(xx, yy) ? 1 : 0;
        EXPECT_GT(labelPixels, 0);
        EXPECT_GT(box.left(), x);
    }
}
