// The arithmetic that keeps a window on its monitor, over the values a
// settings file can hold (the largest and smallest 32-bit integers,
// negative sizes), frames of several sizes and screens of several sizes and
// places.

#include "ScreenFit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>

namespace {

using ombrel::Placement;
using ombrel::RequestedBounds;

// Adding even a small width to a corner at this value leaves the 32-bit range: 2147483647 + 800
// does not fit in an int.
constexpr std::int64_t MAX32 = INT_MAX;
constexpr std::int64_t MIN32 = INT_MIN;

const QRect FULL_HD(0, 0, 1920, 1050);             // 1920 x 1080 less a task bar
const QRect HALF_SCALE(0, 0, 960, 510);            // the same screen at 200 %
const QRect RIGHT_OF_PRIMARY(1920, 30, 1280, 994); // a second monitor, bar on top
const QRect LEFT_OF_PRIMARY(-1280, -200, 1280, 1024);
// Left 1, top 21, right 1, bottom 4: the frame adds 2 to a client's width and 25 to its height, so
// 800 x 600 takes 802 x 625 and FULL_HD has room for a client of 1918 x 1025.
const QMargins OPENBOX(1, 21, 1, 4);
const QMargins NONE;

// One request and where it has to end up. The corner in `asked` is that of the frame while its
// size is that of the client, the same split as in `expected`.
struct PlaceCase
{
    // Becomes part of the test's name, so it has to be unique in the suite and made of letters,
    // digits or underscores.
    const char* name;
    RequestedBounds asked;
    QSize minimum;
    QRect area;
    QMargins frame;
    Placement expected;
};

// GoogleTest finds this by argument type and prints the name for a failing case instead of the raw
// bytes of the struct.
void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlaceInAreaTest : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(PlaceInAreaTest, BringsTheWholeFrameOntoTheArea)
{
    const PlaceCase& c = GetParam();
    const Placement placed = ombrel::PlaceInArea(c.asked, c.minimum, c.area, c.frame);
    EXPECT_EQ(placed.frameTopLeft, c.expected.frameTopLeft);
    EXPECT_EQ(placed.clientSize, c.expected.clientSize);

    // Whatever was asked, the frame lies on the area (when the area has
    // room for a frame at all).
    const QRect outer(placed.frameTopLeft,
                      QSize(placed.clientSize.width() + c.frame.left() + c.frame.right(),
                            placed.clientSize.height() + c.frame.top() + c.frame.bottom()));
    // An area no wider than the frame's two sides passes without lying around the frame: with 10
    // pixels against 8 + 8 even a 1-pixel client overhangs.
    EXPECT_TRUE(c.area.contains(outer) || c.area.width() <= c.frame.left() + c.frame.right());
}

// Room beats the minimum, and the minimum beats a smaller request: a minimum of 2226 x 982 on 960
// x 510 ends as 958 x 485. FrameKeptOffTheBottom asks for a top of 440, but 440 + 625 passes 1050,
// so the top moves up to 425. MonitorAtNegativeCoordinates has its width cut to 1278 and its
// height raised to 200, which puts the 225-high frame at 824 - 225 = 599. Where no room is left at
// all, the client is 1 x 1 at the area's corner.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceInAreaTest,
    ::testing::Values(PlaceCase{"FitsAsAsked",
                                {100, 100, 800, 600},
                                {300, 200},
                                FULL_HD,
                                OPENBOX,
                                {{100, 100}, {800, 600}}},
                      // The frame is counted: a client that fits alone overhangs with it.
                      PlaceCase{"FrameKeptOffTheBottom",
                                {100, 440, 800, 600},
                                {300, 200},
                                FULL_HD,
                                OPENBOX,
                                {{100, 1050 - 625}, {800, 600}}},
                      PlaceCase{"TitleBarBelowTheTop",
                                {100, -20, 800, 600},
                                {300, 200},
                                FULL_HD,
                                OPENBOX,
                                {{100, 0}, {800, 600}}},
                      PlaceCase{"LargestSize",
                                {0, 0, MAX32, MAX32},
                                {300, 200},
                                FULL_HD,
                                OPENBOX,
                                {{0, 0}, {1918, 1025}}},
                      PlaceCase{"LargestCorner",
                                {MAX32, MAX32, 800, 600},
                                {300, 200},
                                FULL_HD,
                                OPENBOX,
                                {{1920 - 802, 1050 - 625}, {800, 600}}},
                      PlaceCase{"LargestEverything",
                                {MAX32, MAX32, MAX32, MAX32},
                                {300, 200},
                                FULL_HD,
                                OPENBOX,
                                {{0, 0}, {1918, 1025}}},
                      PlaceCase{"SmallestEverything",
                                {MIN32, MIN32, MIN32, MIN32},
                                {300, 200},
                                FULL_HD,
                                OPENBOX,
                                {{0, 0}, {300, 200}}},
                      PlaceCase{"NoSizeTakesTheMinimum",
                                {50, 60, 0, -5},
                                {300, 200},
                                FULL_HD,
                                OPENBOX,
                                {{50, 60}, {300, 200}}},
                      PlaceCase{"MinimumLargerThanTheScreen",
                                {0, 0, 2226, 982},
                                {2226, 982},
                                HALF_SCALE,
                                OPENBOX,
                                {{0, 0}, {958, 485}}},
                      PlaceCase{"SecondMonitorWithItsBarOnTop",
                                {-3000, -3000, 800, 600},
                                {300, 200},
                                RIGHT_OF_PRIMARY,
                                NONE,
                                {{1920, 30}, {800, 600}}},
                      PlaceCase{"MonitorAtNegativeCoordinates",
                                {MIN32, MAX32, MAX32, 100},
                                {300, 200},
                                LEFT_OF_PRIMARY,
                                OPENBOX,
                                {{-1280, 824 - 225}, {1278, 200}}},
                      PlaceCase{"AreaSmallerThanTheFrame",
                                {0, 0, 800, 600},
                                {300, 200},
                                QRect(0, 0, 10, 10),
                                QMargins(8, 40, 8, 8),
                                {{0, 0}, {1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScreenCase
{
    const char* name;
    RequestedBounds asked;
    int expected;
};

void PrintTo(const ScreenCase& c, std::ostream* os)
{
    *os << c.name;
}

class NearestScreenTest : public ::testing::TestWithParam<ScreenCase>
{
};

TEST_P(NearestScreenTest, PicksTheScreenTheWindowBelongsTo)
{
    // Index 0 is the primary, 1 its right neighbour and 2 the left one at negative coordinates;
    // they meet at x = 1920 and x = 0 without overlapping.
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024),
                               QRect(-1280, -200, 1280, 1024)};
    EXPECT_EQ(ombrel::NearestScreenIndex(screens, GetParam().asked), GetParam().expected);
}

// MostlyOnTheRightOne spans x 1600 to 2400: 320 columns lie on screen 0 and 480 on screen 1, so
// the larger share wins. A request that touches no screen still gets one: FarDown is below them
// all, but its x range lies within the primary's. With a negative size the corner decides, as at
// (-500, 0), which lies on screen 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearestScreenTest,
    ::testing::Values(ScreenCase{"OnThePrimary", {100, 100, 800, 600}, 0},
                      ScreenCase{"MostlyOnTheRightOne", {1600, 100, 800, 600}, 1},
                      ScreenCase{"FarRight", {MAX32, 0, 800, 600}, 1},
                      ScreenCase{"FarLeftAndUp", {MIN32, MIN32, 800, 600}, 2},
                      ScreenCase{"FarDown", {100, MAX32, 800, 600}, 0},
                      ScreenCase{"LargestEverything", {MAX32, MAX32, MAX32, MAX32}, 1},
                      ScreenCase{"NoSizeOnTheLeftOne", {-500, 0, MIN32, MIN32}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// With no screens the answer is -1, so a caller has to test it before indexing.
TEST(NearestScreenTest, NoScreenNoIndex)
{
    EXPECT_EQ(ombrel::NearestScreenIndex({}, RequestedBounds{0, 0, 10, 10}), -1);
}

TEST(MinimumThatFitsTest, KeepsTheLayoutsMinimumWhereItFitsElseWhatFits)
{
    const QSize layout(1113, 491);
    EXPECT_EQ(ombrel::MinimumThatFits(layout, FULL_HD, OPENBOX), layout);
    // Both sides are too large here: 1113 against 960 - 2 = 958, and 491 against 510 - 25 = 485.
    EXPECT_EQ(ombrel::MinimumThatFits(layout, HALF_SCALE, OPENBOX), QSize(958, 485));
    // The result does not drop to zero, even for a layout that asks for nothing.
    EXPECT_EQ(ombrel::MinimumThatFits(QSize(0, 0), FULL_HD, OPENBOX), QSize(1, 1));
}

TEST(FitClientSizeTest, NeverAboveTheRoomNorBelowWhatTheMinimumAndRoomAllow)
{
    EXPECT_EQ(ombrel::FitClientSize(MAX32, MAX32, QSize(300, 200), FULL_HD, OPENBOX),
              QSize(1918, 1025));
    EXPECT_EQ(ombrel::FitClientSize(MIN32, MIN32, QSize(300, 200), FULL_HD, OPENBOX),
              QSize(300, 200));
    // Inside both limits the request stands: the width equals the minimum and 684 lies between 491
    // and 1025.
    EXPECT_EQ(ombrel::FitClientSize(1113, 684, QSize(1113, 491), FULL_HD, OPENBOX),
              QSize(1113, 684));
}

} // namespace
