#include "Integrator.h"

#include <gtest/gtest.h>

#include <ostream>

#include <vector>

namespace ombrel {
namespace {

struct PeriodCase
{
    const char* name;
    std::vector<const char16_t*> readings;
    double total;
    const char* lAccumulatorTotal;
    const char* lRunningAverage; // after the last reading
    double FinalIntervalAverage;
    const char* lAverage;
};

// Test names already say which case; keep gtest from dumping its bytes.
void PrintTo(const PeriodCase& c, std::ostream* os)
{
    *os << c.name;
}

class IntegratorPeriod : public ::testing::TestWithParam<PeriodCase>
{
};

TEST_P(IntegratorPeriod, SumsReadingsAndClosesWithTheirAverage)
{
    const PeriodCase& c = GetParam();
    const QLocale invariant = QLocale::c();
    TIntegrator integrator;
    integrator.FAverage = -50;
    ReadingLabels labels;
    for (const char16_t* reading : c.readings)
        labels = integrator.addReading(reading, invariant);

    EXPECT_EQ(integrator.FAverageCount, static_cast<double>(c.readings.size()));
    EXPECT_EQ(integrator.FAverageRunningTotal, c.total);
    EXPECT_EQ(labels.lAverageCount, QString::number(c.readings.size()));
    EXPECT_EQ(labels.lAccumulatorTotal, QString::fromLatin1(c.lAccumulatorTotal));
    EXPECT_EQ(labels.lRunningAverage, QString::fromLatin1(c.lRunningAverage));

    const PeriodClose closed = integrator.closePeriod(invariant);
    ASSERT_TRUE(closed.FinalIntervalAverage.has_value());
    EXPECT_EQ(*closed.FinalIntervalAverage, c.FinalIntervalAverage);
    EXPECT_EQ(closed.lAverage, QString::fromLatin1(c.lAverage));
    EXPECT_EQ(integrator.FAverage, QString::fromLatin1(c.lAverage).toDouble());
    EXPECT_EQ(integrator.FAverageCount, 0);
    EXPECT_EQ(integrator.FAverageRunningTotal, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, IntegratorPeriod,
    ::testing::Values(
        PeriodCase{"QuarterAverage",
                   {u"-95", u"-96", u"-95", u"-95"},
                   -381,
                   "-381",
                   "-95.3",
                   -95.25,
                   "-95"},
        PeriodCase{"HalfRoundsToEvenUp", {u"-94", u"-95"}, -189, "-189", "-94.5", -94.5, "-94"},
        PeriodCase{"HalfRoundsToEvenDown", {u"-95", u"-96"}, -191, "-191", "-95.5", -95.5, "-96"},
        PeriodCase{"LoneMinusCountsAsFallback", {u"-"}, 180, "180", "180.0", 180, "180"},
        PeriodCase{"DoubleMinusCountsAsFallback", {u"-90", u"--"}, 90, "90", "45.0", 45, "45"},
        PeriodCase{"EmptyTextCountsAsFallback", {u""}, 180, "180", "180.0", 180, "180"},
        PeriodCase{"PlusSignParses", {u"+5", u"-5", u"-6"}, -6, "-6", "-2.0", -2, "-2"},
        PeriodCase{"TotalHalfRoundsToEven", {u"2.5"}, 2.5, "2", "2.5", 2.5, "2"}),
    [](const ::testing::TestParamInfo<PeriodCase>& info) { return info.param.name; });

TEST(Integrator, RunningAverageUsesTheRegionalDecimalSeparator)
{
    TIntegrator integrator;
    ReadingLabels labels;
    for (const char16_t* reading : {u"-95", u"-96", u"-95", u"-95"})
        labels = integrator.addReading(reading, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(labels.lRunningAverage, QStringLiteral("-95,3"));
    EXPECT_EQ(labels.lAccumulatorTotal, QStringLiteral("-381"));
}

TEST(Integrator, PeriodWithoutReadingsHasNoAverageAndKeepsTheLastOne)
{
    TIntegrator integrator;
    integrator.FAverage = -95;
    integrator.FAverageRunningTotal = -12; // left over; the count says "no reading"

    const PeriodClose closed = integrator.closePeriod(QLocale::c());

    EXPECT_FALSE(closed.FinalIntervalAverage.has_value());
    EXPECT_TRUE(closed.lAverage.isEmpty());
    EXPECT_EQ(integrator.FAverage, -95);
    EXPECT_EQ(integrator.FAverageCount, 0);
    EXPECT_EQ(integrator.FAverageRunningTotal, 0);
}

TEST(Integrator, CeilingResetsOnlyPastThirtySixHundredReadings)
{
    TIntegrator integrator;
    for (int i = 0; i < 3600; ++i)
        integrator.addReading(u"-90");
    integrator.checkCeiling();
    EXPECT_EQ(integrator.FAverageCount, 3600);
    EXPECT_EQ(integrator.FAverageRunningTotal, -324000);

    integrator.addReading(u"-90");
    integrator.checkCeiling();
    EXPECT_EQ(integrator.FAverageCount, 0);
    EXPECT_EQ(integrator.FAverageRunningTotal, 0);
}

TEST(Integrator, EndThenBeginCaptureStartsFromZero)
{
    TIntegrator integrator;
    integrator.addReading(u"-95");
    integrator.addReading(u"-97");

    integrator.endCapture();
    EXPECT_EQ(integrator.FAverageCount, 0);
    EXPECT_EQ(integrator.FAverageRunningTotal, -192); // left for the next beginning

    integrator.beginCapture(5000);
    EXPECT_EQ(integrator.FAverageCount, 0);
    EXPECT_EQ(integrator.FAverageRunningTotal, 0);
    EXPECT_EQ(integrator.FIntervalStartTick, 5000u);
}

struct CountdownCase
{
    const char* name;
    std::int64_t intervalMs;
    std::uint64_t elapsedMs;
    std::int64_t seconds;
};

void PrintTo(const CountdownCase& c, std::ostream* os)
{
    *os << c.name;
}

class Countdown : public ::testing::TestWithParam<CountdownCase>
{
};

TEST_P(Countdown, ShowsWholeSecondsLeftRoundedUp)
{
    const CountdownCase& c = GetParam();
    EXPECT_EQ(SecondsToNextReset(c.intervalMs, c.elapsedMs), c.seconds);

    // The same through the tick counter, across a start far from zero.
    TIntegrator integrator;
    integrator.restartPeriod(1'000'000'000'000ULL);
    EXPECT_EQ(integrator.secondsToNextReset(c.intervalMs, 1'000'000'000'000ULL + c.elapsedMs),
              c.seconds);
}

INSTANTIATE_TEST_SUITE_P(Periods, Countdown,
                         ::testing::Values(CountdownCase{"JustBegun", 15000, 0, 15},
                                           CountdownCase{"TwoPointThreeSecondsIn", 15000, 2300, 13},
                                           CountdownCase{"FourteenPointTwoLeft", 15000, 800, 15},
                                           CountdownCase{"FourHundredMsLeft", 15000, 14600, 1},
                                           CountdownCase{"ExactlyOver", 15000, 15000, 0},
                                           CountdownCase{"HalfASecondLate", 15000, 15500, 0},
                                           CountdownCase{"LateByMoreThanASecond", 15000, 16200, 0},
                                           CountdownCase{"LongLate", 2000, 3'600'000, 0},
                                           CountdownCase{"HourPeriod", 3'600'000, 1, 3600}),
                         [](const ::testing::TestParamInfo<CountdownCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace ombrel
