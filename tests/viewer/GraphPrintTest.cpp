// The window-free rules of a printed graph: where it goes on the page, the
// size of its bitmap, its titles and footers, and the bitmap itself.

#include "GraphPrint.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <ostream>

using namespace ombrel;

namespace {

// Checks the print helpers against exact expected results without opening a window. A table of
// page sizes goes through PrintGeometry and is compared field by field; two more tables feed the
// title functions, and the footers are compared as whole strings. The last test hands a computed
// geometry to RenderPrintBitmap and inspects the canvas from inside the drawing callback, then the
// image that comes back.
struct GeometryCase
{
    const char* name;
    int pageW, pageH;
    TPrintGeometry expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name on a
// failure instead of the struct's raw bytes.
void PrintTo(const GeometryCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrintGeometryTest : public ::testing::TestWithParam<GeometryCase>
{
};

TEST_P(PrintGeometryTest, BandAndBitmapFollowThePage)
{
    const GeometryCase& c = GetParam();
    // The band runs from 15 to 85 percent of the width and from 38 to 62 percent of the height.
    // For 4800 x 6600 that is 720..4080 by 2508..4092, so the bitmap height is 3000 * 1584 / 3360
    // = 1414.3, rounded to 1414.
    const TPrintGeometry g = PrintGeometry(c.pageW, c.pageH);
    EXPECT_EQ(g.Left, c.expected.Left);
    EXPECT_EQ(g.Top, c.expected.Top);
    EXPECT_EQ(g.Right, c.expected.Right);
    EXPECT_EQ(g.Bottom, c.expected.Bottom);
    EXPECT_EQ(g.BmpW, 3000);
    EXPECT_EQ(g.BmpH, c.expected.BmpH);
    EXPECT_EQ(g.DrawScale, 3.0f);
}

// {left, top, right, bottom, BmpW, BmpH}
INSTANTIATE_TEST_SUITE_P(
    Pages, PrintGeometryTest,
    ::testing::Values(GeometryCase{"Portrait", 4800, 6600, {720, 2508, 4080, 4092, 3000, 1414}},
                      GeometryCase{"Landscape", 6600, 4800, {990, 1824, 5610, 2976, 3000, 748}},
                      // Every edge truncates; a band of no height still gets a bitmap row.
                      GeometryCase{"Truncating", 7, 3, {1, 1, 5, 1, 3000, 1}},
                      // No width: d counts as 1.
                      GeometryCase{"NoWidth", 0, 100, {0, 38, 0, 62, 3000, 72000}},
                      GeometryCase{"NoPage", 0, 0, {0, 0, 0, 0, 3000, 1}},
                      // 3000 * 24 / 700 = 102.86
                      GeometryCase{"RoundedUp", 1000, 100, {150, 38, 850, 62, 3000, 103}},
                      // d = 16: 3000 * 1 / 16 = 187.5 goes up to 188, 3000 * 3 / 16 =
                      // 562.5 down to 562: halves go to the even neighbour.
                      GeometryCase{"HalfUpToEven", 23, 4, {3, 1, 19, 2, 3000, 188}},
                      GeometryCase{"HalfDownToEven", 23, 12, {3, 4, 19, 7, 3000, 562}},
                      // 64-bit products: W * 85 would overflow 32 bits.
                      GeometryCase{"HugePage",
                                   30000000,
                                   30000000,
                                   {4500000, 11400000, 25500000, 18600000, 3000, 1029}}),
    [](const auto& info) { return std::string(info.param.name); });

// Both strings are UTF-8 bytes: the input is decoded with fromUtf8 and the result encoded again by
// toStdString, so accented letters compare byte for byte.
struct TitleCase
{
    const char* input;
    const char* title;
};

TEST(PrintTitles, LiveGraphTitleFromTheNamingData)
{
    const TitleCase cases[] = {
        {"", "*** STANDARD TRACKING RUN ***"},
        {"    ", "*** STANDARD TRACKING RUN ***"},
        {"\t\r\n ", "*** STANDARD TRACKING RUN ***"},
        {"  site a  ", "*** SITE A ***"},
        {"Dipole 40m", "*** DIPOLE 40M ***"},
        // Only a-z change; inner blanks stay.
        {"caf\xC3\xA9 \xC3\xBC  x", "*** CAF\xC3\xA9 \xC3\xBC  X ***"},
    };
    for (const TitleCase& c : cases)
        EXPECT_EQ(LivePrintTitle(QString::fromUtf8(c.input)).toStdString(), c.title) << c.input;
}

TEST(PrintTitles, ViewerTitleFromTheFileName)
{
    // The folder and the last extension go, so report.txt.csv keeps its .txt. The literal with the
    // sharp s is split because the hex escape would otherwise take the following e as another
    // digit.
    const TitleCase cases[] = {
        {"/logs/noise-14.074Mhz.csv", "*** NOISE-14.074MHZ ***"},
        {"noise-14.074Mhz.csv", "*** NOISE-14.074MHZ ***"},
        {"/a/b/20250131-123456Z-14Mhz-site a.csv", "*** 20250131-123456Z-14MHZ-SITE A ***"},
        {"/a/report.txt.csv", "*** REPORT.TXT ***"},
        {"/a/stra\xC3\x9F"
         "e.csv",
         "*** STRA\xC3\x9F"
         "E ***"},
        {"/a/noext", "*** NOEXT ***"},
    };
    for (const TitleCase& c : cases)
        EXPECT_EQ(ViewerPrintTitle(QString::fromUtf8(c.input)).toStdString(), c.title) << c.input;
}

TEST(PrintTitles, FootersNameTheFileOrThePrintingTime)
{
    EXPECT_EQ(
        ViewerPrintFooter(QStringLiteral("/logs/noise-14.074Mhz.csv")),
        QStringLiteral("Elecraft K4 RFI & Noise Analysis Trace Log  |  File: noise-14.074Mhz.csv"));
    // Single-digit fields are padded: month 1, minute 5 and second 9 print as 01, 05 and 09.
    EXPECT_EQ(LivePrintFooter(EncodeDateTime(2025, 1, 31, 14, 5, 9)),
              QStringLiteral("Elecraft K4 RFI & Noise Analysis Trace Log  |  Captured: 2025-01-31 "
                             "at 14:05:09 UTC"));
}

TEST(PrintBitmap, DrawnOnTransparentAt32BitsThenSentAt24)
{
    const TPrintGeometry g = PrintGeometry(4800, 6600);
    int calls = 0;
    const QImage bitmap =
        RenderPrintBitmap(g, [&](QPainter& canvas, const QRectF& dest, float scale) {
            ++calls;
            EXPECT_EQ(dest, QRectF(0, 0, 3000, 1414));
            EXPECT_EQ(scale, 3.0f);
            const auto* image = dynamic_cast<const QImage*>(canvas.device());
            // A failure here returns from the lambda alone, before the null pointer is used; the
            // checks after the render call still run.
            ASSERT_NE(image, nullptr);
            EXPECT_TRUE(image->hasAlphaChannel());
            EXPECT_EQ(image->depth(), 32);
            // A pixel of zero has zero alpha, so the canvas must already be cleared when the
            // callback starts.
            EXPECT_EQ(image->pixel(0, 0), 0u);
            EXPECT_EQ(image->pixel(2999, 1413), 0u);
            // Paint the left half only: the right half shows what was cleared.
            canvas.fillRect(QRectF(0, 0, 1500, 1414), QColor(0xF5, 0xF5, 0xF5));
        });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bitmap.size(), QSize(3000, 1414));
    EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
    EXPECT_EQ(bitmap.pixel(10, 10), qRgb(0xF5, 0xF5, 0xF5));
    // Column 2990 lies to the right of the painted 1500, so the transparent canvas comes out as
    // opaque black once the alpha channel is gone.
    EXPECT_EQ(bitmap.pixel(2990, 10), qRgb(0, 0, 0));
}

} // namespace
