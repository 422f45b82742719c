// The legend row under the plot: at the widths the windows give it (the
// viewer with its statistics beside it is narrow) no two of its texts lie
// over each other and none runs past the plot, with the fonts the machine
// has and with a font far wider than any of them; a row that fits keeps
// every text.

#include "GraphFonts.h"
#include "GraphTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>

using namespace ombrel;
using namespace ombrel::graphtest;

namespace {

struct TLegendCase
{
    int width;
    double fixedCharW; // 0: the real fonts
};

const TLegendCase CASES[] = {{1095, 0}, {800, 0}, {650, 0}, {560, 0}, {480, 0},
                             {400, 0},  {300, 0}, {1095, 14}, {700, 14}, {400, 14}};

class GraphLegendTest : public ::testing::TestWithParam<TLegendCase>
{
};

TEST_P(GraphLegendTest, TextsOfTheRowNeitherOverlapNorLeaveThePlot)
{
    const TLegendCase c = GetParam();
    QImage image(QSize(c.width, 389), QImage::Format_ARGB32_Premultiplied);
    std::unique_ptr<TGraphTextMetrics> metrics;
    if (c.fixedCharW > 0) {
        auto fixed = std::make_unique<TFixedMetrics>();
        fixed->CharW = c.fixedCharW;
        fixed->BoldCharW = c.fixedCharW + 1;
        metrics = std::move(fixed);
    } else {
        metrics = std::make_unique<TQtGraphMetrics>(MakeGraphFonts(1.0f, 13, &image), &image);
    }
    const TSeries series = EvenSeries(EncodeDateTime(2025, 5, 10, 13, 0, 0), 30,
                                      {-101.25, -88.5, -104.75, -97.0});
    for (const bool averageLine : {false, true}) {
        TGraphInput in = InputFor(series, QSizeF(image.size()));
        in.AverageLine = averageLine;
        const TGraphLayout g = ComputeGraphLayout(in, *metrics);
        ASSERT_FALSE(g.TooSmall);
        const double rowY = g.Plot.bottom() + g.LineH + 12 * g.Scale;
        std::vector<QRectF> row;
        bool utcShown = false;
        for (const TGraphText& text : g.Legend) {
            if (text.Pos.y() != rowY)
                continue;
            row.push_back(QRectF(text.Pos, QSizeF(metrics->Width(text.Text, text.Font), g.LineH)));
            utcShown = utcShown || text.Text == QStringLiteral("Times in UTC");
        }
        ASSERT_FALSE(row.empty());
        for (std::size_t i = 0; i < row.size(); ++i) {
            EXPECT_GE(row[i].left(), g.Plot.left() - 0.01) << c.width << " text " << i;
            EXPECT_LE(row[i].right(), g.Plot.right() + 0.01) << c.width << " text " << i;
            for (std::size_t j = i + 1; j < row.size(); ++j)
                EXPECT_LE(row[i].right(), row[j].left() + 0.01)
                    << c.width << " texts " << i << " and " << j << " overlap";
        }
        // The average's sample stays with its entry and within the row.
        for (const TGridLine& dash : g.LegendAverageSample)
            EXPECT_LE(dash.P1.x(), g.Plot.right() + 0.01);
        // Where the whole row fits, nothing is left out: the swatch's
        // caption, a caption and a value per entry, and the note.
        const std::size_t whole = 1 + 2 * (averageLine ? 3 : 2) + 1;
        if (c.width == 1095 && c.fixedCharW == 0) {
            EXPECT_EQ(row.size(), whole);
            EXPECT_TRUE(utcShown);
            EXPECT_EQ(g.LegendAverageSample.size(), averageLine ? 2u : 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, GraphLegendTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<TLegendCase>& info) {
                             return std::to_string(info.param.width) +
                                    (info.param.fixedCharW > 0 ? "WideFont" : "RealFont");
                         });

} // namespace
