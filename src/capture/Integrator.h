#pragma once
// The integrator's arithmetic: readings of the high-resolution S-meter summed
// over one integration period and turned into the period average, the
// reading ceiling, and the countdown to the period's end. A value type that
// the main window holds and calls from its timer handlers; the window owns
// the timer, the labels and the capture file.

#include <QLocale>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace ombrel {

// Readings outside this range (dBm) are no measurement of the radio: a
// garbled reply, or a number too large for the sums to stay exact.
inline constexpr double LOWEST_READING_DBM = -1000;
inline constexpr double HIGHEST_READING_DBM = 1000;
// More readings than this in one period and count and total start again.
inline constexpr double READING_CEILING = 3600;
inline constexpr std::int64_t MSECS_PER_SECOND = 1000;

// The reading text as a number in dBm; nothing when it does not parse (a
// lone "-", "--", nothing) or is not a finite number from -1000 to 1000.
std::optional<double> CurrentPolledValue(QStringView FsNewSMH);

// Whole seconds left in a period of intervalMs of which elapsedMs have gone:
// rounded up, 0 once the period is over, never negative.
std::int64_t SecondsToNextReset(std::int64_t intervalMs, std::uint64_t elapsedMs);

// Texts of the three labels that change with each reading.
struct ReadingLabels
{
    // False for a reading that was not a measurement: nothing was added and
    // the labels are to stay as they are (the texts below are empty).
    bool counted = true;
    QString lAverageCount;     // the count, a whole number
    QString lAccumulatorTotal; // the total rounded to whole
    QString lRunningAverage;   // total / count, one decimal
};

// What closing a period gives.
struct PeriodClose
{
    // FinalIntervalAverage, unrounded (graph point and row); nothing for a
    // period without readings.
    std::optional<double> FinalIntervalAverage;
    // The text for lAverage: FAverage as a whole number, empty without
    // readings.
    QString lAverage;
};

struct TIntegrator
{
    double FAverageCount = 0;
    double FAverageRunningTotal = 0;
    // The last closed period's average rounded to whole (a half to even).
    double FAverage = 0;
    std::uint64_t FIntervalStartTick = 0;

    // Adds one reading, unless it is no measurement (see
    // CurrentPolledValue); labels in the locale's number format.
    ReadingLabels addReading(QStringView FsNewSMH, const QLocale& locale = QLocale());

    // Count and total back to 0 once the count exceeds the ceiling.
    void checkCeiling();

    // Countdown at nowTick for a timer interval of intervalMs.
    std::int64_t secondsToNextReset(std::int64_t intervalMs, std::uint64_t nowTick) const
    {
        return SecondsToNextReset(intervalMs, nowTick - FIntervalStartTick);
    }

    // A new period begins at nowTick (every timer tick, capture or not).
    void restartPeriod(std::uint64_t nowTick) { FIntervalStartTick = nowTick; }

    // Ends the period: its average and FAverage (kept when there was no
    // reading), then count and total back to 0 for the next period.
    PeriodClose closePeriod(const QLocale& locale = QLocale());

    // Begin Capture: count and total 0; the first period starts at nowTick
    // (call it once the timer has been restarted).
    void beginCapture(std::uint64_t nowTick);
    // End Capture: the count to 0; the total stays until the next beginning.
    void endCapture() { FAverageCount = 0; }
};

} // namespace ombrel
