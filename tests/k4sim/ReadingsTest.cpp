// The simulator's reply formats, its bar scale and its noise model.

#include "K4Sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// An S unit is 6 dB and S9 is -73 dBm, so S0 lies 54 dB lower at -127. The rows fix both ends, 0
// from -127 down and 42 from -13 up, and the step at S9: -74 gives 16, while -73 and -72 give 17.
TEST(K4SimReadings, BarScaleFollowsSUnits)
{
    const struct
    {
        int dbm;
        int bar;
    } rows[] = {
        {-200, 0}, {-127, 0}, {-121, 1}, {-79, 15}, {-74, 16}, {-73, 17},
        {-72, 17}, {-53, 25}, {-33, 33}, {-13, 42}, {0, 42},   {50, 42},
    };
    for (const auto& row : rows)
        EXPECT_EQ(k4sim::DbmToBar(row.dbm), row.bar) << row.dbm << " dBm";
}

TEST(K4SimReadings, BarScaleNeverFalls)
{
    // Compares neighbours, from -200 with -199 up to 49 with 50.
    for (int dbm = -200; dbm < 50; ++dbm)
        ASSERT_LE(k4sim::DbmToBar(dbm), k4sim::DbmToBar(dbm + 1)) << dbm << " dBm";
}

// The frequency is padded to 11 digits and a negative one becomes 0. SMH carries a sign even for
// zero, followed by three digits.
TEST(K4SimReadings, RepliesHaveTheRadiosForm)
{
    const struct
    {
        std::string text;
        std::string expected;
    } rows[] = {
        {k4sim::FormatFA(14074000), "FA00014074000;"},
        {k4sim::FormatFA(0), "FA00000000000;"},
        {k4sim::FormatFA(-5), "FA00000000000;"},
        {k4sim::FormatSM(5), "SM05;"},
        {k4sim::FormatSM(42), "SM42;"},
        {k4sim::FormatSMH(-73), "SMH-073;"},
        {k4sim::FormatSMH(-130), "SMH-130;"},
        {k4sim::FormatSMH(5), "SMH+005;"},
        {k4sim::FormatSMH(0), "SMH+000;"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.text, row.expected);
}

// Builds a fresh model and asks for seconds 0 to 3599 in rising order, so two calls can differ
// only through the seed.
std::vector<int> hourOfReadings(std::uint32_t seed)
{
    k4sim::NoiseModel model(seed);
    std::vector<int> readings;
    for (int second = 0; second < 3600; ++second)
        readings.push_back(model.readingAt(second));
    return readings;
}

TEST(K4SimNoise, SeedFixesTheReadings)
{
    EXPECT_EQ(hourOfReadings(7), hourOfReadings(7));
    EXPECT_NE(hourOfReadings(7), hourOfReadings(8));

    // Asking for second 5 after second 10 repeats the reading of second 10, so callers have to ask
    // in rising order to get new readings.
    k4sim::NoiseModel model(7);
    const int at10 = model.readingAt(10.0);
    EXPECT_EQ(model.readingAt(5.0), at10); // time does not run backwards
}

TEST(K4SimNoise, FloorNearMinus110WithOccasionalBursts)
{
    std::vector<int> readings = hourOfReadings(1);
    EXPECT_TRUE(std::all_of(readings.begin(), readings.end(), [](int dbm) {
        return dbm >= k4sim::NoiseModel::MIN_DBM && dbm <= k4sim::NoiseModel::MAX_DBM;
    }));
    // Sorting works on a copy because the check of the quiet start needs the readings in order of
    // time.
    std::vector<int> sorted = readings;
    std::sort(sorted.begin(), sorted.end());
    // Index 1800 of 3600, the upper of the two middle readings.
    const int median = sorted[sorted.size() / 2];
    EXPECT_GE(median, -115);
    EXPECT_LE(median, -105);
    // A reading counts as loud from 15 dB above the median. There must be at least one and fewer
    // than 720, a fifth of the hour.
    const auto loud = std::count_if(readings.begin(), readings.end(),
                                    [&](int dbm) { return dbm >= median + 15; });
    EXPECT_TRUE(std::all_of(readings.begin(), readings.begin() + 20,
                            [&](int dbm) { return dbm < median + 10; })); // a quiet start
    EXPECT_GT(loud, 0);                                                   // bursts happen ...
    EXPECT_LT(loud, static_cast<long>(readings.size() / 5));              // ... now and then
}

} // namespace
