/*
 * Checks how readings become a period's count, total and average, and how the seconds to the next
 * reset are counted down. addReading adds to the two running fields and returns the label texts;
 * closePeriod turns the fields into the average, keeps its whole-number form in FAverage and
 * clears them for the next period. Tables drive the accepted readings, the rejected ones and the
 * countdown, while single tests cover odd field values, the decimal separator, the ceiling and the
 * start and end of a capture. The fields are open to the tests, which set them directly to reach
 * states that readings cannot produce.
 */
#include "Integrator.h"

#include <gtest/gtest.h>

#include <string>

#include <ostream>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace ombrel {
namespace {

struct PeriodCase
{
    const char* name;
    std::vector<const char16_t*> readings;
    // Totals and averages in this table are whole numbers, halves or quarters, exact in a double,
    // so they are compared without a tolerance.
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
    // A leftover from an earlier period that no case averages to, so a close that fails to store
    // the new average is noticed.
    integrator.FAverage = -50;
    ReadingLabels labels;
    for (const char16_t* reading : c.readings)
        labels = integrator.addReading(reading, invariant);

    // Count and total have to be checked before closePeriod, which sets both to zero.
    EXPECT_EQ(integrator.FAverageCount, static_cast<double>(c.readings.size()));
    EXPECT_EQ(integrator.FAverageRunningTotal, c.total);
    EXPECT_EQ(labels.lAverageCount, QString::number(c.readings.size()));
    EXPECT_EQ(labels.lAccumulatorTotal, QString::fromLatin1(c.lAccumulatorTotal));
    EXPECT_EQ(labels.lRunningAverage, QString::fromLatin1(c.lRunningAverage));

    const PeriodClose closed = integrator.closePeriod(invariant);
    ASSERT_TRUE(closed.FinalIntervalAverage.has_value());
    EXPECT_EQ(*closed.FinalIntervalAverage, c.FinalIntervalAverage);
    EXPECT_EQ(closed.lAverage, QString::fromLatin1(c.lAverage));
    // FAverage takes the rounded number, not the exact one: -95 for QuarterAverage, while
    // FinalIntervalAverage is -95.25.
    EXPECT_EQ(integrator.FAverage, QString::fromLatin1(c.lAverage).toDouble());
    EXPECT_EQ(integrator.FAverageCount, 0);
    EXPECT_EQ(integrator.FAverageRunningTotal, 0);
}

// QuarterAverage sums to -381, and -381 / 4 = -95.25, shown as -95.3 with one decimal and as -95
// whole. The two half cases are needed together: -94.5 to -94 rules out rounding ties away from
// zero, and -95.5 to -96 rules out rounding them toward zero.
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
        PeriodCase{"PlusSignParses", {u"+5", u"-5", u"-6"}, -6, "-6", "-2.0", -2, "-2"},
        PeriodCase{"TotalHalfRoundsToEven", {u"2.5"}, 2.5, "2", "2.5", 2.5, "2"}),
    [](const ::testing::TestParamInfo<PeriodCase>& info) { return info.param.name; });

// Readings that are no measurement: not a number, or not a finite number
// from -1000 to 1000 dBm. They leave count, total and labels alone.
struct RejectedCase
{
    const char* name;
    // Only pointers are kept, so a text built at run time must outlive the tests, as the
    // namespace-scope SEVENTEEN_E307 does.
    std::vector<const char16_t*> readings;
    // Counts the accepted readings only, so it may be less than the size of the list.
    double count;
    double total;
    const char* lAverage; // after the period closes; "" without readings
};

void PrintTo(const RejectedCase& c, std::ostream* os)
{
    *os << c.name;
}

class IntegratorRejects : public ::testing::TestWithParam<RejectedCase>
{
};

TEST_P(IntegratorRejects, ReadingsThatAreNoMeasurement)
{
    const RejectedCase& c = GetParam();
    const QLocale invariant = QLocale::c();
    TIntegrator integrator;
    // Holds the labels of the latest counted reading and stays empty if none counts.
    ReadingLabels last;
    for (const char16_t* reading : c.readings) {
        // Good and bad readings alternate in some cases, so the fields are compared around each
        // call; a wrong final sum alone would not show which reading caused it.
        const double countBefore = integrator.FAverageCount;
        const double totalBefore = integrator.FAverageRunningTotal;
        const ReadingLabels labels = integrator.addReading(reading, invariant);
        if (labels.counted) {
            last = labels;
            continue;
        }
        EXPECT_EQ(integrator.FAverageCount, countBefore)
            << QString::fromUtf16(reading).toStdString();
        EXPECT_EQ(integrator.FAverageRunningTotal, totalBefore);
        EXPECT_TRUE(labels.lAverageCount.isEmpty() && labels.lAccumulatorTotal.isEmpty() &&
                    labels.lRunningAverage.isEmpty());
    }
    EXPECT_EQ(integrator.FAverageCount, c.count);
    EXPECT_EQ(integrator.FAverageRunningTotal, c.total);
    // Accepted readings have at most four digits before the decimal point, so their labels stay
    // short; a huge value that slipped through would show as a long run of digits.
    for (const QString& text : {last.lAverageCount, last.lAccumulatorTotal, last.lRunningAverage})
        EXPECT_LE(text.size(), 8) << text.toStdString();
    const PeriodClose closed = integrator.closePeriod(invariant);
    EXPECT_EQ(closed.lAverage, QString::fromLatin1(c.lAverage));
    // An average exists exactly when at least one reading counted.
    EXPECT_EQ(closed.FinalIntervalAverage.has_value(), c.count > 0);
}

// 1.7e308 written out, as a radio reply could carry it.
const std::u16string SEVENTEEN_E307 = u"17" + std::u16string(307, u'0');

// The limits themselves count: -1000 + 1000 - 1000 = -1000, and a third of that is -333 as a whole
// number, while -1000.5 and 1001 are refused. A leading zero is accepted, so three times -073
// gives -219, but a double minus is not.
INSTANTIATE_TEST_SUITE_P(
    Readings, IntegratorRejects,
    ::testing::Values(
        RejectedCase{"DoubleMinusBetweenGoodReadings",
                     {u"-073", u"--73", u"-073", u"--73", u"-073", u"--73"},
                     3,
                     -219,
                     "-73"},
        RejectedCase{"LoneMinus", {u"-"}, 0, 0, ""}, RejectedCase{"EmptyText", {u""}, 0, 0, ""},
        RejectedCase{"MinusOneE300", {u"-90", u"-1e300"}, 1, -90, "-90"},
        RejectedCase{"TwoOfMinusOneE308", {u"-1e308", u"-1e308"}, 0, 0, ""},
        RejectedCase{"TwentyNines", {u"99999999999999999999", u"-80"}, 1, -80, "-80"},
        RejectedCase{"JustOutside", {u"-1000.5", u"1001", u"-90"}, 1, -90, "-90"},
        RejectedCase{"TheLimitsCount", {u"-1000", u"1000", u"-1000"}, 3, -1000, "-333"},
        // Found by fuzzing the reply road: totals that
        // overflowed the whole-number labels before readings
        // were bounded.
        RejectedCase{
            "FuzzedTwentyNinesNegative", {u"-99999999999999999999", u"-90"}, 1, -90, "-90"},
        RejectedCase{"FuzzedTotalReachingInfinity",
                     {SEVENTEEN_E307.c_str(), SEVENTEEN_E307.c_str(), u"-90"},
                     1,
                     -90,
                     "-90"},
        RejectedCase{"FuzzedEdgeOfTheWholeNumbers",
                     {u"9223372036854774784", u"-9223372036854774784", u"-90"},
                     1,
                     -90,
                     "-90"}),
    [](const ::testing::TestParamInfo<RejectedCase>& info) { return info.param.name; });

// Fields set from outside to values no reading can give: the labels never
// show an integer that overflowed, and no double is cast out of range (the
// sanitizer build checks float-to-integer casts).
TEST(Integrator, LabelsStayWholeForAnyFieldValues)
{
    const double huge = 1e300;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each pair is a count and a total. 9.3e18 lies just past the largest signed 64-bit integer,
    // about 9.22e18, and NaN fails every ordered comparison, so a plain range check can miss it.
    const std::vector<std::pair<double, double>> fields = {{1, huge},   {1, -huge},   {huge, -90},
                                                           {1, 9.3e18}, {1, -9.3e18}, {1, inf},
                                                           {1, nan},    {nan, 1}};
    for (const auto& [count, total] : fields) {
        TIntegrator integrator;
        integrator.FAverageCount = count;
        integrator.FAverageRunningTotal = total;
        // One normal reading goes in on top of the odd fields, so both the reading's labels and
        // the closing average are made from them.
        const ReadingLabels labels = integrator.addReading(u"-90", QLocale::c());
        const PeriodClose closed = integrator.closePeriod(QLocale::c());
        // These are the digits of the lowest signed 64-bit integer, a common result of an
        // out-of-range cast; searching for them without the sign finds both forms.
        for (const QString& text :
             {labels.lAverageCount, labels.lAccumulatorTotal, closed.lAverage})
            EXPECT_FALSE(text.contains(QLatin1String("9223372036854775808")))
                << count << " " << total;
        // Giving no average is allowed here, but one that is given must be finite.
        if (closed.FinalIntervalAverage) {
            EXPECT_TRUE(std::isfinite(*closed.FinalIntervalAverage)) << count << " " << total;
        }
    }
}

TEST(Integrator, RunningAverageUsesTheRegionalDecimalSeparator)
{
    TIntegrator integrator;
    ReadingLabels labels;
    for (const char16_t* reading : {u"-95", u"-96", u"-95", u"-95"})
        labels = integrator.addReading(reading, QLocale(QLocale::German, QLocale::Germany));
    // The average is -95.25 again, and only its separator follows the locale; the whole total
    // looks the same as in the C locale.
    EXPECT_EQ(labels.lRunningAverage, QStringLiteral("-95,3"));
    EXPECT_EQ(labels.lAccumulatorTotal, QStringLiteral("-381"));
}

TEST(Integrator, PeriodWithoutReadingsHasNoAverageAndKeepsTheLastOne)
{
    TIntegrator integrator;
    integrator.FAverage = -95;
    integrator.FAverageRunningTotal = -12; // left over; the count says "no reading"

    // The count alone decides: at zero the old average stays, and the leftover total is still
    // cleared so that it cannot leak into the next period.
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
    // The limit is strict: 3600 readings of -90 keep their total of -324000, and the 3601st makes
    // the next check clear both fields.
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

    // Clears the total that endCapture left behind and takes the given tick as the start of the
    // period.
    integrator.beginCapture(5000);
    EXPECT_EQ(integrator.FAverageCount, 0);
    EXPECT_EQ(integrator.FAverageRunningTotal, 0);
    EXPECT_EQ(integrator.FIntervalStartTick, 5000u);
}

struct CountdownCase
{
    const char* name;
    std::int64_t intervalMs;
    // Unsigned, while the interval is signed: for a late period, 15000 - 15500 in unsigned
    // arithmetic would wrap to a huge number instead of giving 0.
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

// A second that has begun counts as a whole one: 15000 - 2300 leaves 12700 ms, shown as 13, and
// 400 ms still shows 1. Zero appears only once the time is up, and a late period stays at zero
// instead of going negative.
TEST_P(Countdown, ShowsWholeSecondsLeftRoundedUp)
{
    const CountdownCase& c = GetParam();
    EXPECT_EQ(SecondsToNextReset(c.intervalMs, c.elapsedMs), c.seconds);

    // The same through the tick counter, across a start far from zero.
    TIntegrator integrator;
    // The start tick does not fit in 32 bits, so a counter cut to that width would show here; only
    // the distance from the start may matter.
    integrator.restartPeriod(1'000'000'000'000ULL);
    EXPECT_EQ(integrator.secondsToNextReset(c.intervalMs, 1'000'000'000'000ULL + c.elapsedMs),
              c.seconds);
}

// ExactlyOver and HourPeriod mark the two edges of rounding up: nothing left gives 0, while
// 3599999 ms left still gives the full 3600.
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
