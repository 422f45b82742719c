// The viewer windows themselves: opening a file (once per file, however it
// is named), the reader's messages, the window's controls and layout, the
// span and step buttons, the shared view options and closing.

#include "ViewerTestSupport.h"

#include "GraphColors.h"
#include "TGraphBox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QPushButton>
#include <QTest>

using namespace viewertest;
using ombrel::BoxKind;

namespace {

// Samples the graph box's background near its top left corner. grab() renders the widget anew, so
// the colour reflects the options in force at the call.
QRgb Corner(Tfrm_GraphView* viewer)
{
    return viewer->Graph_pbx->grab().toImage().pixel(1, 1);
}

using ViewerOpenTest = ViewerFixture;

TEST_F(ViewerOpenTest, ShowsTheFileWithItsNameInCaptionAndTitle)
{
    const QString file = twoHours(QStringLiteral("20250131-123456Z-14Mhz.csv"));
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(file, 0);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->isWindow());
    EXPECT_EQ(viewer->parentWidget(), nullptr);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Ombrel - 20250131-123456Z-14Mhz.csv"));
    // The caption keeps the file's extension while the graph title drops it.
    EXPECT_EQ(viewer->GraphTitle(), QStringLiteral("RFI level in dBm - 20250131-123456Z-14Mhz"));
    EXPECT_EQ(viewer->FileName(), file);
    ASSERT_EQ(viewer->Count(), 481);
    // The comparison is exact, so the start time has to survive being written as text and read
    // back.
    EXPECT_EQ(viewer->Times()[0], START);
    // 480 % 9 is 3, so the last reading is -107.
    EXPECT_DOUBLE_EQ(viewer->Values()[480], -110 + 480 % 9);
    EXPECT_TRUE(dialogs.boxes().empty());
}

TEST_F(ViewerOpenTest, TheSameFileByAnyPathIsOneWindowReadOnce)
{
    const QString file = twoHours(QStringLiteral("night.csv"));
    // The directory has to exist, or the path through sub/.. below would not resolve to the file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString link = path(QStringLiteral("link.csv"));
    ASSERT_TRUE(QFile::link(file, link));

    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(file, 0);
    ASSERT_NE(viewer, nullptr);
    // Rows the file gains later are not read again by a second open.
    AppendRows(file, START + 1, 10);
    // Minimised so that the next open has to bring the window back. Only the first pass of the
    // loop starts from this state.
    viewer->showMinimized();
    const QString others[] = {
        dir.path() + QStringLiteral("/./night.csv"),
        dir.path() + QStringLiteral("/sub/../night.csv"),
        link,
    };
    for (const QString& other : others) {
        // The span of 30 is asked for on purpose: a viewer that is already open keeps its own, as
        // the check for 0 after the loop shows.
        EXPECT_EQ(Tfrm_GraphView::OpenFile(other, 30), viewer) << other.toStdString();
        EXPECT_FALSE(viewer->isMinimized());
        EXPECT_TRUE(viewer->isVisible());
    }
    // Reading the file again would give 491 rows.
    EXPECT_EQ(viewer->Count(), 481);
    EXPECT_EQ(viewer->FileName(), file);
    EXPECT_EQ(viewer->Span().SpanMin, 0);
    EXPECT_EQ(Tfrm_GraphView::OpenViewers().size(), 1u);
    EXPECT_EQ(LiveViewerObjects(), 1);
}

TEST_F(ViewerOpenTest, NamesThatDifferInCaseAreTwoFiles)
{
    // The two files differ in row count and level, so each viewer shows which one it read. This
    // needs a file system that tells case apart; elsewhere the second write would replace the
    // first file.
    WriteCapture(path(QStringLiteral("a.csv")), START, 10, 15, [](int) { return -100.0; });
    WriteCapture(path(QStringLiteral("A.csv")), START, 20, 15, [](int) { return -90.0; });
    Tfrm_GraphView* lower = Tfrm_GraphView::OpenFile(path(QStringLiteral("a.csv")), 0);
    Tfrm_GraphView* upper = Tfrm_GraphView::OpenFile(path(QStringLiteral("A.csv")), 0);
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(lower, upper);
    EXPECT_EQ(lower->Count(), 10);
    EXPECT_EQ(upper->Count(), 20);
    EXPECT_DOUBLE_EQ(upper->Values()[0], -90.0);
    EXPECT_EQ(Tfrm_GraphView::OpenViewers().size(), 2u);
}

TEST_F(ViewerOpenTest, AFileWithoutReadingsGivesTheReadersMessageAndNoWindow)
{
    const QString open = twoHours(QStringLiteral("other.csv"));
    // This viewer stays open throughout to show that a failed open leaves other windows and their
    // data alone.
    Tfrm_GraphView* other = Tfrm_GraphView::OpenFile(open, 0);
    ASSERT_NE(other, nullptr);

    const QString empty = path(QStringLiteral("empty periods.csv"));
    // The header and times are well formed and only the readings are blank, so the file can be
    // read but has nothing to draw.
    WriteBytes(empty, QByteArrayLiteral("\xEF\xBB\xBF"
                                        "Date (UTC),Time (UTC),Raw SMH (dBm),Average (dBm)\r\n"
                                        "2025-01-31,12:35:11,,\r\n"
                                        "2025-01-31,12:35:26,,\r\n"));
    // The expected box is set up first because the message appears while OpenFile is still
    // running.
    dialogs.expect(BoxKind::Information);
    EXPECT_EQ(Tfrm_GraphView::OpenFile(empty, 0), nullptr);
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].text,
              QStringLiteral("No readings were found in this file:\r\n") + empty);
    // Lets deferred deletes run first, so that the count shows only windows that stay. The one
    // left is the viewer opened above.
    settle();
    EXPECT_EQ(LiveViewerObjects(), 1);
    EXPECT_EQ(other->Count(), 481);
    EXPECT_TRUE(other->isVisible());
}

TEST_F(ViewerOpenTest, AFileThatCannotBeReadGivesTheSystemsReason)
{
    const QString missing = path(QStringLiteral("gone.csv"));
    dialogs.expect(BoxKind::Warning);
    EXPECT_EQ(Tfrm_GraphView::OpenFile(missing, 0), nullptr);
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    // The last line of the message is taken from the system at run time because its wording
    // differs between platforms.
    EXPECT_EQ(dialogs.boxes()[0].text,
              QStringLiteral("The capture file could not be read:\r\n") + missing +
                  QStringLiteral("\r\n") +
                  QString::fromStdString(std::system_category().message(ENOENT)));
    settle();
    EXPECT_EQ(LiveViewerObjects(), 0);
}

// One requested span and the button expected to show it. A span without a button of its own
// presses 0, the Whole button, yet the viewer still keeps the requested number.
struct SpanCase
{
    int spanMin;
    int pressed; // id of the button that is down
};

class ViewerSpanTest : public ViewerFixture, public ::testing::WithParamInterface<SpanCase>
{
};

TEST_P(ViewerSpanTest, OpensWithTheMatchingSpanButtonDown)
{
    const SpanCase c = GetParam();
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(twoHours(QStringLiteral("f.csv")), c.spanMin);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->SpanGroup->checkedId(), c.pressed);
    EXPECT_EQ(viewer->Span().SpanMin, c.spanMin);
    EXPECT_EQ(viewer->Span().ViewEnd, 0);
    // Starts as an empty range, so a Window call that left the values untouched would fail the
    // check on last.
    int first = 0, last = -1;
    viewer->Span().Window(viewer->Times(), viewer->Count(), first, last);
    // For 10 minutes first is 480 - 40 = 440, which leaves 41 points. For 45 it is 300. A span of
    // 240 exceeds the two hours in the file and, like 0 and -5, shows everything from row 0.
    EXPECT_EQ(last, 480);
    // The newest spanMin minutes at 4 points a minute, both ends included.
    EXPECT_EQ(first, c.spanMin > 0 && c.spanMin < 120 ? 480 - 4 * c.spanMin : 0);
}

// 45 has no button and -5 is not a usable length; both are here for the fallback to Whole.
INSTANTIATE_TEST_SUITE_P(Spans, ViewerSpanTest,
                         ::testing::Values(SpanCase{0, 0}, SpanCase{10, 10}, SpanCase{30, 30},
                                           SpanCase{60, 60}, SpanCase{240, 240}, SpanCase{45, 0},
                                           SpanCase{-5, 0}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sign is spelled out: -5 becomes Minus5min.
                             const int m = info.param.spanMin;
                             return (m < 0 ? std::string("Minus") : std::string()) +
                                    std::to_string(std::abs(m)) + "min";
                         });

using ViewerControlsTest = ViewerFixture;

TEST_F(ViewerControlsTest, StepButtonsFollowTheWindow)
{
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(twoHours(QStringLiteral("f.csv")), 0);
    ASSERT_NE(viewer, nullptr);
    // Reads the buttons afresh at each call, in the order back, forward, newest.
    auto enabled = [&] {
        return std::array<bool, 3>{viewer->Back_btn->isEnabled(), viewer->Fwd_btn->isEnabled(),
                                   viewer->Newest_btn->isEnabled()};
    };
    EXPECT_EQ(enabled(), (std::array<bool, 3>{false, false, false})) << "Whole";

    PaintCounter paints(viewer->Graph_pbx);
    // A window shorter than the file starts at its newest end, so there is older data to step to
    // but nothing newer.
    viewer->Span10_btn->click();
    EXPECT_EQ(viewer->Span().SpanMin, 10);
    EXPECT_EQ(enabled(), (std::array<bool, 3>{true, false, false})) << "10 min";

    viewer->Back_btn->click();
    // A ViewEnd of 0 stands for the end of the file, so any other value means the window has been
    // moved off it.
    EXPECT_NE(viewer->Span().ViewEnd, 0);
    EXPECT_EQ(enabled(), (std::array<bool, 3>{true, true, true})) << "stepped back";

    viewer->Fwd_btn->click();
    // One step forward undoes one step back, and the window has to return to 0 itself and not to
    // the time of the last row, or the forward buttons would stay enabled.
    EXPECT_EQ(viewer->Span().ViewEnd, 0);
    EXPECT_EQ(enabled(), (std::array<bool, 3>{true, false, false})) << "forward again";

    // Two steps back, so that a Newest button that moved only a single step would be caught.
    viewer->Back_btn->click();
    viewer->Back_btn->click();
    viewer->Newest_btn->click();
    EXPECT_EQ(viewer->Span().ViewEnd, 0);
    EXPECT_EQ(enabled(), (std::array<bool, 3>{true, false, false})) << "newest";

    // Clicking the button that is down keeps it down.
    viewer->Span10_btn->click();
    EXPECT_TRUE(viewer->Span10_btn->isChecked());
    viewer->SpanAll_btn->click();
    EXPECT_EQ(enabled(), (std::array<bool, 3>{false, false, false})) << "Whole again";
    settle();
    // Queued updates may be merged into one paint, so the number of clicks says nothing about the
    // number of paints.
    EXPECT_GE(paints.paints, 1);
}

TEST_F(ViewerControlsTest, ButtonsCaptionsHintsAndLayout)
{
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(twoHours(QStringLiteral("f.csv")), 0);
    ASSERT_NE(viewer, nullptr);
    struct Expected
    {
        QPushButton* button;
        const char* caption;
        const char* hint;
    };
    const Expected expected[] = {
        {viewer->SpanAll_btn, "Whole", "Shows the whole file."},
        {viewer->Span10_btn, "10 min", "Shows 10 minutes."},
        {viewer->Span30_btn, "30 min", "Shows 30 minutes."},
        {viewer->Span60_btn, "1 hr", "Shows 1 hour."},
        {viewer->Span240_btn, "4 hr", "Shows 4 hours."},
        {viewer->Back_btn, "<", "Steps back (older) by half the span."},
        {viewer->Fwd_btn, ">", "Steps forward (newer) by half the span."},
        {viewer->Newest_btn, ">|", "Jumps to the end of the file."},
        {viewer->Print_btn, "&Print...", "Prints the graph as shown."},
        {viewer->Close_btn, "Close", ""},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(e.button->text().toStdString(), e.caption);
        EXPECT_EQ(e.button->toolTip().toStdString(), e.hint);
    }

    // Lengths are given for 96 DPI; at 120 DPI the scale is 1.25 and 900 becomes 1125.
    const double scale = viewer->logicalDpiX() / 96.0;
    // Each length is rounded by itself. The sums below therefore add rounded parts, as rounding a
    // sum once could come out a pixel different.
    auto px = [scale](int length) { return static_cast<int>(std::lround(length * scale)); };
    EXPECT_EQ(viewer->size(), QSize(px(900), px(520)));
    EXPECT_EQ(viewer->minimumSize(), QSize(px(620), px(320)));
    viewer->resize(px(1200), px(600));
    EXPECT_EQ(viewer->Buttons_pnl->geometry(), QRect(0, px(600) - px(44), px(1200), px(44)));
    // At 96 DPI this is 1184 by 545 at (8, 8). The box ends at 553 and the button panel begins at
    // 556, which leaves the gap of 3.
    EXPECT_EQ(viewer->Graph_pbx->geometry(),
              QRect(px(8), px(8), px(1200) - 2 * px(8), px(600) - px(44) - px(8) - px(3)));
    // QRect::right() is left + width - 1, hence the added 1 to get the outer edge.
    EXPECT_EQ(viewer->Close_btn->geometry().right() + 1, px(1200) - px(8));
    EXPECT_EQ(viewer->Print_btn->x(), px(1200) - px(196));
    EXPECT_EQ(viewer->SpanAll_btn->x(), px(8));
}

TEST_F(ViewerControlsTest, EscCloseAndTheCloseBoxDestroyTheWindow)
{
    Tfrm_GraphView* a = Tfrm_GraphView::OpenFile(twoHours(QStringLiteral("a.csv")), 0);
    Tfrm_GraphView* b = Tfrm_GraphView::OpenFile(twoHours(QStringLiteral("b.csv")), 0);
    Tfrm_GraphView* c = Tfrm_GraphView::OpenFile(twoHours(QStringLiteral("c.csv")), 0);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(LiveViewerObjects(), 3);
    // The key goes to a button and not to the window, so Esc has to work while a control has the
    // focus.
    QTest::keyClick(a->Span30_btn, Qt::Key_Escape);
    b->Close_btn->click();
    c->close();
    settle();
    EXPECT_EQ(LiveViewerObjects(), 0);
    // A file whose viewer was closed opens afresh.
    Tfrm_GraphView* again = Tfrm_GraphView::OpenFile(path(QStringLiteral("a.csv")), 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(LiveViewerObjects(), 1);
}

TEST_F(ViewerControlsTest, ViewOptionsRedrawEveryViewerAndReachNewOnes)
{
    Tfrm_GraphView* a = Tfrm_GraphView::OpenFile(twoHours(QStringLiteral("a.csv")), 0);
    Tfrm_GraphView* b = Tfrm_GraphView::OpenFile(twoHours(QStringLiteral("b.csv")), 10);
    ASSERT_TRUE(a && b);
    // Finishes the paints left over from opening, so that the counters created below see only
    // those caused by the options.
    settle();
    EXPECT_EQ(Corner(a), ombrel::GRAPH_LIGHT.Bg);
    PaintCounter paintsA(a->Graph_pbx), paintsB(b->Graph_pbx);

    // Both options are shared by the class; the fixture's destructor switches them off again for
    // the next test.
    Tfrm_GraphView::SetViewOptions(true, true);
    EXPECT_TRUE(Tfrm_GraphView::Dark());
    EXPECT_TRUE(Tfrm_GraphView::AverageLine());
    settle();
    EXPECT_GE(paintsA.paints, 1);
    EXPECT_GE(paintsB.paints, 1);
    EXPECT_EQ(Corner(a), ombrel::GRAPH_DARK.Bg);
    EXPECT_EQ(Corner(b), ombrel::GRAPH_DARK.Bg);

    // Opened after the change and given no options of its own, so the dark background can only
    // come from the shared setting.
    Tfrm_GraphView* later = Tfrm_GraphView::OpenFile(twoHours(QStringLiteral("c.csv")), 0);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(Corner(later), ombrel::GRAPH_DARK.Bg);
}

} // namespace
