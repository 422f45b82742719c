// Print Chart on the main window: one page in the page band, in light
// colours even when the live graph is dark, titled from the naming data,
// stamped with the time of printing and holding exactly the window shown.

#include "CaptureTestSupport.h"
#include "ViewerTestSupport.h"

#include "GraphColors.h"
#include "GraphDraw.h"
#include "PrintGraphCommand.h"

#include <QAction>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>

using namespace apptest;

namespace {

// Printed and reference pages are both drawn at this resolution, so two pages can be compared
// pixel by pixel.
constexpr int RENDER_DPI = 100;

class PrintChartTest : public CaptureFixture
{
protected:
    // A point every 15 s from 12:00:00 to 13:00:00.
    void feedAnHour()
    {
        // Gives 241 points, with index i at i * 15 s: 180 is 12:45:00 and 240 is 13:00:00. The
        // levels repeat every 7 points from -110 to -104, so a window shifted by 20 points (20 % 7
        // = 6) shows a different trace.
        for (int i = 0; i <= 240; ++i)
            w->station().AddGraphPoint(viewertest::START + i * 15 * viewertest::SECOND,
                                       -110.0 + i % 7);
    }

    static void makePdf(QPrinter& printer, const QString& file)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    }

    // Print Chart through a dialog answered with a PDF file; the page.
    QImage printChart(const QString& name)
    {
        const QString pdf = captureDir.filePath(name);
        // The answer has to be queued before the click, because the dialog opens and is answered
        // inside it.
        dialogs.expectPrint([pdf](QPrinter& printer) { makePdf(printer, pdf); });
        w->Print_Button->click();
        // EXPECT and not ASSERT: gtest's ASSERT macros need a void function. The callers check the
        // returned image for null instead.
        EXPECT_TRUE(dialogs.allAnswered());
        EXPECT_EQ(viewertest::PdfPageCount(pdf), 1);
        return viewertest::RenderPdfPage(pdf, RENDER_DPI);
    }

    // The page the live graph's points first..last must print as, sent
    // through the same page code with the given title and footer.
    QImage referencePage(const QString& name, const QString& title, const QString& foot, int first,
                         int last)
    {
        const QString pdf = captureDir.filePath(name);
        QPrinter printer(QPrinter::HighResolution);
        makePdf(printer, pdf);
        const ombrel::TGraphSeries& series = peer->graph();
        // The points come from the live graph itself, so a matching page proves that the title,
        // footer, colours and range agree. Both ends of the range count: 180 to 220 is 41 points.
        ombrel::PrintGraphPage(printer, [&](QPainter& canvas, const QRectF& dest, float scale) {
            ombrel::DrawRfiGraph(canvas, dest, scale, title, 21, foot, false, true, series.Times(),
                                 series.Values(), first, last,
                                 QStringLiteral("No data yet: press Begin Capture"));
        });
        return viewertest::RenderPdfPage(pdf, RENDER_DPI);
    }
};

TEST_F(PrintChartTest, OnePageWithALightGraphInThePageBand)
{
    feedAnHour();
    w->MenuViewDarkGraph->trigger();
    const QImage page = printChart(QStringLiteral("live.pdf"));
    ASSERT_FALSE(page.isNull());

    // Nothing is drawn on this printer; it only supplies the resolution and page layout that a PDF
    // printer has.
    QPrinter printer(QPrinter::HighResolution);
    makePdf(printer, captureDir.filePath(QStringLiteral("probe.pdf")));
    const ombrel::TPrintGeometry g = ombrel::PrintGeometry(printer.width(), printer.height());
    // The band is relative to the printable area while the picture shows the whole sheet, so the
    // margins are added first. Then k turns printer pixels into picture pixels; at 1200 dpi it
    // would be 1/12.
    const QPoint origin = printer.pageLayout().paintRectPixels(printer.resolution()).topLeft();
    const double k = static_cast<double>(RENDER_DPI) / printer.resolution();
    const QRect band = g.PageR().translated(origin);
    const QRect ink = viewertest::InkBounds(page);
    EXPECT_NEAR(ink.left(), band.left() * k, 1.5);
    EXPECT_NEAR(ink.top(), band.top() * k, 1.5);
    // QRect::right() is the last pixel inside, so 1 is added to get the edge before scaling;
    // otherwise the two roundings would differ.
    EXPECT_NEAR(ink.right() + 1, (band.right() + 1) * k, 1.5);
    EXPECT_NEAR(ink.bottom() + 1, (band.bottom() + 1) * k, 1.5);
    // Two pixels in from the corner, clear of the blended edge, the paper must have the light
    // background.
    const QRgb corner = page.pixel(ink.topLeft() + QPoint(2, 2));
    EXPECT_NEAR(qGray(corner), qGray(ombrel::GRAPH_LIGHT.Bg), 3);
    EXPECT_TRUE(w->MenuViewDarkGraph->isChecked());
}

TEST_F(PrintChartTest, PrintsTheWindowShownWithItsTitleAndThePrintingTime)
{
    feedAnHour();
    w->Additionaldata->setText(QStringLiteral("  site a  "));
    w->Span10_btn->click();
    w->Back_btn->click();
    // The time of printing, not of the points or of a capture's start.
    clock.setUtc(ombrel::EncodeDateTime(2025, 2, 1, 14, 5, 9));
    const QImage page = printChart(QStringLiteral("live.pdf"));
    ASSERT_FALSE(page.isNull());

    const QString title = QStringLiteral("*** SITE A ***");
    // Spelled out and not built with LivePrintFooter, so the wording and the time format are
    // tested too.
    const QString foot = QStringLiteral(
        "Elecraft K4 RFI & Noise Analysis Trace Log  |  Captured: 2025-02-01 at 14:05:09 UTC");
    // 10 minutes stepped back by 5: 12:45:00 to 12:55:00.
    EXPECT_EQ(page, referencePage(QStringLiteral("shown.pdf"), title, foot, 180, 220));
    // These two pages must differ, which shows that the comparison notices a window not stepped
    // back and a wrong time.
    EXPECT_NE(page, referencePage(QStringLiteral("newest.pdf"), title, foot, 200, 240));
    EXPECT_NE(page, referencePage(QStringLiteral("other time.pdf"), title,
                                  ombrel::LivePrintFooter(viewertest::START), 180, 220));
}

TEST_F(PrintChartTest, AnEmptyGraphPrintsUnderTheStandardTitle)
{
    const QImage page = printChart(QStringLiteral("empty.pdf"));
    ASSERT_FALSE(page.isNull());
    // The range 0 to -1 holds no points. The footer can be made after printing because the test
    // clock has not moved since.
    EXPECT_EQ(page, referencePage(QStringLiteral("ref.pdf"),
                                  QStringLiteral("*** STANDARD TRACKING RUN ***"),
                                  ombrel::LivePrintFooter(clock.nowUtc()), 0, -1));
}

} // namespace

namespace {

TEST_F(PrintChartTest, EveryClickStartsFromAFreshPrinter)
{
    QPageLayout::Orientation seen[2] = {};
    for (int click = 0; click < 2; ++click) {
        const QString pdf = captureDir.filePath(QStringLiteral("p%1.pdf").arg(click));
        // The orientation is read before anything is changed, and Landscape is set last. A printer
        // kept between clicks would therefore show Landscape to the second dialog.
        dialogs.expectPrint([&seen, click, pdf](QPrinter& printer) {
            seen[click] = printer.pageLayout().orientation();
            makePdf(printer, pdf);
            printer.setPageOrientation(QPageLayout::Landscape);
        });
        w->Print_Button->click();
    }
    EXPECT_EQ(seen[0], QPageLayout::Portrait);
    EXPECT_EQ(seen[1], QPageLayout::Portrait) << "the first click's choice must not stay";
}

} // namespace
