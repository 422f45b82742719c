#include "GraphSpan.h"
#include "GraphSeries.h"

#include "Timestamp.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ombrel;

namespace {

constexpr Timestamp NEWEST = 45658.75; // 2025-01-01 18:00:00 UTC

double Minutes(double m)
{
    return m / MINS_PER_DAY;
}

// count points every stepSec seconds, the last at newest: the point k steps
// before the newest lies exactly k * stepSec seconds before it.
std::vector<Timestamp> PointsUpTo(Timestamp newest, double stepSec, int count)
{
    std::vector<Timestamp> times(count);
    for (int i = 0; i < count; ++i) {
        times[i] = newest - (count - 1 - i) * stepSec / SECS_PER_DAY;
    }
    return times;
}

struct WindowResult
{
    int first = -2;
    int last = -2;
};

WindowResult WindowOf(const TGraphSpan& span, const std::vector<Timestamp>& times)
{
    WindowResult r;
    span.Window(times.data(), static_cast<int>(times.size()), r.first, r.last);
    return r;
}

// One hour of points every 15 s: 241 points, index 240 is the newest.
class GraphSpanHourTest : public ::testing::Test
{
protected:
    std::vector<Timestamp> times = PointsUpTo(NEWEST, 15, 241);
    const Timestamp* t = times.data();
    int n = static_cast<int>(times.size());
    TGraphSpan span;
};

} // namespace

TEST(GraphSpanTest, EmptySeriesHasEmptyWindowAndNothingToStep)
{
    for (int minutes : {0, 10}) {
        TGraphSpan span;
        span.SetSpan(minutes, nullptr, 0);
        EXPECT_EQ(span.ViewEnd, 0);
        int first = -2, last = -2;
        span.Window(nullptr, 0, first, last);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, -1);
        EXPECT_FALSE(span.CanBack(nullptr, 0));
        EXPECT_FALSE(span.CanForward());
        span.StepBack(nullptr, 0);
        span.StepForward(nullptr, 0);
        EXPECT_EQ(span.ViewEnd, 0);
    }
}

TEST(GraphSpanTest, CurrentEndOfEmptySeriesReadsNoTime)
{
    TGraphSpan span{10, 123.0};
    EXPECT_EQ(CurrentEnd(span, nullptr, 0), 123.0);
}

TEST_F(GraphSpanHourTest, WholeShowsEveryPointAndNoStep)
{
    span.SetSpan(10, t, n);
    span.StepBack(t, n);
    ASSERT_TRUE(span.CanForward());
    span.SetSpan(0, t, n);
    EXPECT_EQ(span.ViewEnd, 0);
    const WindowResult w = WindowOf(span, times);
    EXPECT_EQ(w.first, 0);
    EXPECT_EQ(w.last, n - 1);
    EXPECT_FALSE(span.CanBack(t, n));
    EXPECT_FALSE(span.CanForward());
}

TEST_F(GraphSpanHourTest, FollowingWindowIncludesThePointExactlyOneSpanOlder)
{
    span.SetSpan(10, t, n);
    const WindowResult w = WindowOf(span, times);
    EXPECT_EQ(w.last, 240);
    EXPECT_EQ(w.first, 200); // 40 steps of 15 s = 10 minutes before the newest
    EXPECT_EQ(times[200], NEWEST - Minutes(10));
    EXPECT_TRUE(span.CanBack(t, n));
    EXPECT_FALSE(span.CanForward());
}

TEST_F(GraphSpanHourTest, OneStepBackEndsHalfASpanBeforeTheNewest)
{
    span.SetSpan(10, t, n);
    span.StepBack(t, n);
    EXPECT_DOUBLE_EQ(span.ViewEnd, NEWEST - Minutes(5));
    EXPECT_EQ(CurrentEnd(span, t, n), span.ViewEnd);
    const WindowResult w = WindowOf(span, times);
    EXPECT_EQ(w.last, 220);
    EXPECT_EQ(w.first, 180);
    EXPECT_TRUE(span.CanForward());
}

TEST_F(GraphSpanHourTest, StepsBackStopOneSpanAfterTheFirstPoint)
{
    span.SetSpan(10, t, n);
    int steps = 0;
    while (span.CanBack(t, n) && steps < 100) {
        span.StepBack(t, n);
        ++steps;
    }
    // 50 minutes of room in 5-minute steps.
    EXPECT_EQ(steps, 10);
    EXPECT_DOUBLE_EQ(span.ViewEnd, times[0] + Minutes(10));
    EXPECT_FALSE(span.CanBack(t, n));
    EXPECT_TRUE(span.CanForward());
    const TGraphSpan before = span;
    span.StepBack(t, n);
    EXPECT_EQ(span, before);
    // The window reaches back exactly to the first point.
    const WindowResult w = WindowOf(span, times);
    EXPECT_EQ(w.first, 0);
    EXPECT_EQ(w.last, 40);
}

TEST(GraphSpanTest, OldestWindowStartsAtTheFirstPointWhateverItsTime)
{
    // Ten half steps back do not add up to exactly five spans: for about half
    // of all start times the last window began just after the first point.
    // The oldest window must hold the first point for every one.
    int missed = 0;
    for (int k = 0; k < 2000; ++k) {
        const Timestamp first = NEWEST + k * 7.3 / SECS_PER_DAY;
        const std::vector<Timestamp> times = PointsUpTo(first + Minutes(60), 15, 241);
        for (int minutes : {10, 30, 60, 240}) {
            TGraphSpan span;
            span.SetSpan(minutes, times.data(), 241);
            while (span.CanBack(times.data(), 241)) {
                span.StepBack(times.data(), 241);
            }
            missed += WindowOf(span, times).first == 0 ? 0 : 1;
        }
    }
    EXPECT_EQ(missed, 0);
}

TEST_F(GraphSpanHourTest, StepBackNeverEndsBeforeFirstPlusSpan)
{
    span.SetSpan(60, t, n);
    // The data reach exactly one span back: there is nothing older to show.
    EXPECT_FALSE(span.CanBack(t, n));
    // 25-minute window: ends at first + 47.5, 35, then 22.5 raised to 25.
    span.SetSpan(25, t, n);
    span.StepBack(t, n);
    span.StepBack(t, n);
    EXPECT_DOUBLE_EQ(span.ViewEnd, times[0] + Minutes(35));
    span.StepBack(t, n);
    EXPECT_DOUBLE_EQ(span.ViewEnd, times[0] + Minutes(25));
}

TEST_F(GraphSpanHourTest, SteppingForwardPastTheNewestFollowsAgain)
{
    span.SetSpan(10, t, n);
    for (int i = 0; i < 3; ++i) {
        span.StepBack(t, n);
    }
    ASSERT_DOUBLE_EQ(span.ViewEnd, NEWEST - Minutes(15));
    span.StepForward(t, n);
    EXPECT_DOUBLE_EQ(span.ViewEnd, NEWEST - Minutes(10));
    span.StepForward(t, n);
    EXPECT_DOUBLE_EQ(span.ViewEnd, NEWEST - Minutes(5));
    span.StepForward(t, n);
    EXPECT_EQ(span.ViewEnd, 0);
    EXPECT_FALSE(span.CanForward());
    span.StepForward(t, n);
    EXPECT_EQ(span.ViewEnd, 0);
}

TEST_F(GraphSpanHourTest, ToNewestFollowsAndKeepsTheSpan)
{
    span.SetSpan(30, t, n);
    span.StepBack(t, n);
    span.ToNewest();
    EXPECT_EQ(span, (TGraphSpan{30, 0}));
}

TEST_F(GraphSpanHourTest, CanBackNeedsMoreThanOneSecondBeforeTheWindow)
{
    // Window of 10 minutes starting half a second, then one and a half
    // seconds, after the first point.
    for (const auto& [extraSec, expected] : {std::pair{0.5, false}, std::pair{1.5, true}}) {
        const std::vector<Timestamp> two{NEWEST - (600 + extraSec) / SECS_PER_DAY, NEWEST};
        TGraphSpan s;
        s.SetSpan(10, two.data(), 2);
        EXPECT_EQ(s.CanBack(two.data(), 2), expected) << extraSec;
    }
}

TEST(GraphSpanTest, WindowBeforeEveryPointStillHoldsTheFirst)
{
    const std::vector<Timestamp> times = PointsUpTo(NEWEST, 15, 10);
    const TGraphSpan span{10, NEWEST - 1.0};
    const WindowResult w = WindowOf(span, times);
    EXPECT_EQ(w.first, 0);
    EXPECT_EQ(w.last, 0);
}

namespace {

// A series given as minutes before NEWEST (oldest first), a window and the
// indices it must give.
struct WindowCase
{
    const char* name;
    std::vector<double> minutesBefore;
    int span;
    double viewEndBefore; // minutes before NEWEST; NAN = following
    int first, last;
};

class GraphWindowTest : public ::testing::TestWithParam<WindowCase>
{
};

} // namespace

TEST_P(GraphWindowTest, HoldsThePointsFromOneSpanBeforeTheEndToTheEnd)
{
    const WindowCase& c = GetParam();
    std::vector<Timestamp> times;
    for (double m : c.minutesBefore) {
        times.push_back(NEWEST - Minutes(m));
    }
    const TGraphSpan span{c.span,
                          std::isnan(c.viewEndBefore) ? 0 : NEWEST - Minutes(c.viewEndBefore)};
    const WindowResult w = WindowOf(span, times);
    EXPECT_EQ(w.first, c.first);
    EXPECT_EQ(w.last, c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GraphWindowTest,
    ::testing::Values(
        WindowCase{"OnePoint", {0}, 10, NAN, 0, 0},
        WindowCase{"AllAtOneTime", {0, 0, 0}, 10, NAN, 0, 2},
        WindowCase{"SpanLongerThanTheData", {20, 10, 0}, 60, NAN, 0, 2},
        WindowCase{"EqualTimesAtTheNewestAllShown", {20, 5, 0, 0, 0}, 10, NAN, 1, 4},
        WindowCase{"EqualTimesAtTheStartAllShown", {20, 10, 10, 5, 0}, 10, NAN, 1, 4},
        WindowCase{"EqualTimesAtTheViewEndAllShown", {30, 20, 10, 10, 5, 0}, 10, 10, 1, 3},
        WindowCase{"ViewEndBetweenPoints", {30, 20, 12, 8, 0}, 10, 10, 1, 2},
        // A window in a gap of the data still holds the point before it.
        WindowCase{"WindowInAGapHoldsThePointBefore", {60, 50, 0}, 10, 30, 1, 1},
        // An end after the newest point is the newest point.
        WindowCase{"ViewEndAfterEveryPointEndsAtTheNewest", {20, 10, 5, 0}, 10, -30, 1, 3}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

namespace {

struct SetSpanCase
{
    const char* name;
    double dataMinutes;  // length of the series, points every 15 s
    double viewEndAfter; // minutes after the first point; 0 = following
    int newSpan;
    double expectedAfter; // minutes after the first point; 0 = following
};

class GraphSetSpanTest : public ::testing::TestWithParam<SetSpanCase>
{
};

} // namespace

TEST_P(GraphSetSpanTest, WhileSteppedBack)
{
    const SetSpanCase& c = GetParam();
    const int count = static_cast<int>(c.dataMinutes * 4) + 1;
    const std::vector<Timestamp> times = PointsUpTo(NEWEST, 15, count);
    TGraphSpan span{10, c.viewEndAfter == 0 ? 0 : times[0] + Minutes(c.viewEndAfter)};
    span.SetSpan(c.newSpan, times.data(), count);
    EXPECT_EQ(span.SpanMin, c.newSpan);
    if (c.expectedAfter == 0) {
        EXPECT_EQ(span.ViewEnd, 0);
    } else {
        EXPECT_DOUBLE_EQ(span.ViewEnd, times[0] + Minutes(c.expectedAfter));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GraphSetSpanTest,
    ::testing::Values(SetSpanCase{"KeepsAnEndLateEnough", 240, 120, 60, 120},
                      SetSpanCase{"RaisesAnEndTooCloseToTheFirstPoint", 240, 30, 60, 60},
                      SetSpanCase{"FollowsWhenTheRaisedEndReachesTheNewest", 50, 30, 60, 0},
                      SetSpanCase{"FollowsWhenTheEndIsTheNewest", 240, 240, 60, 0},
                      SetSpanCase{"WholeForgetsTheEnd", 240, 120, 0, 0},
                      SetSpanCase{"FollowingKeepsFollowing", 240, 0, 60, 0}),
    [](const ::testing::TestParamInfo<SetSpanCase>& info) { return info.param.name; });

TEST(GraphSpanTest, NewPointsWhileSteppedBackLeaveTheWindowWhereItIs)
{
    TGraphSeries series;
    for (Timestamp time : PointsUpTo(NEWEST, 15, 241)) {
        series.Add(time, -100);
    }
    TGraphSpan span;
    span.SetSpan(10, series.Times(), series.Count());
    span.StepBack(series.Times(), series.Count());
    int first = 0, last = 0;
    span.Window(series.Times(), series.Count(), first, last);
    const Timestamp end = span.ViewEnd;

    for (int i = 1; i <= 20; ++i) {
        series.Add(NEWEST + i * 15.0 / SECS_PER_DAY, -95);
    }
    int first2 = 0, last2 = 0;
    span.Window(series.Times(), series.Count(), first2, last2);
    EXPECT_EQ(first2, first);
    EXPECT_EQ(last2, last);
    EXPECT_EQ(span.ViewEnd, end);
    EXPECT_TRUE(span.CanForward());

    // Following, the window moves with the newest point.
    span.ToNewest();
    span.Window(series.Times(), series.Count(), first2, last2);
    EXPECT_EQ(last2, series.Count() - 1);
}

namespace {

// Points as a capture file gives them: each row's own date and clock time
// encoded, every 15 s, not one time less a multiple of the step.
struct EncodedWindowCase
{
    int year, month, day, hour;
};

class GraphEncodedWindowTest : public ::testing::TestWithParam<EncodedWindowCase>
{
};

TEST_P(GraphEncodedWindowTest, ThePointOneSpanBeforeTheNewestIsInTheWindow)
{
    const EncodedWindowCase c = GetParam();
    std::vector<Timestamp> times;
    for (int i = 0; i <= 4 * 240; ++i) {
        const int secs = i * 15;
        times.push_back(EncodeDateTime(c.year, c.month, c.day, c.hour + secs / 3600,
                                       secs / 60 % 60, secs % 60));
    }
    const int newest = static_cast<int>(times.size()) - 1;
    for (const int minutes : {10, 30, 60, 240}) {
        TGraphSpan span;
        span.SetSpan(minutes, times.data(), newest + 1);
        const WindowResult w = WindowOf(span, times);
        EXPECT_EQ(w.last, newest) << minutes << " min";
        EXPECT_EQ(w.first, newest - 4 * minutes) << minutes << " min";
    }
}

INSTANTIATE_TEST_SUITE_P(Dates, GraphEncodedWindowTest,
                         ::testing::Values(EncodedWindowCase{1955, 1, 31, 12},
                                           EncodedWindowCase{2025, 1, 31, 10},
                                           EncodedWindowCase{2025, 1, 31, 12},
                                           EncodedWindowCase{2026, 12, 21, 3},
                                           EncodedWindowCase{2099, 6, 30, 19}),
                         [](const auto& info) {
                             return std::to_string(info.param.year) + "_" +
                                    std::to_string(info.param.hour);
                         });

} // namespace
