#include "Integrator.h"

#include "Numbers.h"

#include <cmath>

namespace ombrel {

namespace {

// v rounded to whole (a half to even) as label text. A value that no 64-bit
// integer holds is never cast to one (that is undefined, and shows as
// -9223372036854775808): it shows nothing. Sums of bounded readings never
// come near; only a caller that sets the fields itself can get there.
QString wholeText(double v, const QLocale& locale)
{
    constexpr double INT64_BOUND = 9223372036854775808.0; // 2^63
    const double rounded = std::nearbyint(v);
    if (!(rounded >= -INT64_BOUND && rounded < INT64_BOUND))
        return {};
    return FormatWholeRegional(static_cast<std::int64_t>(rounded), locale);
}

} // namespace

std::optional<double> CurrentPolledValue(QStringView FsNewSMH)
{
    const std::optional<double> value = ParseFloatInvariant(FsNewSMH);
    if (!value || !(*value >= LOWEST_READING_DBM && *value <= HIGHEST_READING_DBM))
        return std::nullopt;
    return value;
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
    // A reply that cleans to "-" or a number no radio reports would pull
    // the period's average anywhere: it is left out, not counted as some
    // stand-in value.
    const std::optional<double> value = CurrentPolledValue(FsNewSMH);
    if (!value)
        return ReadingLabels{false, {}, {}, {}};
    FAverageCount += 1.0;
    FAverageRunningTotal += *value;
    return ReadingLabels{
        true,
        wholeText(FAverageCount, locale),
        wholeText(FAverageRunningTotal, locale),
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
    const double FinalIntervalAverage = FAverageRunningTotal / FAverageCount;
    // An average that is no finite number (fields set from outside) is no
    // point and no row value: the period counts as one without readings.
    if (FAverageCount > 0 && std::isfinite(FinalIntervalAverage)) {
        FAverage = std::nearbyint(FinalIntervalAverage); // a half to even
        result.FinalIntervalAverage = FinalIntervalAverage;
        result.lAverage = wholeText(FAverage, locale);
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
