// The live graph on the main window: the span and step buttons over its
// series, the points the period close adds, emptying it at Begin Capture and
// Clear, and the repaints that show each change.

#include "CaptureTestSupport.h"
#include "GraphColors.h"
#include "PaintCounter.h"
#include "TGraphBox.h"

#include <QAction>
#include <QButtonGroup>
#include <QEvent>
#include <QImage>
#include <QPushButton>

#include <functional>
#include <string>
#include <type_traits>

using namespace apptest;
using ombrel::BoxKind;

namespace {

const QString CONFIRM_EMPTYING = QStringLiteral("This empties the graph. Continue?");
constexpr double SECOND = 1.0 / 86400.0;

class GraphTest : public CaptureFixture
{
public:
    // The cases below reach into the fixture.
    using CaptureFixture::w;

    // A point every 15 s from 12:00:00 to 13:00:00.
    void feedAnHour()
    {
        const ombrel::Timestamp start = ombrel::EncodeDateTime(2025, 1, 31, 12, 0, 0);
        for (int i = 0; i <= 240; ++i)
            w->station().AddGraphPoint(start + i * 15 * SECOND, -110.0 + i % 7);
    }

    // One capture that leaves one point in the graph.
    void captureOnePoint()
    {
        begin();
        reading("-95");
        clock.advanceMs(15000);
        closePeriod();
        w->bEndCaptureClick();
        ASSERT_EQ(peer->graph().Count(), 1);
        clock.advanceMs(1000); // the next capture gets a name of its own
    }

    int count() const { return peer->graph().Count(); }
    QImage picture() const { return w->Graph_pbx->grab().toImage(); }
};

// The parameter structs below print as their name and name their tests by it.
template <typename Case>
requires std::is_convertible_v<decltype(Case::name), const char*>
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

TEST_F(GraphTest, SpanButtonsFormOneGroupAndEachSetsItsSpan)
{
    const std::pair<QPushButton*, int> spans[] = {{w->Span10_btn, 10},   {w->Span30_btn, 30},
                                                  {w->Span60_btn, 60},   {w->Span240_btn, 240},
                                                  {w->Span240_btn, 240}, // pressed again
                                                  {w->SpanAll_btn, 0}};
    EXPECT_TRUE(w->SpanAll_btn->isChecked());
    EXPECT_EQ(w->GraphSpanMinutes(), 0);
    for (const auto& [clicked, tag] : spans) {
        SCOPED_TRACE(tag);
        clicked->click();
        for (QAbstractButton* button : w->SpanGroup->buttons())
            EXPECT_EQ(button->isChecked(), button == clicked) << button->text().toStdString();
        EXPECT_EQ(w->SpanGroup->id(clicked), tag);
        EXPECT_EQ(peer->span().SpanMin, tag);
        EXPECT_EQ(w->GraphSpanMinutes(), tag);
    }
    EXPECT_EQ(w->SpanGroup->buttons().size(), 5);
    for (QPushButton* step : {w->Back_btn, w->Fwd_btn, w->Newest_btn})
        EXPECT_FALSE(step->isCheckable());
}

// What is done to an hour of points, and the step buttons left enabled.
struct StepCase
{
    const char* name;
    std::function<void(Tfrm_framework&)> act;
    bool back, forward, newest;
};

class StepButtonsTest : public GraphTest, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P(StepButtonsTest, EnabledOnlyWhereAStepShowsOtherData)
{
    feedAnHour();
    GetParam().act(*w);
    EXPECT_EQ(w->Back_btn->isEnabled(), GetParam().back);
    EXPECT_EQ(w->Fwd_btn->isEnabled(), GetParam().forward);
    EXPECT_EQ(w->Newest_btn->isEnabled(), GetParam().newest);
}

using F = Tfrm_framework;

INSTANTIATE_TEST_SUITE_P(
    States, StepButtonsTest,
    ::testing::Values(StepCase{"Whole", [](F&) {}, false, false, false},
                      StepCase{"FollowingMoreThanAWindow", [](F& w) { w.Span10_btn->click(); },
                               true, false, false},
                      StepCase{"FollowingExactlyOneWindow", [](F& w) { w.Span60_btn->click(); },
                               false, false, false},
                      StepCase{"SteppedBack",
                               [](F& w) {
                                   w.Span10_btn->click();
                                   w.Back_btn->click();
                               },
                               true, true, true},
                      StepCase{"SteppedBackToTheFirstPoint",
                               [](F& w) {
                                   w.Span30_btn->click();
                                   w.Back_btn->click(); // ends at 12:55
                                   w.Back_btn->click(); // 12:50
                                   w.Back_btn->click(); // 12:45
                                   w.Back_btn->click(); // 12:40
                                   w.Back_btn->click(); // 12:35
                                   w.Back_btn->click(); // 12:30, one window after the first
                               },
                               false, true, true},
                      StepCase{"ForwardBackToFollowing",
                               [](F& w) {
                                   w.Span10_btn->click();
                                   w.Back_btn->click();
                                   w.Fwd_btn->click();
                               },
                               true, false, false},
                      StepCase{"Newest",
                               [](F& w) {
                                   w.Span10_btn->click();
                                   w.Back_btn->click();
                                   w.Back_btn->click();
                                   w.Newest_btn->click();
                               },
                               true, false, false},
                      StepCase{"ClearedWhileSteppedBack",
                               [](F& w) {
                                   w.Span10_btn->click();
                                   w.Back_btn->click();
                                   w.station().ClearGraph();
                               },
                               false, false, false}),
    CaseName<StepCase>);

TEST_F(GraphTest, StepsMoveTheWindowByHalfASpan)
{
    feedAnHour();
    const ombrel::Timestamp newest = peer->graph().Times()[count() - 1];
    w->Span10_btn->click();
    w->Back_btn->click();
    EXPECT_NEAR(peer->span().ViewEnd, newest - 5 * 60 * SECOND, 1e-9);
    // A new point while stepped back leaves the window where it was.
    const ombrel::TGraphSpan stepped = peer->span();
    w->station().AddGraphPoint(newest + 15 * SECOND, -100);
    EXPECT_EQ(peer->span(), stepped);
    EXPECT_TRUE(w->Fwd_btn->isEnabled());
    w->Newest_btn->click();
    EXPECT_EQ(peer->span().ViewEnd, 0);
}

TEST_F(GraphTest, ClearGraphKeepsTheChosenSpan)
{
    w->Span30_btn->click();
    feedAnHour();
    w->Back_btn->click();
    ASSERT_NE(peer->span().ViewEnd, 0);

    w->station().ClearGraph();

    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(w->Span30_btn->isChecked());
    EXPECT_EQ(w->SpanGroup->checkedId(), 30);
    EXPECT_EQ(peer->span(), (ombrel::TGraphSpan{30, 0}));
}

TEST_F(GraphTest, APeriodCloseAddsTheUnroundedAverageAndAnEmptyPeriodNothing)
{
    begin();
    for (const char* smh : {"-95", "-96", "-95", "-95"})
        reading(smh);
    clock.advanceMs(15000);
    closePeriod();
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(peer->graph().Values()[0], -95.25);
    EXPECT_EQ(peer->graph().Times()[0], clock.nowUtc());

    clock.advanceMs(15000);
    EXPECT_EQ(closePeriod(), QStringLiteral("2025-01-31,12:35:26,,"));
    EXPECT_EQ(count(), 1);
}

// A graph with points is emptied by Begin Capture or Clear only after Yes.
struct EmptyingCase
{
    const char* name;
    bool viaBegin; // otherwise Clear
    bool yes;
};

class EmptyingTest : public GraphTest, public ::testing::WithParamInterface<EmptyingCase>
{
};

TEST_P(EmptyingTest, AsksFirstAndEmptiesOnlyOnYes)
{
    const EmptyingCase& c = GetParam();
    captureOnePoint();
    // Naming data would bring the name box on Begin.
    w->Additionaldata->setText(c.viaBegin ? QString() : QStringLiteral("dipole"));
    dialogs.expectConfirm(c.yes);

    if (c.viaBegin)
        w->bBeginCaptureClick();
    else
        w->Clear_btn->click();

    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Confirmation);
    EXPECT_EQ(dialogs.boxes()[0].text, CONFIRM_EMPTYING);
    EXPECT_EQ(count(), c.yes ? 0 : 1);
    if (c.viaBegin) {
        EXPECT_EQ(peer->captureOpen(), c.yes);
        EXPECT_EQ(captureFiles().size(), c.yes ? 2 : 1);
    } else {
        EXPECT_EQ(w->Additionaldata->text().isEmpty(), c.yes);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, EmptyingTest,
                         ::testing::Values(EmptyingCase{"BeginYes", true, true},
                                           EmptyingCase{"BeginNo", true, false},
                                           EmptyingCase{"ClearYes", false, true},
                                           EmptyingCase{"ClearNo", false, false}),
                         CaseName<EmptyingCase>);

TEST_F(GraphTest, ClearOnAnEmptyGraphDoesNotAsk)
{
    w->Additionaldata->setText(QStringLiteral("dipole"));
    w->Clear_btn->click(); // any box would fail the test
    EXPECT_TRUE(w->Additionaldata->text().isEmpty());
}

TEST_F(GraphTest, ClearDuringACaptureDoesNothing)
{
    begin();
    reading("-95");
    closePeriod();
    w->Additionaldata->setText(QStringLiteral("dipole"));
    w->Clear_btnClick(); // the button is disabled; the handler must hold too
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(w->Additionaldata->text(), QStringLiteral("dipole"));
}

// Each change of the series, the window or the View options, done to an
// hour of points.
struct RepaintCase
{
    const char* name;
    std::function<void(Tfrm_framework&)> before;
    std::function<void(Tfrm_framework&)> change;
};

class RepaintTest : public GraphTest, public ::testing::WithParamInterface<RepaintCase>
{
};

TEST_P(RepaintTest, EveryChangeRepaintsTheGraphBox)
{
    feedAnHour();
    GetParam().before(*w);
    PaintCounter counter(w->Graph_pbx);
    // The paint the setup asked for, and anything still pending, is over
    // before counting starts: only a paint caused by the change counts.
    ASSERT_TRUE(WaitUntil([&] { return counter.paints > 0; }));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    counter.paints = 0;

    GetParam().change(*w);

    EXPECT_TRUE(WaitUntil([&] { return counter.paints > 0; }));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RepaintTest,
    ::testing::Values(
        RepaintCase{"AddGraphPoint", [](F&) {},
                    [](F& w) {
                        w.station().AddGraphPoint(ombrel::EncodeDateTime(2025, 1, 31, 13, 0, 15),
                                                  -90);
                    }},
        RepaintCase{"ClearGraph", [](F&) {}, [](F& w) { w.station().ClearGraph(); }},
        RepaintCase{"SpanButton", [](F&) {}, [](F& w) { w.Span10_btn->click(); }},
        RepaintCase{"Back", [](F& w) { w.Span10_btn->click(); }, [](F& w) { w.Back_btn->click(); }},
        RepaintCase{"Forward",
                    [](F& w) {
                        w.Span10_btn->click();
                        w.Back_btn->click();
                    },
                    [](F& w) { w.Fwd_btn->click(); }},
        RepaintCase{"Newest",
                    [](F& w) {
                        w.Span10_btn->click();
                        w.Back_btn->click();
                    },
                    [](F& w) { w.Newest_btn->click(); }},
        RepaintCase{"DarkGraph", [](F&) {}, [](F& w) { w.MenuViewDarkGraph->trigger(); }},
        RepaintCase{"AverageLine", [](F&) {}, [](F& w) { w.MenuViewAverageLine->trigger(); }}),
    CaseName<RepaintCase>);

TEST_F(GraphTest, DarkGraphSwitchesTheColoursBothWays)
{
    feedAnHour();
    const QImage light = picture();
    EXPECT_EQ(light.pixel(1, 1), 0xFFF5F5F5u);

    w->MenuViewDarkGraph->trigger();
    ASSERT_TRUE(w->MenuViewDarkGraph->isChecked());
    EXPECT_EQ(picture().pixel(1, 1), 0xFF1E1E1Eu);

    w->MenuViewDarkGraph->trigger();
    EXPECT_EQ(picture(), light);
}

// The graph box cut out of a grab of the whole window equals the box grabbed
// alone: the image of the plot's data lands in place also under a painter
// offset to the box's place in its window.
TEST_F(GraphTest, TheBoxShowsTheSamePictureInPlaceAsAlone)
{
    feedAnHour();
    const QImage alone = picture().convertToFormat(QImage::Format_RGB32);
    const QRect place(w->Graph_pbx->mapTo(w.get(), QPoint(0, 0)), w->Graph_pbx->size());
    const QImage inPlace = w->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(place);
    EXPECT_EQ(inPlace, alone);
}

namespace {

// The lengths of the runs of one colour along a line of pixels.
std::vector<int> RunsOf(const QImage& image, QPoint from, QPoint step, int count, QRgb color)
{
    std::vector<int> runs;
    int run = 0;
    for (int i = 0; i <= count; ++i) {
        const QPoint p = from + i * step;
        if (i < count && image.rect().contains(p) && image.pixel(p) == color) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    return runs;
}

} // namespace

// On a scaled display the picture is drawn in device pixels at the display's
// own size factor: every crisp line has the same whole width, and no strip
// of plot fill shows above the plot's top frame.
TEST_F(GraphTest, OnAScaledDisplayEveryGridLineHasTheSameWidth)
{
    const ombrel::TGraphColors& c = ombrel::GRAPH_LIGHT;
    feedAnHour();
    for (const auto& [ratio, width] :
         {std::pair{1.25, 1}, std::pair{1.5, 2}, std::pair{2.0, 2}, std::pair{2.5, 2}}) {
        SCOPED_TRACE(ratio);
        QImage image(w->Graph_pbx->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        w->Graph_pbx->render(&image);
        // Down a column between two time lines, from the top: the panel
        // border, then the plot's frame on the background, then value lines
        // until the data begin; across a row just inside the plot's top:
        // the frame, the time lines and the frame again.
        const int x = image.width() / 2 + 7;
        std::vector<int> lines = RunsOf(image, {x, 0}, {0, 1}, image.height() / 3, c.Grid);
        const std::vector<int> frames = RunsOf(image, {x, 0}, {0, 1}, image.height(), c.Frame);
        ASSERT_GE(frames.size(), 1u);
        int frameTop = 0;
        while (image.pixel(x, frameTop) != c.Frame)
            ++frameTop;
        EXPECT_EQ(image.pixel(x, frameTop - 1), c.Bg);
        const int y = frameTop + frames.front() + 3;
        for (int run : RunsOf(image, {0, y}, {1, 0}, image.width(), c.Grid))
            lines.push_back(run);
        for (int run : RunsOf(image, {0, y}, {1, 0}, image.width(), c.Frame))
            lines.push_back(run);
        lines.push_back(frames.front());
        // The panel's top and bottom border, clear of the labels' text.
        for (int run : RunsOf(image, {x, 0}, {0, 1}, frameTop, c.Cell))
            lines.push_back(run);
        for (int run : RunsOf(image, {x, image.height() - 1}, {0, -1}, 20, c.Cell))
            lines.push_back(run);
        ASSERT_GE(lines.size(), 10u);
        for (int run : lines)
            EXPECT_EQ(run, width);
    }
}

TEST_F(GraphTest, AverageLineOptionChangesThePicture)
{
    feedAnHour();
    const QImage withLine = picture();

    w->MenuViewAverageLine->trigger();
    ASSERT_FALSE(w->MenuViewAverageLine->isChecked());
    const QImage withoutLine = picture();
    EXPECT_NE(withoutLine, withLine);
    EXPECT_EQ(withoutLine.pixel(1, 1), withLine.pixel(1, 1)); // still the light colours

    w->MenuViewAverageLine->trigger();
    EXPECT_EQ(picture(), withLine);
}

} // namespace
