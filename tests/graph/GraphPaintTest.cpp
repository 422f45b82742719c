#include "GraphTestSupport.h"
#include "Numbers.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

using namespace ombrel;
using namespace ombrel::graphtest;

namespace {

constexpr QSize SIZE(1095, 389);

int Round(double v)
{
    return static_cast<int>(RoundHalfEven(v));
}

// The pixel whose centre is nearest to (x, y); crisp lines lie on these.
QRgb At(const QImage& image, double x, double y)
{
    return image.pixel(Round(x), Round(y));
}

// Rows of the given colour in one column, around a row.
int ThicknessAt(const QImage& image, int x, int y, QRgb color)
{
    int rows = 0;
    for (int yy = std::max(0, y - 8); yy <= std::min(image.height() - 1, y + 8); ++yy) {
        rows += image.pixel(x, yy) == color ? 1 : 0;
    }
    return rows;
}

// x halfway between the first two time ticks, clear of vertical lines.
double BetweenTicks(const TGraphLayout& g)
{
    return (g.TimeTicks[0].X + g.TimeTicks[1].X) / 2;
}

void ThrowingDataPainter(QPainter&, const TGraphLayout&, const TGraphColors&, const Timestamp*,
                         const double*)
{
    throw std::runtime_error("drawing failed");
}

} // namespace

TEST(GraphPaintTest, EachColourSetPaintsTheSameLayout)
{
    const TSeries series = EvenSeries(NOON, 15, std::vector<double>(41, -90));
    const TGraphInput in = InputFor(series, SIZE);
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        const TGraphColors& c = dark ? GRAPH_DARK : GRAPH_LIGHT;
        const QImage image = Render(SIZE, in, dark);
        const TGraphLayout g = RealLayout(image, in);
        const double x = BetweenTicks(g);
        EXPECT_EQ(image.pixel(1, 1), c.Bg);
        EXPECT_EQ(At(image, x, g.Cell.top()), c.Cell);
        EXPECT_EQ(At(image, x, g.Plot.top()), c.Frame);
        EXPECT_EQ(At(image, x, g.Plot.bottom()), c.Frame);
        EXPECT_EQ(At(image, x, g.Plot.top() + 5), c.Plot); // above the data
        // Halfway up, the data lie at -90: filled below, line on it.
        EXPECT_EQ(At(image, x, g.YOf(-89.9)), c.Plot);
        EXPECT_EQ(At(image, x, g.YOf(-90.1)), c.Fill);
        EXPECT_EQ(At(image, x, g.Plot.bottom() - 3), c.Fill);
        EXPECT_EQ(At(image, g.Swatch.center().x(), g.Swatch.center().y()), c.Fill);
        // A time line above the data.
        EXPECT_EQ(At(image, Round(g.TimeTicks[1].X), g.Plot.top() + 5), c.Grid);
    }
}

TEST(GraphPaintTest, MidnightLineIsDrawnInTheDateColour)
{
    const TSeries series =
        EvenSeries(EncodeDateTime(2025, 1, 30, 23, 55, 0), 15, std::vector<double>(41, -90));
    const TGraphInput in = InputFor(series, SIZE);
    const QImage image = Render(SIZE, in);
    const TGraphLayout g = RealLayout(image, in);
    const TTimeTick& midnight = g.TimeTicks.at(5);
    ASSERT_TRUE(midnight.IsMidnight);
    EXPECT_EQ(At(image, Round(midnight.X), g.Plot.top() + 5), GRAPH_LIGHT.Date);
    EXPECT_EQ(At(image, Round(g.TimeTicks.at(4).X), g.Plot.top() + 5), GRAPH_LIGHT.Grid);
}

TEST(GraphPaintTest, CrispLinesAreWholePixelsWide)
{
    const std::pair<float, int> cases[] = {{1.0f, 1}, {2.5f, 2}, {3.0f, 3}};
    const TSeries series = EvenSeries(NOON, 15, std::vector<double>(41, -90));
    for (const auto& [s, width] : cases) {
        SCOPED_TRACE(s);
        const QSize size(static_cast<int>(1000 * s), static_cast<int>(360 * s));
        const TGraphInput in = InputFor(series, size, s);
        const QImage image = Render(size, in);
        const TGraphLayout g = RealLayout(image, in);
        const int x = Round(BetweenTicks(g));
        EXPECT_EQ(ThicknessAt(image, x, Round(g.Plot.top()), GRAPH_LIGHT.Frame), width);
        EXPECT_EQ(ThicknessAt(image, x, Round(g.Cell.bottom()), GRAPH_LIGHT.Cell), width);
    }
}

namespace {

// The rows (or columns) of one colour across a line, searched near a pixel.
std::vector<int> Across(const QImage& image, QPoint at, bool rows, QRgb color)
{
    std::vector<int> found;
    for (int d = -8; d <= 8; ++d) {
        const QPoint p = rows ? at + QPoint(0, d) : at + QPoint(d, 0);
        if (image.rect().contains(p) && image.pixel(p) == color) {
            found.push_back(rows ? p.y() : p.x());
        }
    }
    return found;
}

} // namespace

TEST(GraphPaintTest, BordersHaveWholeCorners)
{
    // Where two sides of a border meet, every pixel of both lines' width
    // is drawn: no notch at any corner, at any scale.
    const TSeries series = EvenSeries(NOON, 15, std::vector<double>(41, -90));
    for (float s : {1.0f, 2.0f, 2.5f, 3.0f}) {
        const QSize size(static_cast<int>(1000 * s), static_cast<int>(360 * s));
        const TGraphInput in = InputFor(series, size, s);
        const QImage image = Render(size, in);
        const TGraphLayout g = RealLayout(image, in);
        const std::pair<QRectF, QRgb> borders[] = {{g.Cell, GRAPH_LIGHT.Cell},
                                                   {g.Plot, GRAPH_LIGHT.Frame}};
        for (const auto& [r, color] : borders) {
            const QPoint middle = r.center().toPoint();
            for (double y : {r.top(), r.bottom()}) {
                for (double x : {r.left(), r.right()}) {
                    SCOPED_TRACE(testing::Message() << "s " << s << " corner " << x << "," << y);
                    const std::vector<int> rows =
                        Across(image, QPoint(middle.x(), Round(y)), true, color);
                    const std::vector<int> columns =
                        Across(image, QPoint(Round(x), middle.y()), false, color);
                    ASSERT_EQ(rows.size(), static_cast<std::size_t>(g.GridWidth));
                    ASSERT_EQ(columns.size(), static_cast<std::size_t>(g.GridWidth));
                    int missing = 0;
                    for (int row : rows) {
                        for (int column : columns) {
                            missing += image.pixel(column, row) == color ? 0 : 1;
                        }
                    }
                    EXPECT_EQ(missing, 0);
                }
            }
        }
    }
}

TEST(GraphPaintTest, TimeLabelAtTheWindowsEndIsNotCutByThePicturesEdge)
{
    // Ten minutes of points: ticks fall at both ends of the plot.
    const TSeries series = EvenSeries(NOON, 15, std::vector<double>(41, -90));
    for (float s : {1.0f, 3.0f}) {
        SCOPED_TRACE(s);
        const QSize size(static_cast<int>(1095 * s), static_cast<int>(389 * s));
        const TGraphInput in = InputFor(series, size, s);
        const QImage image = Render(size, in);
        const TGraphLayout g = RealLayout(image, in);
        ASSERT_EQ(g.TimeTicks.back().X, g.Plot.right());
        // Nothing but background outside the panel's border, beside the labels.
        const int top = Round(g.Plot.bottom() + 4 * s);
        const int bottom = Round(g.Plot.bottom() + 4 * s + g.LineH);
        const int borderRight = Round(g.Cell.right()) + g.GridWidth;
        int outside = 0;
        for (int y = top; y <= bottom; ++y) {
            for (int x = borderRight; x < image.width(); ++x) {
                outside += image.pixel(x, y) == GRAPH_LIGHT.Bg ? 0 : 1;
            }
        }
        EXPECT_EQ(outside, 0);
    }
}

TEST(GraphPaintTest, LonePointAtTheLeftEdgeIsAHalfBarCutByThePlot)
{
    const TSeries series = EvenSeries(NOON, 15, {-90});
    const TGraphInput in = InputFor(series, {1000, 360}, 2.0f);
    const QImage image = Render({1000, 360}, in);
    const TGraphLayout g = RealLayout(image, in);
    const double y = (g.YOf(-90) + g.Plot.bottom()) / 2;
    // The bar runs 3 either side of the plot's left edge at s = 2.
    const QRgb inside = At(image, Round(g.Plot.left()) + 2, y);
    EXPECT_LT(qRed(inside), 0x90);
    EXPECT_GT(qGreen(inside), 0xC0);
    EXPECT_EQ(At(image, Round(g.Plot.left()) + 6, y), GRAPH_LIGHT.Plot);
    EXPECT_EQ(At(image, Round(g.Plot.left()) - 3, y), GRAPH_LIGHT.Bg);
}

TEST(GraphPaintTest, TooSmallDestinationHasNoPlot)
{
    const TSeries series = EvenSeries(NOON, 15, {-90, -80});
    const QSize size(200, 100);
    const QImage image = Render(size, InputFor(series, size));
    int plotPixels = 0, cellPixels = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            plotPixels += image.pixel(x, y) == GRAPH_LIGHT.Plot ? 1 : 0;
            cellPixels += image.pixel(x, y) == GRAPH_LIGHT.Cell ? 1 : 0;
        }
    }
    EXPECT_EQ(plotPixels, 0);
    EXPECT_GT(cellPixels, 2 * (size.width() - 20));
    EXPECT_EQ(image.pixel(size.width() / 2, size.height() - 20), GRAPH_LIGHT.Bg);
}

TEST(GraphPaintTest, ScaleThatMeasuresNothingDrawsOnlyTheBackground)
{
    const TSeries series = EvenSeries(NOON, 15, {-90, -80, -85});
    const float inf = std::numeric_limits<float>::infinity();
    for (float scale : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), inf, -inf}) {
        SCOPED_TRACE(scale);
        const QImage image = Render(SIZE, InputFor(series, SIZE, scale));
        int other = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                other += image.pixel(x, y) == GRAPH_LIGHT.Bg ? 0 : 1;
            }
        }
        EXPECT_EQ(other, 0);
    }
}

TEST(GraphPaintTest, ClearsTheWholeCanvasReplacingItsPixels)
{
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Even a destination smaller than the canvas: the canvas is cleared.
    DrawRfiGraph(painter, QRectF(0, 0, 100, 100), 1.0f, "t", 13, {}, true, true, nullptr, nullptr,
                 0, -1, "none");
    painter.end();
    EXPECT_EQ(image.pixel(299, 199), GRAPH_DARK.Bg);
}

TEST(GraphPaintTest, PainterStateIsRestoredAlsoWhenDrawingFails)
{
    const TSeries series = EvenSeries(NOON, 15, {-90, -80, -85});
    const TGraphInput in = InputFor(series, SIZE);
    QImage image(SIZE, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.translate(3, 4);
    painter.setClipRect(QRect(0, 0, 500, 300));
    const QTransform transform = painter.transform();
    const QRegion clip = painter.clipRegion();

    DrawRfiGraph(painter, in.Dest, in.Scale, in.Title, in.TitleSize, in.Foot, false, true, in.Times,
                 in.Values, in.First, in.Last, in.EmptyText);
    EXPECT_EQ(painter.transform(), transform);
    EXPECT_EQ(painter.clipRegion(), clip);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);

    EXPECT_THROW(RenderGraph(painter, in, false, ThrowingDataPainter), std::runtime_error);
    EXPECT_EQ(painter.transform(), transform);
    EXPECT_EQ(painter.clipRegion(), clip);
    painter.end();
}

TEST(GraphPaintTest, TurnedPainterStillDrawsTheData)
{
    // A quarter turn cannot use the plot image: the same shapes are drawn as
    // polygons.
    const TSeries series = EvenSeries(NOON, 15, std::vector<double>(41, -90));
    const QSize size(389, 1095);
    const TGraphInput in = InputFor(series, SIZE);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.translate(size.width(), 0);
    painter.rotate(90);
    RenderGraph(painter, in, false, PaintData);
    painter.end();
    const TGraphLayout g = RealLayout(image, in);
    const double x = BetweenTicks(g);
    // Canvas (x, y) lands on image (width - y, x).
    auto turned = [&](double cx, double cy) { return At(image, size.width() - 1 - cy, cx); };
    EXPECT_EQ(turned(x, g.Plot.bottom() - 4), GRAPH_LIGHT.Fill);
    EXPECT_EQ(turned(x, g.YOf(-89.8)), GRAPH_LIGHT.Plot);
}

TEST(GraphPaintTest, HighDensityImageGetsTheDataAtItsOwnPixels)
{
    // A canvas of 1095 x 389 units on an image of twice the pixels.
    const TSeries series = EvenSeries(NOON, 15, std::vector<double>(41, -90));
    TGraphInput in = InputFor(series, SIZE);
    in.AverageLine = false; // it would lie on the data line
    QImage image(SIZE * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    RenderGraph(painter, in, false, PaintData);
    painter.end();
    QImage plain(SIZE, QImage::Format_ARGB32_Premultiplied);
    const TGraphLayout g = RealLayout(plain, in);
    const double x = 2 * BetweenTicks(g);
    const double lineY = 2 * g.YOf(-90);
    EXPECT_EQ(At(image, x, 2 * g.Plot.bottom() - 4), GRAPH_LIGHT.Fill);
    EXPECT_EQ(At(image, x, lineY + 4), GRAPH_LIGHT.Fill);
    // The line, two pixels wide, may share its edge pixel with the fill.
    EXPECT_NEAR(qGreen(At(image, x, lineY)), qGreen(GRAPH_LIGHT.Line), 8);
    EXPECT_EQ(At(image, x, lineY - 4), GRAPH_LIGHT.Plot);
}

TEST(GraphPaintTest, APictureDrawnAtAnOffsetIsThePictureAloneMoved)
{
    // A widget inside a window paints with its offset in the device
    // transform; the data must move with everything else.
    const TSeries series = NoisySeries(300, 15);
    const TGraphInput in = InputFor(series, SIZE);
    const QImage alone = Render(SIZE, in);

    const QPoint offset(8, 245);
    QImage window(SIZE + QSize(offset.x(), offset.y()), QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::black);
    QPainter painter(&window);
    painter.setViewport(QRect(offset, SIZE));
    painter.setWindow(QRect(QPoint(0, 0), SIZE));
    RenderGraph(painter, in, false, PaintData);
    painter.end();

    EXPECT_EQ(window.copy(QRect(offset, SIZE)), alone);
}

namespace {

struct BadValuesCase
{
    std::vector<double> values;
    bool valueLines; // whether the value range is still finite
    int filledFrom;  // a point whose next point is finite too, or -1
};

} // namespace

TEST(GraphPaintTest, ValuesThatAreNotNumbersDrawWithoutFault)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const BadValuesCase cases[] = {{{-90, nan, -85, -80}, true, 2},
                                   {{-90, inf, -85}, false, -1},
                                   {{-inf, -90}, false, -1},
                                   {{nan, nan}, false, -1}};
    for (const BadValuesCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "first value " << c.values[0]);
        const TSeries series = EvenSeries(NOON, 15, c.values);
        const TGraphInput in = InputFor(series, SIZE);
        const QImage image = Render(SIZE, in);
        const TGraphLayout g = RealLayout(image, in);
        EXPECT_EQ(image.pixel(1, 1), GRAPH_LIGHT.Bg);
        // The average is not a number or infinite: no line marks it.
        EXPECT_TRUE(g.AverageDashes.empty());
        // Every point is still laid out, in one run, on a time axis.
        EXPECT_EQ(g.N, series.Count());
        EXPECT_EQ(g.Runs, (std::vector<TGraphRun>{{0, series.Count() - 1}}));
        EXPECT_FALSE(g.TimeTicks.empty());
        EXPECT_EQ(!g.ValueLines.empty(), c.valueLines);
        if (c.filledFrom >= 0) {
            // Between two finite points the area is drawn.
            const int i = c.filledFrom;
            const double x = (g.XOf(series.Times[i]) + g.XOf(series.Times[i + 1])) / 2;
            EXPECT_EQ(At(image, x, g.Plot.bottom() - 3), GRAPH_LIGHT.Fill);
        }
    }
}

namespace {

struct ExtremeCase
{
    const char* name;
    Timestamp start;
    std::vector<double> values;
};

} // namespace

TEST(GraphPaintTest, HugeTinyAndEqualValuesGetAnAxisAndFiniteCoordinates)
{
    // Near 1e16 a range of 1 dB (a step of 0.25) is lost to rounding; near
    // the end of double's range the range's length would overflow. Every
    // finite value must still give a non-empty axis, and nothing drawn may
    // sit at a coordinate that is not a number (the sanitizer build catches
    // such a coordinate cast to a pixel).
    const double big = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const ExtremeCase cases[] = {
        {"OneValueOf1e16", NOON, {1e16}},
        {"NearlyEqualAt1e16", NOON, {1e16, 1e16 + 2, 1e16}},
        {"NearlyEqualAt3e15", NOON, {3e15, 3e15 + 0.5, 3e15}},
        {"NegativeHuge", NOON, {-5e17, -5e17}},
        {"AcrossTheWholeRange", NOON, {-big, big}},
        {"AtTheTop", NOON, {big, big}},
        {"PlusAndMinus1e300", NOON, {-1e300, 1e300, 0}},
        {"Tiny", NOON, {tiny, -tiny, 1e-300}},
        {"Equal", NOON, {-90, -90, -90}},
        {"TimesFarBeyondAnyCalendar", 1e15, {-90, -80}},
    };
    for (const ExtremeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TSeries series = EvenSeries(c.start, 15, c.values);
        const TGraphInput in = InputFor(series, SIZE);
        const QImage image = Render(SIZE, in);
        const TGraphLayout g = RealLayout(image, in);
        EXPECT_EQ(image.pixel(1, 1), GRAPH_LIGHT.Bg);
        EXPECT_TRUE(std::isfinite(g.VMin) && std::isfinite(g.VMax) && std::isfinite(g.VStep));
        EXPECT_LT(g.VMin, g.VMax);
        EXPECT_GT(g.T1, g.T0);
        EXPECT_GE(g.ValueLines.size(), 2u);
        for (const TValueLine& line : g.ValueLines) {
            EXPECT_TRUE(std::isfinite(line.Y)) << line.Label.Text.toStdString();
        }
        // A value far beyond the axis may lie infinitely far off the plot,
        // but at a definite place.
        for (int i = 0; i < series.Count(); ++i) {
            EXPECT_TRUE(std::isfinite(g.XOf(series.Times[i])) &&
                        !std::isnan(g.YOf(series.Values[i])))
                << i;
        }
        for (const TGridLine& dash : g.AverageDashes) {
            EXPECT_TRUE(std::isfinite(dash.P0.y()));
        }
    }
}
