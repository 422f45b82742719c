// Exporting from the viewer: the rows shown written as a capture file that
// reads back to the same points and opens in a viewer again; the picture
// as a PNG at the print's size and as an SVG that parses and stays small
// however many points it shows; a cancelled dialog writes nothing.

#include "ViewerTestSupport.h"

#include "CaptureFileReader.h"
#include "GraphPrint.h"

#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QSvgRenderer>
#include <QTest>

using namespace viewertest;
using ombrel::BoxKind;

namespace {

class ViewerExportTest : public ViewerFixture
{
protected:
    Tfrm_GraphView* open(int rows)
    {
        const QString file = path(QStringLiteral("night.csv"));
        WriteCapture(file, ombrel::EncodeDateTime(2025, 1, 31, 12, 0, 0), rows, 15,
                     [](int i) { return -110.0 + i % 9 + (i % 7) / 10.0; });
        Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(file, 0);
        EXPECT_NE(viewer, nullptr);
        return viewer;
    }
};

TEST_F(ViewerExportTest, TheRowsShownReadBackAsTheSamePointsAndOpenAgain)
{
    Tfrm_GraphView* viewer = open(481);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->ZoomTo(viewer->Times()[100], viewer->Times()[200]));
    const QString out = path(QStringLiteral("shown.csv"));
    dialogs.expectSaveFile(out);
    viewer->ExportRows_click();
    ASSERT_EQ(dialogs.saveFileRequests().size(), 1u);
    EXPECT_EQ(dialogs.saveFileRequests()[0].title, QStringLiteral("Export Visible Rows"));
    EXPECT_EQ(dialogs.saveFileRequests()[0].defaultSuffix, QStringLiteral("csv"));

    const ombrel::CaptureReadResult read = ombrel::ReadCaptureFile(out);
    ASSERT_EQ(read.status, ombrel::CaptureReadStatus::Ok);
    ASSERT_EQ(read.points.times.size(), 101u);
    for (int i = 0; i <= 100; ++i) {
        EXPECT_EQ(read.points.times[static_cast<std::size_t>(i)], viewer->Times()[100 + i]);
        EXPECT_EQ(read.points.values[static_cast<std::size_t>(i)], viewer->Values()[100 + i]);
    }
    // The writer's own header and row shape.
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"
                                 "Date (UTC),Time (UTC),Raw SMH (dBm),Average (dBm)\r\n"
                                 "2025-01-31,12:25:00,,"));

    Tfrm_GraphView* again = Tfrm_GraphView::OpenFile(out, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Count(), 101);
}

TEST_F(ViewerExportTest, APngAtThePrintsSizeAndAnSvgThatParses)
{
    Tfrm_GraphView* viewer = open(481);
    ASSERT_NE(viewer, nullptr);
    const ombrel::TPrintGeometry geometry = ombrel::PrintGeometry(
        viewer->PrintDialogPrinter().width(), viewer->PrintDialogPrinter().height());

    const QString png = path(QStringLiteral("graph.png"));
    dialogs.expectSaveFile(png);
    viewer->ExportImage_click();
    ASSERT_EQ(dialogs.saveFileRequests().size(), 1u);
    EXPECT_EQ(dialogs.saveFileRequests()[0].title, QStringLiteral("Export Image"));
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(geometry.BmpW, geometry.BmpH));

    const QString svg = path(QStringLiteral("graph.svg"));
    ASSERT_TRUE(viewer->ExportImageTo(svg));
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(0, 0, geometry.BmpW, geometry.BmpH));
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The data as shapes, not as an embedded image.
    EXPECT_FALSE(file.readAll().contains("<image"));
    EXPECT_TRUE(dialogs.boxes().size() == 1); // the save dialog only
}

TEST_F(ViewerExportTest, AnSvgOfManyPointsDrawsTheReducedColumns)
{
    Tfrm_GraphView* viewer = open(400'000);
    ASSERT_NE(viewer, nullptr);
    const QString svg = path(QStringLiteral("long.svg"));
    ASSERT_TRUE(viewer->ExportImageTo(svg));
    EXPECT_TRUE(QSvgRenderer(svg).isValid());
    // A few points per column of a 3000-wide picture, whatever the count.
    EXPECT_LT(QFileInfo(svg).size(), 2'000'000);
}

TEST_F(ViewerExportTest, ACancelledDialogWritesNothing)
{
    Tfrm_GraphView* viewer = open(50);
    ASSERT_NE(viewer, nullptr);
    dialogs.expectSaveFile(std::nullopt);
    dialogs.expectSaveFile(std::nullopt);
    viewer->ExportImage_click();
    viewer->ExportRows_click();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // the capture alone
}

} // namespace
