// Reading a capture in the viewer: the pointer's readout with its keys, the
// kept picture (a pointer move draws only the marks), zooming by drag,
// wheel and back by double-click, Esc and "Zoom out", the span and step
// buttons from a zoomed range, and the statistics panel with its level.

#include "ViewerTestSupport.h"

#include "GraphPrint.h"
#include "RadioProtocol.h"
#include "TGraphBox.h"
#include "ViewerOverlay.h"
#include "ViewerPlot.h"
#include "ViewerStatistics.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

using namespace viewertest;

namespace {

class ViewerReadingTest : public ViewerFixture
{
protected:
    Tfrm_GraphView* open()
    {
        // The start is taken here, not from a namespace-scope constant, whose
        // initialisation may run before the calendar's own.
        const QString file = path(QStringLiteral("r.csv"));
        WriteCapture(file, ombrel::EncodeDateTime(2025, 1, 31, 12, 0, 0), 481, 15,
                     [](int i) { return -110.0 + i % 9; });
        Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(file, 0);
        EXPECT_NE(viewer, nullptr);
        if (viewer) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(viewer));
            viewer->Graph_pbx->repaint();
        }
        return viewer;
    }
    // Where on the box (logical pixels) point i is drawn.
    static QPoint at(Tfrm_GraphView* viewer, int i)
    {
        const ombrel::TGraphFrame& f = viewer->Plot().Frame();
        const double ratio = viewer->Graph_pbx->devicePixelRatioF();
        return QPoint(static_cast<int>(std::lround(f.XOf(viewer->Times()[i]) / ratio)),
                      static_cast<int>(f.Plot.center().y() / ratio));
    }
    static QPoint atValue(Tfrm_GraphView* viewer, double v)
    {
        const ombrel::TGraphFrame& f = viewer->Plot().Frame();
        const double ratio = viewer->Graph_pbx->devicePixelRatioF();
        return QPoint(static_cast<int>(f.Plot.center().x() / ratio),
                      static_cast<int>(std::lround(f.YOf(v) / ratio)));
    }
    static void window(Tfrm_GraphView* viewer, int& first, int& last)
    {
        viewer->VisibleWindow(first, last);
    }
};

TEST_F(ViewerReadingTest, ThePointerReadsTheNearestPointAndTheKeysStepIt)
{
    Tfrm_GraphView* viewer = open();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->Plot().Frame().Valid);
    auto* reading = viewer->findChild<QLabel*>();
    QLabel* named = nullptr;
    for (QLabel* label : viewer->findChildren<QLabel*>())
        if (label->accessibleName() == QStringLiteral("Pointer reading"))
            named = label;
    ASSERT_NE(named, nullptr);
    ASSERT_NE(reading, nullptr);
    EXPECT_FALSE(named->isVisible());

    QTest::mouseMove(viewer->Graph_pbx, at(viewer, 100));
    EXPECT_EQ(viewer->Plot().PointerIndex(), 100);
    EXPECT_TRUE(named->isVisible());
    // Point 100: 25 minutes after 12:00, -110 + 100 % 9 = -109 dBm.
    EXPECT_EQ(named->text(),
              QStringLiteral("2025-01-31 12:25:00 UTC  -109.0 dBm  ") + ombrel::SUnitText(-109));

    viewer->Graph_pbx->setFocus();
    QTest::keyClick(viewer->Graph_pbx, Qt::Key_Left);
    EXPECT_EQ(viewer->Plot().PointerIndex(), 99);
    QTest::keyClick(viewer->Graph_pbx, Qt::Key_Right);
    QTest::keyClick(viewer->Graph_pbx, Qt::Key_Right);
    EXPECT_EQ(viewer->Plot().PointerIndex(), 101);
    EXPECT_EQ(named->text().left(19), QStringLiteral("2025-01-31 12:25:15"));

    // The edges of the range: the keys stop at its first and last point.
    QTest::mouseMove(viewer->Graph_pbx, at(viewer, 0) - QPoint(5, 0));
    EXPECT_EQ(viewer->Plot().PointerIndex(), 0);
    QTest::keyClick(viewer->Graph_pbx, Qt::Key_Left);
    EXPECT_EQ(viewer->Plot().PointerIndex(), 0);
    QTest::mouseMove(viewer->Graph_pbx, at(viewer, 480) + QPoint(5, 0));
    EXPECT_EQ(viewer->Plot().PointerIndex(), 480);
    QTest::keyClick(viewer->Graph_pbx, Qt::Key_Right);
    EXPECT_EQ(viewer->Plot().PointerIndex(), 480);
    EXPECT_TRUE(viewer->isVisible()); // the keys did not reach the window
}

TEST_F(ViewerReadingTest, APointerMoveRedrawsOnlyTheMarksOverTheKeptPicture)
{
    Tfrm_GraphView* viewer = open();
    ASSERT_NE(viewer, nullptr);
    const int draws = viewer->Plot().PictureDraws();
    ASSERT_GE(draws, 1);
    for (int i = 10; i < 400; i += 37) {
        QTest::mouseMove(viewer->Graph_pbx, at(viewer, i));
        viewer->Graph_pbx->repaint();
    }
    EXPECT_EQ(viewer->Plot().PictureDraws(), draws);
    // A new window is a new picture.
    viewer->Span10_btn->click();
    viewer->Graph_pbx->repaint();
    EXPECT_EQ(viewer->Plot().PictureDraws(), draws + 1);
}

TEST_F(ViewerReadingTest, TheKeptPictureIsTheOneTheRendererDraws)
{
    Tfrm_GraphView* viewer = open();
    ASSERT_NE(viewer, nullptr);
    const QImage shown = viewer->Graph_pbx->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage direct(shown.size(), QImage::Format_RGB32);
    {
        QPainter painter(&direct);
        viewer->Graph_pbxDraw(painter, QRectF(QPointF(0, 0), QSizeF(direct.size())),
                              static_cast<float>(viewer->logicalDpiX() / 96.0));
    }
    EXPECT_TRUE(shown == direct);
}

TEST_F(ViewerReadingTest, DragWheelAndTheThreeWaysBack)
{
    Tfrm_GraphView* viewer = open();
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(viewer->ZoomOut_btn->isEnabled());
    QTest::mousePress(viewer->Graph_pbx, Qt::LeftButton, {}, at(viewer, 100));
    QTest::mouseMove(viewer->Graph_pbx, at(viewer, 200));
    QTest::mouseRelease(viewer->Graph_pbx, Qt::LeftButton, {}, at(viewer, 200));
    ASSERT_TRUE(viewer->Zoom().Active());
    int first = 0, last = 0;
    window(viewer, first, last);
    EXPECT_NEAR(first, 100, 1);
    EXPECT_NEAR(last, 200, 1);
    EXPECT_TRUE(viewer->ZoomOut_btn->isEnabled());
    EXPECT_TRUE(viewer->Back_btn->isEnabled());

    // A click without a drag does not zoom.
    viewer->Graph_pbx->repaint();
    QTest::mouseClick(viewer->Graph_pbx, Qt::LeftButton, {}, at(viewer, 150));
    EXPECT_EQ(viewer->Zoom().Depth(), 1);

    // Esc on the plot goes back, not away.
    viewer->Graph_pbx->setFocus();
    QTest::keyClick(viewer->Graph_pbx, Qt::Key_Escape);
    EXPECT_FALSE(viewer->Zoom().Active());
    EXPECT_TRUE(viewer->isVisible());

    // The wheel zooms about the pointer: the point under it stays inside.
    viewer->Graph_pbx->repaint();
    const QPoint pointer = at(viewer, 300);
    QWheelEvent wheel(pointer, viewer->Graph_pbx->mapToGlobal(pointer), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewer->Graph_pbx, &wheel);
    ASSERT_TRUE(viewer->Zoom().Active());
    window(viewer, first, last);
    EXPECT_LT(first, 300);
    EXPECT_GT(last, 300);
    EXPECT_LT(last - first, 400);

    viewer->Graph_pbx->repaint();
    QTest::mouseDClick(viewer->Graph_pbx, Qt::LeftButton, {}, at(viewer, 300));
    EXPECT_FALSE(viewer->Zoom().Active());

    ASSERT_TRUE(viewer->ZoomTo(viewer->Times()[10], viewer->Times()[20]));
    viewer->ZoomOut_btn->click();
    EXPECT_FALSE(viewer->Zoom().Active());
    EXPECT_FALSE(viewer->ZoomOut_btn->isEnabled());

    // Not zoomed, Esc closes the window as before.
    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isVisible());
}

TEST_F(ViewerReadingTest, SpanAndStepButtonsWorkFromTheZoomedRange)
{
    Tfrm_GraphView* viewer = open();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->ZoomTo(viewer->Times()[200], viewer->Times()[240]));
    viewer->Back_btn->click();
    int first = 0, last = 0;
    window(viewer, first, last);
    EXPECT_EQ(first, 180);
    EXPECT_EQ(last, 220);
    viewer->Fwd_btn->click();
    viewer->Fwd_btn->click();
    window(viewer, first, last);
    EXPECT_EQ(first, 220);
    EXPECT_EQ(last, 260);

    // A span ends where the zoomed range ended.
    viewer->Span10_btn->click();
    EXPECT_FALSE(viewer->Zoom().Active());
    EXPECT_EQ(viewer->Span().SpanMin, 10);
    EXPECT_NEAR(viewer->Span().ViewEnd, viewer->Times()[260], 1e-8);
    window(viewer, first, last);
    EXPECT_EQ(first, 220);
    EXPECT_EQ(last, 260);

    ASSERT_TRUE(viewer->ZoomTo(viewer->Times()[100], viewer->Times()[150]));
    viewer->Newest_btn->click();
    EXPECT_FALSE(viewer->Zoom().Active());
    EXPECT_EQ(viewer->Span().ViewEnd, 0);
}

TEST_F(ViewerReadingTest, StatisticsOfTheRangeShownWithALevelTypedOrDragged)
{
    Tfrm_GraphView* viewer = open();
    ASSERT_NE(viewer, nullptr);
    const QRect graph = viewer->Graph_pbx->geometry();
    viewer->Statistics_btn->click();
    ViewerStatisticsPanel* panel = viewer->Statistics_pnl;
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->accessibleName(), QStringLiteral("Statistics"));
    EXPECT_LT(viewer->Graph_pbx->width(), graph.width());

    // -110 + i % 9 for 481 points: -110 .. -107 54 times each, the rest 53.
    EXPECT_EQ(panel->Figure(QStringLiteral("Points")), QStringLiteral("481"));
    EXPECT_EQ(panel->Figure(QStringLiteral("Minimum")), QStringLiteral("-110.0 dBm"));
    EXPECT_EQ(panel->Figure(QStringLiteral("Median")), QStringLiteral("-106.0 dBm"));
    EXPECT_EQ(panel->Figure(QStringLiteral("Maximum")), QStringLiteral("-102.0 dBm"));
    EXPECT_TRUE(panel->Figure(QStringLiteral("Time above")).isEmpty());

    // Above -103.5: the 106 points of -103 and -102, 15 s each, once per
    // cycle of nine.
    panel->Level_chk->setChecked(true);
    panel->Level_edt->setValue(-103.5);
    EXPECT_EQ(panel->Figure(QStringLiteral("Time above")), QStringLiteral("0:26:30"));
    EXPECT_EQ(panel->Figure(QStringLiteral("Share above")), QStringLiteral("22.0 %"));
    EXPECT_EQ(panel->Figure(QStringLiteral("Crossings")), QStringLiteral("53"));

    // The figures follow the range shown.
    ASSERT_TRUE(viewer->ZoomTo(viewer->Times()[0], viewer->Times()[8]));
    EXPECT_EQ(panel->Figure(QStringLiteral("Points")), QStringLiteral("9"));
    EXPECT_EQ(panel->Figure(QStringLiteral("Time above")), QStringLiteral("0:00:30"));
    viewer->ZoomOut_btnClick();

    // Dragging the level line sets the level and zooms nothing.
    viewer->Graph_pbx->repaint();
    QTest::mousePress(viewer->Graph_pbx, Qt::LeftButton, {}, atValue(viewer, -103.5));
    QTest::mouseMove(viewer->Graph_pbx, atValue(viewer, -108));
    QTest::mouseRelease(viewer->Graph_pbx, Qt::LeftButton, {}, atValue(viewer, -108));
    EXPECT_FALSE(viewer->Zoom().Active());
    ASSERT_TRUE(viewer->Level());
    EXPECT_NEAR(*viewer->Level(), -108, 0.2);

    viewer->Statistics_btn->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(viewer->Graph_pbx->geometry(), graph);
}

} // namespace

namespace {

TEST_F(ViewerReadingTest, TheDailyProfileReplacesTheCurveAndTheTitleCountsTheDays)
{
    Tfrm_GraphView* viewer = open();
    ASSERT_NE(viewer, nullptr);
    const QImage curve = viewer->Graph_pbx->grab().toImage();
    const int draws = viewer->Plot().PictureDraws();
    viewer->Profile_btn->click();
    ASSERT_TRUE(viewer->ProfileShown());
    const QImage profile = viewer->Graph_pbx->grab().toImage();
    EXPECT_GT(viewer->Plot().PictureDraws(), draws);
    EXPECT_FALSE(profile == curve);
    // The axis is a day: the plot spans its 00:00 to 24:00 columns.
    const ombrel::TGraphFrame& f = viewer->Plot().Frame();
    EXPECT_GE(f.T0, 0);
    EXPECT_LE(f.T1, 1);
    // No pointer over a profile: its x is a time of day, not a point's time.
    QTest::mouseMove(viewer->Graph_pbx,
                     QPoint(viewer->Graph_pbx->width() / 2, viewer->Graph_pbx->height() / 2));
    EXPECT_EQ(viewer->Plot().PointerIndex(), -1);

    viewer->Profile_btn->click();
    EXPECT_FALSE(viewer->ProfileShown());
    EXPECT_TRUE(viewer->Graph_pbx->grab().toImage() == curve);
}

} // namespace

namespace {

// The print shows what the window shows: the zoomed range, and the level
// line when one is set.
TEST_F(ViewerReadingTest, ThePrintHoldsTheZoomedRangeAndTheLevelLine)
{
    Tfrm_GraphView* viewer = open();
    ASSERT_NE(viewer, nullptr);
    const ombrel::TPrintGeometry geometry = ombrel::PrintGeometry(4800, 6600);
    auto levelPixels = [&] {
        const QImage bitmap = ombrel::RenderPrintBitmap(geometry, viewer->PreparePrint());
        int count = 0;
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                count += (bitmap.pixel(x, y) & 0xFFFFFF) == 0xE08000;
        return count;
    };
    EXPECT_EQ(levelPixels(), 0);
    viewer->SetLevel(-104.5);
    EXPECT_GT(levelPixels(), 500);

    const QImage whole = ombrel::RenderPrintBitmap(geometry, viewer->PreparePrint());
    ASSERT_TRUE(viewer->ZoomTo(viewer->Times()[10], viewer->Times()[30]));
    EXPECT_FALSE(ombrel::RenderPrintBitmap(geometry, viewer->PreparePrint()) == whole);
}

} // namespace

namespace {

int OverlayPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == OVERLAY_COLOR;
    return count;
}

// A second capture over the first: by clock time its points fall at their
// own UTC times, by start its first point falls on the viewer's first; its
// figures are its own, over the time range shown; it prints with the graph.
TEST_F(ViewerReadingTest, AnOverlayAlignedByClockOrByStartWithItsOwnFigures)
{
    Tfrm_GraphView* viewer = open();
    ASSERT_NE(viewer, nullptr);
    const QImage alone = viewer->Graph_pbx->grab().toImage();
    // Two hours from 12:30 at -95 dBm, half an hour after the viewer's
    // and above all of its values (-110 .. -102).
    const QString second = path(QStringLiteral("second.csv"));
    WriteCapture(second, ombrel::EncodeDateTime(2025, 1, 31, 12, 30, 0), 481, 15,
                 [](int) { return -95.0; });
    dialogs.expectOpenFile(second);
    viewer->OverlayCapture_click();
    ASSERT_NE(viewer->Overlay(), nullptr);
    viewer->Statistics_btn->click();
    viewer->Graph_pbx->repaint();
    EXPECT_GT(OverlayPixels(viewer->Graph_pbx->grab().toImage()), 50);
    // The value axis holds the overlay as well.
    EXPECT_GE(viewer->Plot().Frame().VMax, -95);
    EXPECT_LE(viewer->Plot().Frame().VMin, -110);

    // By clock: 12:30 .. 14:00 of it lies in the viewer's 12:00 .. 14:00.
    ViewerStatisticsPanel* panel = viewer->Statistics_pnl;
    EXPECT_EQ(panel->OverlayFigure(QStringLiteral("Points")), QStringLiteral("361"));
    EXPECT_EQ(panel->OverlayFigure(QStringLiteral("Median")), QStringLiteral("-95.0 dBm"));
    EXPECT_EQ(panel->Figure(QStringLiteral("Points")), QStringLiteral("481"));
    viewer->SetOverlayAlignByStart(true);
    EXPECT_EQ(panel->OverlayFigure(QStringLiteral("Points")), QStringLiteral("481"));
    viewer->SetLevel(-106);
    EXPECT_EQ(panel->OverlayFigure(QStringLiteral("Share above")), QStringLiteral("100.0 %"));

    const QImage print =
        ombrel::RenderPrintBitmap(ombrel::PrintGeometry(4800, 6600), viewer->PreparePrint());
    EXPECT_GT(OverlayPixels(print), 50);

    viewer->RemoveOverlay();
    viewer->Statistics_btn->click();
    viewer->Statistics_pnl->Level_chk->setChecked(false);
    viewer->Graph_pbx->repaint();
    EXPECT_TRUE(viewer->Graph_pbx->grab().toImage() == alone);
}

// The menu's tick is the viewer's choice: ticked before any overlay is
// loaded, the overlay comes in aligned by start, and stays so when it is
// removed and loaded again; the tick follows a choice made elsewhere.
TEST_F(ViewerReadingTest, AlignByStartTickedBeforeLoadingHoldsForEveryOverlay)
{
    Tfrm_GraphView* viewer = open();
    ASSERT_NE(viewer, nullptr);
    // A day later than the viewer's capture: by clock none of it is shown.
    const QString later = path(QStringLiteral("later.csv"));
    WriteCapture(later, ombrel::EncodeDateTime(2025, 2, 1, 12, 0, 0), 100, 15,
                 [](int) { return -95.0; });
    viewer->Statistics_btn->click();
    ViewerStatisticsPanel* panel = viewer->Statistics_pnl;

    viewer->AlignOverlay_act->trigger();
    for (int load = 0; load < 2; ++load) {
        dialogs.expectOpenFile(later);
        viewer->OverlayCapture_click();
        ASSERT_NE(viewer->Overlay(), nullptr);
        EXPECT_TRUE(viewer->Overlay()->AlignByStart) << "load " << load;
        EXPECT_EQ(panel->OverlayFigure(QStringLiteral("Points")), QStringLiteral("100"));
        viewer->RemoveOverlay();
    }

    dialogs.expectOpenFile(later);
    viewer->OverlayCapture_click();
    viewer->SetOverlayAlignByStart(false);
    EXPECT_FALSE(viewer->AlignOverlay_act->isChecked());
    EXPECT_EQ(panel->OverlayFigure(QStringLiteral("Points")), QStringLiteral("0"));
}

} // namespace

namespace {

// Print and Close keep to the right edge; in the narrowest window the tool
// buttons they would cover are hidden rather than overlapped.
TEST_F(ViewerReadingTest, ToolButtonsStepAsideForPrintAndCloseInANarrowWindow)
{
    Tfrm_GraphView* viewer = open();
    ASSERT_NE(viewer, nullptr);
    QPushButton* const tools[] = {viewer->ZoomOut_btn, viewer->Statistics_btn, viewer->Export_btn,
                                  viewer->Profile_btn};
    for (QPushButton* tool : tools)
        EXPECT_TRUE(tool->isVisible());
    viewer->resize(viewer->minimumSize());
    for (QPushButton* tool : tools) {
        if (tool->isVisible()) {
            EXPECT_LT(tool->geometry().right(), viewer->Print_btn->x());
        }
    }
    EXPECT_FALSE(viewer->Profile_btn->isVisible());
    viewer->resize(viewer->minimumSize() + QSize(400, 0));
    for (QPushButton* tool : tools)
        EXPECT_TRUE(tool->isVisible());
}

} // namespace
