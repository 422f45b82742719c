// When a lost link is told and when its return, fed the states the station
// publishes as scripted sequences with their ticks; and the gap's words.

#include "LinkAlerts.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

using ombrel::Lamp;
using ombrel::LinkAlerts;
using ombrel::LinkNotice;
using ombrel::StationState;
using Kind = ombrel::LinkNotice::Kind;

namespace {

// One published state: what the station shows, how many readings arrived
// with it, when, and what the alerts must say.
struct Step
{
    bool polling;
    bool reconnecting;
    bool capturing;
    Lamp onLine;
    // Added to a running total in the test, so the alerts see a counter that only grows; 0 leaves
    // it where it was.
    int newReadings;
    std::uint64_t atMs;
    // Left empty, the step demands silence: any notice at it fails the test.
    std::optional<Kind> told = std::nullopt;
    // Set on the steps that expect a return; the check of a loss does not read it.
    const char* gap = nullptr;
};

// The states the station publishes, by what it is doing.
Step Capturing(std::uint64_t at, int readings, std::optional<Kind> told = {},
               const char* gap = nullptr)
{
    return {true, false, true, Lamp::Lime, readings, at, told, gap};
}
Step PollingOnly(std::uint64_t at, int readings)
{
    return {true, false, false, Lamp::Lime, readings, at};
}
// The reconnect cycle runs, the capture goes on.
Step Reconnecting(std::uint64_t at, int readings = 0, std::optional<Kind> told = {})
{
    // Readings can be given here too: the link may be down while answers of the old one still come
    // in.
    return {false, true, true, Lamp::Red, readings, at, told};
}
// The link dropped (or a reconnect tick is trying) while the capture runs.
Step Dropped(std::uint64_t at, Lamp onLine = Lamp::Red, std::optional<Kind> told = {})
{
    // Neither polling nor reconnecting, yet capturing. With a lime lamp it stands for the moment
    // when the connection is up but polling has not begun, which must tell nothing.
    return {false, false, true, onLine, 0, at, told};
}
Step Stopped(std::uint64_t at)
{
    return {false, false, false, Lamp::Red, 0, at};
}

struct Script
{
    const char* name;
    std::vector<Step> steps;

    // GoogleTest finds this by argument-dependent lookup and prints the name for a parameter
    // instead of the bytes of the struct.
    friend void PrintTo(const Script& script, std::ostream* out) { *out << script.name; }
};

// The gap runs from the last reading before the loss, not from the loss: in the first script from
// 1000 to 41000, so 0:00:40, though the loss is told at 16001. A reading that arrives while
// reconnecting does not move that start: the one at 17000 leaves the gap at 28000 - 0, so 0:00:28.
// Only with no reading at all does the loss itself count: 20000 - 16001 = 3999 ms, rounded to
// 0:00:04.
const Script SCRIPTS[] = {
    {"TheNoDataTimeoutIsToldOnceAndTheReturnWithTheGap",
     {Capturing(0, 1), Capturing(1000, 1), Reconnecting(16001, 0, Kind::Lost),
      // Retry ticks: the cycle stops and starts again, with nothing new.
      Dropped(26001), Reconnecting(26001), Dropped(36001), Reconnecting(36001),
      // Connected and polling again, but no reading yet.
      Dropped(40000, Lamp::Lime), Capturing(40000, 0), Capturing(41000, 1, Kind::Back, "0:00:40"),
      Capturing(42000, 1)}},
    {"ALossWithoutACaptureIsNotTold",
     {PollingOnly(0, 1),
      {false, true, false, Lamp::Red, 0, 16001},
      PollingOnly(30000, 0),
      PollingOnly(31000, 1)}},
    {"ACaptureEndedWhileLostTellsNoReturnAndTheNextLossIsToldAgain",
     {Capturing(0, 1), Reconnecting(16001, 0, Kind::Lost), Stopped(20000), PollingOnly(30000, 1),
      Capturing(31000, 1), Reconnecting(50000, 0, Kind::Lost),
      Capturing(60000, 1, Kind::Back, "0:00:29")}},
    {"ReadingsOfTheOldLinkWhileDownAreNoReturn",
     {Capturing(0, 1), Reconnecting(16001, 0, Kind::Lost), Reconnecting(17000, 1),
      Dropped(27000, Lamp::Lime), Capturing(27000, 0), Capturing(28000, 1, Kind::Back, "0:00:28")}},
    {"ALinkTheSourceDropsIsLostAtOnce",
     {Capturing(0, 1), Dropped(5000, Lamp::Red, Kind::Lost), Reconnecting(5000),
      Capturing(15000, 1, Kind::Back, "0:00:15")}},
    {"APeerThatClosedIsLostOnlyWhenTheStationSaysSo",
     {Capturing(0, 1),
      {true, false, true, Lamp::Red, 0, 1000},
      {true, false, true, Lamp::Red, 0, 15000},
      Reconnecting(15001, 0, Kind::Lost)}},
    {"ALossBeforeAnyReadingCountsTheGapFromTheLoss",
     {Capturing(0, 0), Reconnecting(16001, 0, Kind::Lost),
      Capturing(20000, 1, Kind::Back, "0:00:04")}},
};

class LinkAlertsScript : public ::testing::TestWithParam<Script>
{
};

TEST_P(LinkAlertsScript, TellsWhatTheScriptSays)
{
    // One object lives through the whole script, because what a step tells depends on the loss and
    // the readings of earlier steps. Each script is a test of its own and starts afresh.
    LinkAlerts alerts;
    StationState state;
    state.fileName = QStringLiteral("20250131-123456Z-14Mhz.csv");
    const std::vector<Step>& steps = GetParam().steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        const Step& step = steps[i];
        state.polling = step.polling;
        state.reconnecting = step.reconnecting;
        state.capturing = step.capturing;
        state.onLine = step.onLine;
        state.dataFlashes += static_cast<quint64>(step.newReadings);
        const std::optional<LinkNotice> notice = alerts.update(state, step.atMs);
        // An ASSERT, since the lines below dereference step.told: a notice nobody expected has to
        // end the test here.
        ASSERT_EQ(notice.has_value(), step.told.has_value());
        if (!notice)
            continue;
        EXPECT_EQ(notice->kind, *step.told);
        EXPECT_TRUE(notice->body.contains(state.fileName)) << notice->body.toStdString();
        if (notice->kind == Kind::Lost) {
            EXPECT_EQ(notice->summary, QStringLiteral("Radio link lost"));
            EXPECT_TRUE(alerts.lost());
        } else {
            EXPECT_EQ(notice->summary, QStringLiteral("Radio link back"));
            // The words around the gap are matched as well, so 0:00:04 cannot pass as part of a
            // longer figure.
            EXPECT_TRUE(notice->body.contains(
                QStringLiteral("after a gap of %1 (h:mm:ss)").arg(QString::fromLatin1(step.gap))))
                << notice->body.toStdString();
            EXPECT_FALSE(alerts.lost());
        }
    }
}

// The name becomes part of the test's name, so a new script needs a unique one made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, LinkAlertsScript, ::testing::ValuesIn(SCRIPTS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GapText, IsHoursMinutesSecondsToTheNearestSecond)
{
    // Half a second rounds up: 499 ms gives 0 and 500 ms gives 1. Rounding comes before the split
    // into fields, so 3'599'500 carries over to 1:00:00 and never reads 0:59:60. Hours do not wrap
    // at a day: 97'200'000 ms is 27:00:00.
    const struct
    {
        std::uint64_t ms;
        const char* text;
    } cases[] = {
        {0, "0:00:00"},           {499, "0:00:00"},         {500, "0:00:01"},
        {125'000, "0:02:05"},     {3'599'499, "0:59:59"},   {3'599'500, "1:00:00"},
        {36'610'000, "10:10:10"}, {97'200'000, "27:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ombrel::GapText(c.ms), QString::fromLatin1(c.text)) << c.ms;
}

} // namespace
