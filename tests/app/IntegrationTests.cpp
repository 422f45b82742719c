// The integrator on the main window: readings summed into the Collection
// Status labels, the period close with its row, the countdown, the reading
// ceiling, and what happens outside a capture.

#include "CaptureTestSupport.h"

#include <QLocale>
#include <QPushButton>
#include <QSpinBox>

#include <vector>

using namespace apptest;
using ombrel::BoxKind;

namespace {

using IntegrationTest = CaptureFixture;

// The five labels of the Collection Status panel, in one comparable value.
struct StatusLabels
{
    QString average, running, count, total, nextReset;
    bool operator==(const StatusLabels&) const = default;
};

StatusLabels LabelsOf(const Tfrm_framework& w)
{
    return {w.lAverage->text(), w.lRunningAverage->text(), w.lAverageCount->text(),
            w.lAccumulatorTotal->text(), w.lNextReset->text()};
}

void PrintTo(const StatusLabels& l, std::ostream* os)
{
    *os << '{' << l.average.toStdString() << " | " << l.running.toStdString() << " | "
        << l.count.toStdString() << " | " << l.total.toStdString() << " | "
        << l.nextReset.toStdString() << '}';
}

// One period's readings, the labels after the last of them and what the
// period's close shows.
struct PeriodCase
{
    const char* name;
    std::vector<const char*> readings;
    const char* count;
    const char* total;
    const char* running;
    const char* average; // lAverage after the close
    const char* row;     // lWrittenData after the close
};

void PrintTo(const PeriodCase& c, std::ostream* os)
{
    *os << c.name;
}

class PeriodArithmeticTest : public CaptureFixture, public ::testing::WithParamInterface<PeriodCase>
{
};

TEST_P(PeriodArithmeticTest, LabelsAndRowShowBothRoundings)
{
    const PeriodCase& c = GetParam();
    begin();
    for (const char* smh : c.readings)
        reading(smh);
    w->PollerTimer(); // no new reply: nothing more is counted
    EXPECT_EQ(w->lAverageCount->text(), QString::fromUtf8(c.count));
    EXPECT_EQ(w->lAccumulatorTotal->text(), QString::fromUtf8(c.total));
    EXPECT_EQ(w->lRunningAverage->text(), QString::fromUtf8(c.running));

    clock.advanceMs(15000);
    EXPECT_EQ(closePeriod(), QString::fromUtf8(c.row));
    EXPECT_EQ(w->lAverage->text(), QString::fromUtf8(c.average));
    EXPECT_EQ(FileBytes(capturePath()), CAPTURE_FILE_START + QByteArray(c.row) + "\r\n");
    EXPECT_EQ(peer->integrator().FAverageCount, 0);
    EXPECT_EQ(peer->integrator().FAverageRunningTotal, 0);
    // The running figures stay as the last reading left them.
    EXPECT_EQ(w->lAverageCount->text(), QString::fromUtf8(c.count));
    EXPECT_EQ(w->lRunningAverage->text(), QString::fromUtf8(c.running));
}

INSTANTIATE_TEST_SUITE_P(
    Periods, PeriodArithmeticTest,
    ::testing::Values(
        PeriodCase{"QuarterBelow",
                   {"-95", "-96", "-95", "-95"},
                   "4",
                   "-381",
                   "-95.3",
                   "-95",
                   "2025-01-31,12:35:11,-95,-95.3"},
        PeriodCase{"HalfToEvenUp",
                   {"-94", "-95"},
                   "2",
                   "-189",
                   "-94.5",
                   "-94",
                   "2025-01-31,12:35:11,-95,-94.5"},
        PeriodCase{"HalfToEvenDown",
                   {"-95", "-96"},
                   "2",
                   "-191",
                   "-95.5",
                   "-96",
                   "2025-01-31,12:35:11,-96,-95.5"},
        // A lone "-" is no reading: not counted, but the last raw text.
        PeriodCase{"LoneMinus",
                   {"-90", "-"},
                   "1",
                   "-90",
                   "-90.0",
                   "-90",
                   "2025-01-31,12:35:11,-,-90.0"},
        PeriodCase{"LeadingZeros",
                   {"-073", "-074"},
                   "2",
                   "-147",
                   "-73.5",
                   "-74",
                   "2025-01-31,12:35:11,-074,-73.5"}),
    [](const ::testing::TestParamInfo<PeriodCase>& info) { return std::string(info.param.name); });

TEST_F(IntegrationTest, APeriodWithoutReadingsWritesEmptyFieldsAndClearsTheAverage)
{
    begin();
    reading("-95");
    clock.advanceMs(15000);
    closePeriod();
    ASSERT_EQ(w->lAverage->text(), QStringLiteral("-95"));
    const StatusLabels before = LabelsOf(*w);

    clock.advanceMs(15000);
    EXPECT_EQ(closePeriod(), QStringLiteral("2025-01-31,12:35:26,,"));
    EXPECT_TRUE(w->lAverage->text().isEmpty());
    EXPECT_EQ(peer->integrator().FAverage, -95); // kept for a later period
    StatusLabels expected = before;
    expected.average.clear();
    EXPECT_EQ(LabelsOf(*w), expected);
    EXPECT_EQ(FileBytes(capturePath()),
              CAPTURE_FILE_START + "2025-01-31,12:35:11,-95,-95.0\r\n2025-01-31,12:35:26,,\r\n");
}

TEST_F(IntegrationTest, LabelsUseTheRegionalDecimalSeparatorAndTheRowDoesNot)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    begin();
    reading("-95");
    reading("-96");
    const QString running = w->lRunningAverage->text();
    clock.advanceMs(15000);
    const QString row = closePeriod();
    QLocale::setDefault(saved);

    EXPECT_EQ(running, QStringLiteral("-95,5"));
    EXPECT_EQ(row, QStringLiteral("2025-01-31,12:35:11,-96,-95.5"));
    EXPECT_EQ(w->lAverage->text(), QStringLiteral("-96"));
}

// Time gone since the period began, and the countdown a tick then shows.
struct CountdownCase
{
    int elapsedMs;
    const char* shown;
};

TEST_F(IntegrationTest, CountdownRoundsUpAndNeverGoesNegative)
{
    const CountdownCase cases[] = {{0, "15"},    {800, "15"},  {2300, "13"}, {14600, "1"},
                                   {14999, "1"}, {15000, "0"}, {15500, "0"}, {60000, "0"}};
    begin(); // the box holds 15
    const std::uint64_t started = clock.tickCount();
    for (const CountdownCase& c : cases) {
        SCOPED_TRACE(c.elapsedMs);
        clock.setTick(started + static_cast<std::uint64_t>(c.elapsedMs));
        w->PollerTimer();
        EXPECT_EQ(w->lNextReset->text(), QString::fromUtf8(c.shown));
    }
    // A period close starts the countdown again.
    w->UserTimerTimer();
    clock.advanceMs(1);
    w->PollerTimer();
    EXPECT_EQ(w->lNextReset->text(), QStringLiteral("15"));
}

TEST_F(IntegrationTest, ReadingsOutsideACaptureChangeNoLabelAndAreNotCounted)
{
    begin();
    reading("-80");
    clock.advanceMs(15000);
    closePeriod();
    reading("-81");
    w->bEndCaptureClick();
    const StatusLabels ended = LabelsOf(*w);
    const QString row = w->lWrittenData->text();

    for (const char* smh : {"-60", "-", "-70"}) {
        clock.advanceMs(1000);
        reading(smh);
    }
    clock.advanceMs(15000);
    w->UserTimerTimer(); // only restarts the period

    EXPECT_EQ(LabelsOf(*w), ended);
    EXPECT_EQ(w->lWrittenData->text(), row);
    EXPECT_EQ(peer->integrator().FAverageCount, 0);
    EXPECT_EQ(peer->integrator().FIntervalStartTick, clock.tickCount());
    EXPECT_EQ(w->lAverageCount->text(), QStringLiteral("1")); // as the last counted reading left it
}

TEST_F(IntegrationTest, EndThenBeginStartsFromNothing)
{
    begin();
    reading("-90");
    reading("-92");
    w->bEndCaptureClick();
    EXPECT_EQ(peer->integrator().FAverageCount, 0);
    EXPECT_EQ(peer->integrator().FAverageRunningTotal, -182); // left for the next beginning

    clock.advanceMs(1000);
    w->bBeginCaptureClick();
    EXPECT_EQ(peer->integrator().FAverageCount, 0);
    EXPECT_EQ(peer->integrator().FAverageRunningTotal, 0);
    reading("-70");
    EXPECT_EQ(w->lAverageCount->text(), QStringLiteral("1"));
    EXPECT_EQ(w->lAccumulatorTotal->text(), QStringLiteral("-70"));
    EXPECT_EQ(w->lRunningAverage->text(), QStringLiteral("-70.0"));
}

TEST_F(IntegrationTest, CeilingIsCheckedOnHighResolutionQueriesBeforeTheirReading)
{
    startPolling();
    sim->setSilent(true); // readings come from the test alone
    begin();
    ombrel::TIntegrator& integrator = peer->integrator();

    integrator.FAverageCount = 3600;
    tick(); // "sm;": no check
    reading("-90");
    ASSERT_EQ(peer->pollState(), 0); // the last tick asked "smh;fa;"
    EXPECT_EQ(integrator.FAverageCount, 3601);
    EXPECT_EQ(w->lAverageCount->text(), QStringLiteral("3601"));

    peer->raiseData("SMH-91;");
    tick(); // "sm;" again, over the ceiling: still no check
    EXPECT_EQ(integrator.FAverageCount, 3602);

    peer->raiseData("SMH-92;");
    tick(); // "smh;fa;": back to nothing, then this tick's reading
    EXPECT_EQ(integrator.FAverageCount, 1);
    EXPECT_EQ(integrator.FAverageRunningTotal, -92);
    EXPECT_EQ(w->lAverageCount->text(), QStringLiteral("1"));

    integrator.FAverageCount = 3600;
    tick(); // "sm;"
    tick(); // "smh;fa;" at exactly the ceiling: kept
    EXPECT_EQ(integrator.FAverageCount, 3600);
}

} // namespace
