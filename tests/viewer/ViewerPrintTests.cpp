// Printing a viewer's graph to a PDF file through the print dialog: one
// page, the graph in the page band the geometry gives, in light colours
// whatever the window shows, and exactly the window the viewer shows.

#include "ViewerTestSupport.h"

#include "GraphDraw.h"
#include "PrintGraphCommand.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>

#include <algorithm>
#include <stdexcept>

using namespace viewertest;
using ombrel::BoxKind;

namespace {

constexpr int RENDER_DPI = 100;

// Where the page band lands on the page rendered at RENDER_DPI.
QRect RenderedBand(const QPrinter& printer)
{
    const ombrel::TPrintGeometry g = ombrel::PrintGeometry(printer.width(), printer.height());
    const QPoint origin = printer.pageLayout().paintRectPixels(printer.resolution()).topLeft();
    const double k = static_cast<double>(RENDER_DPI) / printer.resolution();
    const QRect r = g.PageR().translated(origin);
    return QRect(QPoint(static_cast<int>(std::lround(r.left() * k)),
                        static_cast<int>(std::lround(r.top() * k))),
                 QPoint(static_cast<int>(std::lround((r.right() + 1) * k)) - 1,
                        static_cast<int>(std::lround((r.bottom() + 1) * k)) - 1));
}

class ViewerPrintTest : public ViewerFixture,
                        public ::testing::WithParamInterface<QPageLayout::Orientation>
{
protected:
    // Answers the next print dialog with a PDF file in the given orientation.
    QString expectPdf(const QString& name, QPageLayout::Orientation orientation)
    {
        const QString pdf = path(name);
        dialogs.expectPrint([pdf, orientation](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageOrientation(orientation);
        });
        return pdf;
    }
};

TEST_P(ViewerPrintTest, OnePageWithALightGraphInThePageBand)
{
    Tfrm_GraphView::SetViewOptions(true, true);
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(twoHours(QStringLiteral("noise.csv")), 0);
    ASSERT_NE(viewer, nullptr);
    const QString pdf = expectPdf(QStringLiteral("viewer.pdf"), GetParam());
    viewer->Print_btn->click();
    ASSERT_TRUE(dialogs.allAnswered());
    EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_EQ(viewer->PrintDialogPrinter().docName(), QStringLiteral("Ombrel graph"));

    const QImage page = RenderPdfPage(pdf, RENDER_DPI);
    ASSERT_FALSE(page.isNull());
    const QRect band = RenderedBand(viewer->PrintDialogPrinter());
    const QRect ink = InkBounds(page);
    EXPECT_NEAR(ink.left(), band.left(), 1);
    EXPECT_NEAR(ink.top(), band.top(), 1);
    EXPECT_NEAR(ink.right(), band.right(), 1);
    EXPECT_NEAR(ink.bottom(), band.bottom(), 1);
    // The light set, whatever the window shows: its background in the
    // band's corner, and a bright band overall (the dark set's is far
    // below the middle grey).
    const QRgb corner = page.pixel(band.topLeft() + QPoint(2, 2));
    EXPECT_NEAR(qRed(corner), qRed(ombrel::GRAPH_LIGHT.Bg), 3);
    EXPECT_NEAR(qGreen(corner), qGreen(ombrel::GRAPH_LIGHT.Bg), 3);
    EXPECT_NEAR(qBlue(corner), qBlue(ombrel::GRAPH_LIGHT.Bg), 3);
    EXPECT_GT(MeanGrey(page, band.adjusted(2, 2, -2, -2)), 150);
    EXPECT_TRUE(Tfrm_GraphView::Dark());
}

INSTANTIATE_TEST_SUITE_P(Orientations, ViewerPrintTest,
                         ::testing::Values(QPageLayout::Portrait, QPageLayout::Landscape),
                         [](const auto& info) {
                             return std::string(info.param == QPageLayout::Portrait ? "Portrait"
                                                                                    : "Landscape");
                         });

using ViewerPrintWindowTest = ViewerPrintTest;

TEST_F(ViewerPrintWindowTest, PrintsExactlyTheWindowShown)
{
    Tfrm_GraphView* viewer =
        Tfrm_GraphView::OpenFile(twoHours(QStringLiteral("noise-14.074Mhz.csv")), 0);
    ASSERT_NE(viewer, nullptr);
    const ombrel::TPrintGeometry g = ombrel::PrintGeometry(4800, 6600);
    // What the page must hold for the points first..last, drawn here from
    // the series the test wrote, not from the viewer's own window.
    auto expected = [&](int first, int last) {
        return ombrel::RenderPrintBitmap(g, [&](QPainter& canvas, const QRectF& dest, float s) {
            ombrel::DrawRfiGraph(canvas, dest, s, QStringLiteral("*** NOISE-14.074MHZ ***"), 21,
                                 QStringLiteral("Elecraft K4 RFI & Noise Analysis Trace Log  |  "
                                                "File: noise-14.074Mhz.csv"),
                                 false, false, viewer->Times(), viewer->Values(), first, last,
                                 QStringLiteral("No readings in this file"));
        });
    };
    auto printed = [&] { return ombrel::RenderPrintBitmap(g, viewer->PreparePrint()); };

    EXPECT_EQ(printed(), expected(0, 480)) << "Whole";
    viewer->Span10_btn->click();
    const QImage tenMinutes = printed();
    EXPECT_EQ(tenMinutes, expected(440, 480)) << "10 min";
    viewer->Back_btn->click(); // half a window back: 5 minutes
    EXPECT_EQ(printed(), expected(420, 460)) << "stepped back";
    EXPECT_NE(printed(), tenMinutes);

    // The dialog's own print sends that same bitmap.
    const QString pdf = expectPdf(QStringLiteral("back.pdf"), QPageLayout::Portrait);
    viewer->Print_btn->click();
    EXPECT_EQ(PdfPageCount(pdf), 1);
}

TEST_F(ViewerPrintWindowTest, TheViewerKeepsItsPrinterChoicesBetweenPrints)
{
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(twoHours(QStringLiteral("f.csv")), 0);
    ASSERT_NE(viewer, nullptr);
    expectPdf(QStringLiteral("first.pdf"), QPageLayout::Landscape);
    viewer->Print_btn->click();
    QPageLayout::Orientation seen = QPageLayout::Portrait;
    QString file;
    dialogs.expectPrint([&](QPrinter& printer) {
        seen = printer.pageLayout().orientation();
        file = printer.outputFileName();
    });
    viewer->Print_btn->click();
    EXPECT_EQ(seen, QPageLayout::Landscape);
    EXPECT_EQ(file, path(QStringLiteral("first.pdf")));
}

TEST_F(ViewerPrintWindowTest, CancellingPrintsNothing)
{
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(twoHours(QStringLiteral("f.csv")), 0);
    ASSERT_NE(viewer, nullptr);
    dialogs.expect(BoxKind::Print, false);
    viewer->Print_btn->click();
    EXPECT_TRUE(dialogs.allAnswered());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("f.pdf"))));
    EXPECT_EQ(dialogs.boxes().size(), 1u);
}

// The print dialog's colour mode holds for a PDF file too: a grey-scale
// print has no colour anywhere on its page.
TEST_F(ViewerPrintWindowTest, AGreyScalePrintHasNoColour)
{
    Tfrm_GraphView::SetViewOptions(false, true);
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(twoHours(QStringLiteral("f.csv")), 0);
    ASSERT_NE(viewer, nullptr);
    auto printed = [&](QPrinter::ColorMode mode, const QString& name) {
        const QString pdf = path(name);
        dialogs.expectPrint([pdf, mode](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setColorMode(mode);
        });
        viewer->Print_btn->click();
        return RenderPdfPage(pdf, RENDER_DPI);
    };
    auto coloured = [](const QImage& page) {
        int count = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QRgb p = page.pixel(x, y);
                count += std::max({qRed(p), qGreen(p), qBlue(p)}) -
                             std::min({qRed(p), qGreen(p), qBlue(p)}) >
                         8;
            }
        return count;
    };
    const QImage colour = printed(QPrinter::Color, QStringLiteral("colour.pdf"));
    const QImage grey = printed(QPrinter::GrayScale, QStringLiteral("grey.pdf"));
    ASSERT_FALSE(colour.isNull());
    ASSERT_FALSE(grey.isNull());
    EXPECT_GT(coloured(colour), 100) << "the light set's lines are coloured";
    EXPECT_EQ(coloured(grey), 0);
    EXPECT_EQ(InkBounds(grey), InkBounds(colour));
}

TEST_F(ViewerPrintWindowTest, APrinterThatCannotBeginRaisesAPlatformError)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path(QStringLiteral("no such folder/out.pdf")));
    int draws = 0;
    EXPECT_THROW(ombrel::PrintGraphPage(printer, [&](QPainter&, const QRectF&, float) { ++draws; }),
                 std::runtime_error);
    EXPECT_EQ(draws, 1);
    // No message of the program's own: the error goes to the standard box.
    EXPECT_TRUE(dialogs.boxes().empty());
}

} // namespace
