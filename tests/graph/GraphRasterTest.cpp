#include "GraphRaster.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

using namespace ombrel;

namespace {

constexpr QRgb FILL = 0xFF00CF00;
constexpr QRgb LINE = 0xFF007A00;

int AlphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace

TEST(GraphRasterTest, BarCoverageIsItsAreaInEachPixel)
{
    TPlotRaster raster(QRect(0, 0, 10, 12), 0);
    raster.AddBar(2.25, 5.75, 3.5, 10);
    const QImage image = raster.Compose(FILL, LINE);
    EXPECT_EQ(AlphaAt(image, 3, 5), 255);
    EXPECT_EQ(AlphaAt(image, 2, 5), 191); // three quarters of the pixel
    EXPECT_EQ(AlphaAt(image, 5, 5), 191);
    EXPECT_EQ(AlphaAt(image, 3, 3), 128); // half of the top row
    EXPECT_EQ(AlphaAt(image, 2, 3), 96);  // both halves: 3/8
    EXPECT_EQ(AlphaAt(image, 3, 10), 0);  // below the bottom
    EXPECT_EQ(AlphaAt(image, 1, 5), 0);
    EXPECT_EQ(AlphaAt(image, 6, 5), 0);
    EXPECT_EQ(image.pixel(3, 5), FILL);
}

TEST(GraphRasterTest, AreaUnderASlopeIsCutDiagonally)
{
    TPlotRaster raster(QRect(0, 0, 12, 12), 0);
    const QPointF slope[] = {QPointF(0, 0), QPointF(12, 12)};
    raster.AddArea(slope, 2, 12);
    const QImage image = raster.Compose(FILL, LINE);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(AlphaAt(image, i, i), 128) << i;
        if (i + 2 < 12) {
            EXPECT_EQ(AlphaAt(image, i, i + 2), 255) << i;
            EXPECT_EQ(AlphaAt(image, i + 2, i), 0) << i;
        }
    }
}

TEST(GraphRasterTest, ShapesBeyondTheBoxCountOnlyInside)
{
    // A box whose pixels start at (100, 50); the area reaches out of it on
    // every side.
    TPlotRaster raster(QRect(100, 50, 10, 10), 0);
    const QPointF top[] = {QPointF(90, 40), QPointF(105, 40), QPointF(105, 54), QPointF(130, 54)};
    raster.AddArea(top, 4, 80);
    const QImage image = raster.Compose(FILL, LINE);
    EXPECT_EQ(AlphaAt(image, 0, 0), 255);
    EXPECT_EQ(AlphaAt(image, 4, 0), 255);
    EXPECT_EQ(AlphaAt(image, 5, 0), 0);
    EXPECT_EQ(AlphaAt(image, 5, 4), 255);
    EXPECT_EQ(AlphaAt(image, 9, 9), 255);
}

TEST(GraphRasterTest, SlopeLeavingTheBoxKeepsItsCourseInside)
{
    // From far above the box down to its bottom-right corner: inside, the
    // line runs from (5, 0) to (10, 10).
    TPlotRaster raster(QRect(0, 0, 10, 10), 0);
    const QPointF slope[] = {QPointF(0, -10), QPointF(10, 10)};
    raster.AddArea(slope, 2, 10);
    const QImage image = raster.Compose(FILL, LINE);
    EXPECT_EQ(AlphaAt(image, 2, 0), 255);
    EXPECT_EQ(AlphaAt(image, 4, 0), 255);
    EXPECT_EQ(AlphaAt(image, 6, 3), 191); // three quarters below the line
    EXPECT_EQ(AlphaAt(image, 7, 4), 64);
    EXPECT_EQ(AlphaAt(image, 7, 3), 0);
    EXPECT_EQ(AlphaAt(image, 7, 6), 255);
}

TEST(GraphRasterTest, WideLineIsFullAcrossItsWidthAndCutFlatAtItsEnds)
{
    TPlotRaster raster(QRect(0, 0, 12, 12), 3.0);
    const QPointF line[] = {QPointF(2, 5.5), QPointF(8, 5.5)};
    raster.AddLine(line, 2);
    const QImage image = raster.Compose(FILL, LINE);
    for (int y : {4, 5, 6}) {
        for (int x = 2; x < 8; ++x) {
            EXPECT_EQ(image.pixel(x, y), LINE) << x << "," << y;
        }
    }
    EXPECT_EQ(AlphaAt(image, 5, 3), 0);
    EXPECT_EQ(AlphaAt(image, 5, 7), 0);
    EXPECT_EQ(AlphaAt(image, 1, 5), 0);
    EXPECT_EQ(AlphaAt(image, 8, 5), 0);
}

TEST(GraphRasterTest, LineOverFillBlendsPremultiplied)
{
    TPlotRaster raster(QRect(0, 0, 12, 12), 2.0);
    raster.AddBar(0, 12, 6, 12);
    const QPointF line[] = {QPointF(0, 3.5), QPointF(12, 3.5)};
    raster.AddLine(line, 2);
    const QImage image = raster.Compose(FILL, LINE);
    EXPECT_EQ(image.pixel(5, 9), FILL);
    EXPECT_EQ(image.pixel(5, 3), LINE);
    // Half-covered line pixel over nothing: half the line colour.
    const QRgb edge = image.pixel(5, 2);
    EXPECT_EQ(qAlpha(edge), 128);
    EXPECT_EQ(qGreen(edge), 0x7A * 128 / 255);
    EXPECT_EQ(AlphaAt(image, 5, 5), 0);
}

namespace {

// A line through points far outside a 12 x 12 box, three pixels wide, and a
// pixel it must cover fully and one it must leave clear.
struct FarLineCase
{
    const char* name;
    std::vector<QPointF> points;
    QPoint covered;
    QPoint clear;
};

} // namespace

TEST(GraphRasterTest, LineReachingFarBeyondTheBoxIsDrawnAcrossIt)
{
    // Ends beyond the range of int: the pixel ranges are cut to the box.
    const FarLineCase cases[] = {
        {"Upright", {QPointF(5.5, -3e9), QPointF(5.5, 3e9)}, QPoint(5, 8), QPoint(9, 8)},
        {"Level", {QPointF(-3e9, 5.5), QPointF(3e9, 5.5)}, QPoint(8, 5), QPoint(8, 9)},
        {"Band",
         {QPointF(5.2, -3e9), QPointF(5.5, 0), QPointF(5.8, 3e9)},
         QPoint(5, 8),
         QPoint(9, 8)},
        {"Steep", {QPointF(5.5, 6), QPointF(5.5 + 1e-3, 1e12)}, QPoint(5, 10), QPoint(5, 2)}};
    for (const FarLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPlotRaster raster(QRect(0, 0, 12, 12), 3.0);
        raster.AddLine(c.points.data(), static_cast<int>(c.points.size()));
        const QImage image = raster.Compose(FILL, LINE);
        EXPECT_EQ(image.pixel(c.covered), LINE);
        EXPECT_EQ(AlphaAt(image, c.clear.x(), c.clear.y()), 0);
    }
}

TEST(GraphRasterTest, AreaUnderAnEdgeTooSteepForDoublesFillsNothingBeforeIt)
{
    // From far above to far below the box between x = 0 and 10: the edge
    // crosses the box at x = 5, and nothing left of that lies under it.
    TPlotRaster raster(QRect(0, 0, 12, 12), 0);
    const QPointF edge[] = {QPointF(0, -1.5e308), QPointF(10, 1.5e308)};
    raster.AddArea(edge, 2, 12);
    const QImage image = raster.Compose(FILL, LINE);
    EXPECT_EQ(image.size(), QSize(12, 12));
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(AlphaAt(image, x, 6), 0) << x;
    }
}
