#include "Integrator.h"

#include "Numbers.h"

namespace ombrel {

double CurrentPolledValue(QStringView FsNewSMH)
{
    static const double fallback = *ParseFloatInvariant(DEFAULT_SIGNAL_FALLBACK);
    return ParseFloatInvariant(FsNewSMH).value_or(fallback);
}

std::int64_t SecondsToNextReset(std::int64_t intervalMs, std::uint64_t elapsedMs)
{
    // Signed arithmetic: a late tick makes the difference negative, and the
    // division truncates toward zero before the clamp.
    const std::int64_t seconds =
        (intervalMs - static_cast<std::int64_t>(elapsedMs) + MSECS_PER_SECOND - 1) /
        MSECS_PER_SECOND;
    return seconds < 0 ? 0 : seconds;
}

ReadingLabels TIntegrator::addReading(QStringView FsNewSMH, const QLocale& locale)
{
    FAverageCount += 1.0;
    FAverageRunningTotal += CurrentPolledValue(FsNewSMH);
    return ReadingLabels{
        FormatWholeRegional(static_cast<std::int64_t>(FAverageCount), locale),
        FormatWholeRegional(RoundHalfEven(FAverageRunningTotal), locale),
        FormatOneDecimalRegional(FAverageRunningTotal / FAverageCount, locale),
    };
}

void TIntegrator::checkCeiling()
{
    if (FAverageCount > READING_CEILING) {
        FAverageCount = 0;
        FAverageRunningTotal = 0;
    }
}

PeriodClose TIntegrator::closePeriod(const QLocale& locale)
{
    PeriodClose result;
    if (FAverageCount > 0) {
        const double FinalIntervalAverage = FAverageRunningTotal / FAverageCount;
        FAverage = static_cast<double>(RoundHalfEven(FinalIntervalAverage));
        result.FinalIntervalAverage = FinalIntervalAverage;
        result.lAverage = FormatWholeRegional(static_cast<std::int64_t>(FAverage), locale);
    }
    FAverageCount = 0;
    FAverageRunningTotal = 0;
    return result;
}

void TIntegrator::beginCapture(std::uint64_t nowTick)
{
    FAverageCount = 0;
    FAverageRunningTotal = 0;
    FIntervalStartTick = nowTick;
}

} // namespace ombrel
