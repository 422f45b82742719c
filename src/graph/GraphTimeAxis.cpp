#include "GraphTimeAxis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ombrel {

namespace {

// Times with ticks lie within this many days of the origin.
constexpr double MAX_TICK_DAYS = 1e8;

// Day 0, 1899-12-30, was a Saturday: Mondays are the days 2 modulo 7.
constexpr std::int64_t FIRST_MONDAY = 2;

constexpr char16_t PATTERN_YEAR_MONTH[] = u"yyyy\"-\"mm";
constexpr char16_t PATTERN_YEAR[] = u"yyyy";

std::int64_t FloorMod(std::int64_t a, std::int64_t b)
{
    const std::int64_t r = a % b;
    return r < 0 ? r + b : r;
}

// Rounds up to a whole multiple of b (b > 0), also below zero.
std::int64_t CeilToMultiple(std::int64_t a, std::int64_t b)
{
    const std::int64_t r = FloorMod(a, b);
    return r == 0 ? a : a + (b - r);
}

// The first day at or after a day that starts a step.
std::int64_t BoundaryAtOrAfter(const TDateStep& step, std::int64_t day)
{
    switch (step.Unit) {
    case TDateUnit::Day:
        return CeilToMultiple(day, step.Count);
    case TDateUnit::Week:
        return FIRST_MONDAY + CeilToMultiple(day - FIRST_MONDAY, 7 * std::int64_t{step.Count});
    case TDateUnit::Month: {
        const DateParts date = DaysToDate(day);
        std::int64_t month = std::int64_t{date.year} * 12 + (date.month - 1);
        if (date.day > 1) {
            ++month;
        }
        month = CeilToMultiple(month, step.Count);
        const auto year = static_cast<int>((month - FloorMod(month, 12)) / 12);
        return DateToDays(year, static_cast<int>(FloorMod(month, 12)) + 1, 1);
    }
    case TDateUnit::Year:
        break;
    }
    const DateParts date = DaysToDate(day);
    std::int64_t year = date.year;
    if (date.month > 1 || date.day > 1) {
        ++year;
    }
    return DateToDays(static_cast<int>(CeilToMultiple(year, step.Count)), 1, 1);
}

QStringView LabelPattern(const TDateStep& step)
{
    switch (step.Unit) {
    case TDateUnit::Month:
        return PATTERN_YEAR_MONTH;
    case TDateUnit::Year:
        return PATTERN_YEAR;
    case TDateUnit::Day:
    case TDateUnit::Week:
        break;
    }
    return PATTERN_MONTH_DAY;
}

class TTickMaker
{
public:
    TTickMaker(const TGraphTextMetrics& m, const TGraphLayout& g) : m(m), g(g)
    {
        // A label centred under a tick at either end of the plot would reach
        // past the panel, and at the right past the picture's edge: it is
        // moved in to end at the inner side of the panel's border (drawn
        // GridWidth wide about a pixel centre), its tick staying where it is.
        const double halfBorder = g.GridWidth / 2.0;
        innerLeft = PixelCentre(g.Cell.left()) + halfBorder;
        innerRight = PixelCentre(g.Cell.right()) - halfBorder;
    }

    // The tick at t with its line and label; labelWidth is the label's width.
    TTimeTick Make(Timestamp t, bool isMidnight, const QString& label, double& labelWidth) const
    {
        TTimeTick tick;
        tick.T = t;
        tick.X = g.XOf(tick.T);
        tick.IsMidnight = isMidnight;
        tick.Line = {QPointF(tick.X, g.Plot.top()), QPointF(tick.X, g.Plot.bottom()),
                     tick.IsMidnight ? &TGraphColors::Date : &TGraphColors::Grid};
        labelWidth = m.Width(label, TGraphFont::Label);
        const double x =
            std::max(innerLeft, std::min(tick.X - labelWidth / 2, innerRight - labelWidth));
        tick.Label = {QPointF(x, g.Plot.bottom() + 4 * g.Scale), label, TGraphFont::Label,
                      &TGraphColors::Sub};
        return tick;
    }

private:
    const TGraphTextMetrics& m;
    const TGraphLayout& g;
    double innerLeft = 0, innerRight = 0;
};

// Clock and date labels every StepSec seconds.
void LayoutStepTicks(const TTickMaker& maker, TGraphLayout& g)
{
    // A range of years would otherwise put thousands of lines on a pixel;
    // more ticks than two per pixel show nothing more.
    const std::size_t maxTicks =
        std::max<std::size_t>(64, 2 * static_cast<std::size_t>(std::max(0.0, g.Plot.width())));
    const double step = g.StepSec;
    auto k = static_cast<std::int64_t>(std::ceil(g.T0 * SECS_PER_DAY / step - 0.000001));
    while (static_cast<double>(k) * step <= g.T1 * SECS_PER_DAY + 0.000001 &&
           g.TimeTicks.size() < maxTicks) {
        const std::int64_t seconds = k * g.StepSec;
        const Timestamp t = static_cast<double>(seconds) / SECS_PER_DAY;
        const bool isMidnight = seconds % SECS_PER_DAY == 0;
        const QString label = FormatDateTime(
            isMidnight ? QStringView(PATTERN_MONTH_DAY) : QStringView(PATTERN_CLOCK), t);
        double width = 0;
        g.TimeTicks.push_back(maker.Make(t, isMidnight, label, width));
        ++k;
    }
}

// Dated lines on the boundaries of the finest DATE_STEPS step whose labels,
// at their measured widths, leave the room between them that the clock
// labels get. Each candidate is given up at its first crowded label, so a
// step far too fine costs two labels, not one per boundary.
void LayoutDateTicks(const TTickMaker& maker, double room, TGraphLayout& g)
{
    // The same allowance for rounding as the clock ticks.
    const auto firstDay = static_cast<std::int64_t>(std::ceil(g.T0 - 0.000001));
    const double lastT = g.T1 + 0.000001 / SECS_PER_DAY;
    std::vector<TTimeTick> ticks;
    for (const TDateStep& step : DATE_STEPS) {
        ticks.clear();
        bool apart = true;
        double previousRight = -std::numeric_limits<double>::infinity();
        for (std::int64_t day = BoundaryAtOrAfter(step, firstDay);
             static_cast<double>(day) <= lastT; day = BoundaryAtOrAfter(step, day + 1)) {
            const auto t = static_cast<Timestamp>(day);
            double width = 0;
            TTimeTick tick = maker.Make(t, true, FormatDateTime(LabelPattern(step), t), width);
            if (tick.Label.Pos.x() < previousRight + room) {
                apart = false;
                break;
            }
            previousRight = tick.Label.Pos.x() + width;
            ticks.push_back(std::move(tick));
        }
        g.DateStep = step;
        if (apart) {
            break;
        }
    }
    g.TimeTicks = std::move(ticks);
}

} // namespace

void LayoutTimeGrid(const TGraphTextMetrics& m, TGraphLayout& g)
{
    const double s = g.Scale;
    const double rangeSec = (g.T1 - g.T0) * SECS_PER_DAY;
    const double room = 24 * s;
    const double fits =
        g.Plot.width() / (m.Width(QStringLiteral("00:00:00"), TGraphFont::Label) + room);
    g.StepSec = SECS_PER_DAY;
    bool stepFits = false;
    for (int st : TIME_STEPS) {
        // A range read from day fractions carries a few microseconds of
        // rounding; without the allowance a range of exactly ten steps could
        // fall to the next coarser step.
        if (fits >= rangeSec / st - 1e-6) {
            g.StepSec = st;
            stepFits = true;
            break;
        }
    }
    // Times this far from the origin (some 270,000 years) get no ticks: their
    // seconds, and the milliseconds their labels are read from, would no
    // longer fit a 64-bit count.
    if (!(std::abs(g.T0) < MAX_TICK_DAYS) || !(std::abs(g.T1) < MAX_TICK_DAYS)) {
        return;
    }
    const TTickMaker maker(m, g);
    if (stepFits) {
        LayoutStepTicks(maker, g);
    } else {
        LayoutDateTicks(maker, room, g);
    }
}

} // namespace ombrel
