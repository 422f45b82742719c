// The time axis over spans from minutes to a century, at the sizes the
// program draws: labels that keep apart and inside the panel, lines that
// thin out with them and fall on real calendar boundaries, and the clock
// labels of short spans as they have always been. Widths come from the
// fonts the picture is drawn with, so these hold whatever fonts the machine
// has.

#include "GraphFonts.h"
#include "GraphTestSupport.h"

#include <QDate>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

using namespace ombrel;
using namespace ombrel::graphtest;

namespace {

constexpr double HOUR = 3600, DAY = 86400;

// A capture of 10,000,000 rows at 2 s.
constexpr double TEN_MILLION_ROWS = 1e7 * 2;

const double SPANS_SEC[] = {600,
                            HOUR,
                            6 * HOUR,
                            DAY,
                            3 * DAY,
                            10 * DAY,
                            40 * DAY,
                            100 * DAY,
                            TEN_MILLION_ROWS,
                            366 * DAY,
                            1100 * DAY,
                            15 * 365.25 * DAY,
                            120 * 365.25 * DAY};

// The graph boxes at 100 % and 200 %, a narrow window, the print bitmap, and
// a font far wider than any the machine offers.
struct TAxisSize
{
    const char* name;
    QSize size;
    float scale;
    double fixedCharW; // 0: the real fonts
};

const TAxisSize SIZES[] = {
    {"Screen", {1095, 389}, 1.0f, 0},    {"Narrow", {520, 300}, 1.0f, 0},
    {"Scaled", {2190, 778}, 2.0f, 0},    {"Print", {3000, 1065}, 3.0f, 0},
    {"WideFont", {1095, 389}, 1.0f, 14},
};

// Not on a whole minute, hour or day, so no tick sits at the ends by chance.
// A function: the calendar's own constants are not set up before main.
Timestamp Start()
{
    return EncodeDateTime(2025, 5, 10, 13, 47, 12);
}

// One layout with the metrics it was made with, to measure its labels by.
struct TAxisLayout
{
    QImage image;
    std::unique_ptr<TGraphTextMetrics> metrics;
    TGraphLayout g;

    double LabelWidth(const TTimeTick& tick) const
    {
        return metrics->Width(tick.Label.Text, TGraphFont::Label);
    }
    QRectF LabelRect(const TTimeTick& tick) const
    {
        return QRectF(tick.Label.Pos, QSizeF(LabelWidth(tick), g.LineH));
    }
    // The room between the labels of the clock steps.
    double Room() const { return 24 * g.Scale; }
};

std::unique_ptr<TAxisLayout> AxisLayout(const TAxisSize& size, double spanSec,
                                        Timestamp start = Start())
{
    auto axis = std::make_unique<TAxisLayout>();
    axis->image = QImage(size.size, QImage::Format_ARGB32_Premultiplied);
    if (size.fixedCharW > 0) {
        auto fixed = std::make_unique<TFixedMetrics>();
        fixed->CharW = size.fixedCharW;
        axis->metrics = std::move(fixed);
    } else {
        axis->metrics = std::make_unique<TQtGraphMetrics>(
            MakeGraphFonts(size.scale, 13, &axis->image), &axis->image);
    }
    const TSeries series = EvenSeries(start, spanSec, {-90, -91});
    axis->g = ComputeGraphLayout(InputFor(series, size.size, size.scale), *axis->metrics);
    return axis;
}

// The first TIME_STEPS entry whose intervals fit labels as wide as
// "00:00:00" with the room between them, or 0 when none does.
int ClockStep(const TAxisLayout& axis)
{
    const double fits =
        axis.g.Plot.width() /
        (axis.metrics->Width(QStringLiteral("00:00:00"), TGraphFont::Label) + axis.Room());
    for (int st : TIME_STEPS) {
        if (fits >= (axis.g.T1 - axis.g.T0) * SECS_PER_DAY / st - 1e-6) {
            return st;
        }
    }
    return 0;
}

QDate DateOf(Timestamp t)
{
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(t));
}

Timestamp DayOf(const QDate& date)
{
    return static_cast<Timestamp>(QDate(1899, 12, 30).daysTo(date));
}

QDate NextBoundary(const TDateStep& step, const QDate& date)
{
    switch (step.Unit) {
    case TDateUnit::Day:
        return date.addDays(step.Count);
    case TDateUnit::Week:
        return date.addDays(7 * step.Count);
    case TDateUnit::Month:
        return date.addMonths(step.Count);
    case TDateUnit::Year:
        break;
    }
    return date.addYears(step.Count);
}

QDate PreviousBoundary(const TDateStep& step, const QDate& date)
{
    return NextBoundary(TDateStep{step.Unit, -step.Count}, date);
}

bool IsBoundary(const TDateStep& step, const QDate& date)
{
    const qint64 day = QDate(1899, 12, 30).daysTo(date);
    switch (step.Unit) {
    case TDateUnit::Day:
        return day % step.Count == 0;
    case TDateUnit::Week:
        // Every other Monday counts from the first Monday after day 0.
        return date.dayOfWeek() == Qt::Monday && (day - 2) / 7 % step.Count == 0;
    case TDateUnit::Month:
        return date.day() == 1 && (date.month() - 1) % step.Count == 0;
    case TDateUnit::Year:
        break;
    }
    return date.day() == 1 && date.month() == 1 && date.year() % step.Count == 0;
}

QString DateLabel(const TDateStep& step, const QDate& date)
{
    switch (step.Unit) {
    case TDateUnit::Month:
        return date.toString(QStringLiteral("yyyy-MM"));
    case TDateUnit::Year:
        return date.toString(QStringLiteral("yyyy"));
    case TDateUnit::Day:
    case TDateUnit::Week:
        break;
    }
    return date.toString(QStringLiteral("MM-dd"));
}

std::size_t StepIndex(const TDateStep& step)
{
    for (std::size_t i = 0; i < DATE_STEPS.size(); ++i) {
        if (DATE_STEPS[i] == step) {
            return i;
        }
    }
    return DATE_STEPS.size();
}

} // namespace

namespace {

// Faults reported so far in the running test.
int ReportedParts()
{
    return testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

// The checks every axis passes, the first crowded label of an axis reported
// alone: the one fault tells what the rest of that axis does.
void CheckLabelsAndLines(const TAxisLayout& axis, double span, std::size_t minTicks = 2)
{
    const TGraphLayout& g = axis.g;
    const std::vector<TTimeTick>& ticks = g.TimeTicks;
    // Something to read at every span.
    ASSERT_GE(ticks.size(), minTicks);
    const int reported = ReportedParts();
    for (std::size_t i = 0; i < ticks.size() && ReportedParts() == reported; ++i) {
        SCOPED_TRACE(ticks[i].Label.Text.toStdString());
        const QRectF label = axis.LabelRect(ticks[i]);
        EXPECT_GE(label.left(), g.Cell.left());
        EXPECT_LE(label.right(), g.Cell.right());
        EXPECT_GE(ticks[i].X, g.Plot.left() - 1e-9);
        EXPECT_LE(ticks[i].X, g.Plot.right() + 1e-9);
        if (span > 10 * DAY - 1) {
            // Beyond some days every line is a dated midnight.
            EXPECT_TRUE(ticks[i].IsMidnight);
            EXPECT_EQ(ticks[i].T, std::floor(ticks[i].T));
            EXPECT_EQ(ticks[i].Line.Color, &TGraphColors::Date);
        }
        if (i == 0) {
            continue;
        }
        // No two labels touch, and no line crowds the one before.
        const QRectF previous = axis.LabelRect(ticks[i - 1]);
        EXPECT_FALSE(label.intersects(previous))
            << ticks[i - 1].Label.Text.toStdString() << " ends at " << previous.right();
        EXPECT_GE(label.left(), previous.right());
        EXPECT_GE(ticks[i].X - ticks[i - 1].X, axis.Room());
    }
}

} // namespace

TEST(GraphTimeAxisTest, LabelsKeepApartAndLinesThinOutAtEverySpan)
{
    for (const TAxisSize& size : SIZES) {
        for (double span : SPANS_SEC) {
            SCOPED_TRACE(testing::Message() << size.name << ", " << span / DAY << " days");
            CheckLabelsAndLines(*AxisLayout(size, span), span);
        }
    }
}

TEST(GraphTimeAxisTest, LongSpansGetDatedLinesOnTheBoundariesOfTheirStep)
{
    for (const TAxisSize& size : SIZES) {
        std::size_t previousStep = 0;
        for (double span : SPANS_SEC) {
            SCOPED_TRACE(testing::Message() << size.name << ", " << span / DAY << " days");
            const auto axis = AxisLayout(size, span);
            const TGraphLayout& g = axis->g;
            if (ClockStep(*axis) != 0) {
                EXPECT_EQ(g.DateStep, (TDateStep{TDateUnit::Day, 1}));
                continue;
            }
            const TDateStep step = g.DateStep;
            SCOPED_TRACE(testing::Message()
                         << "step " << static_cast<int>(step.Unit) << " x " << step.Count);
            // A longer span never gets a finer step.
            const std::size_t index = StepIndex(step);
            ASSERT_LT(index, DATE_STEPS.size());
            EXPECT_GE(index, previousStep);
            previousStep = index;
            ASSERT_GE(g.TimeTicks.size(), 2u);
            // Every boundary of the step within the range has its line, and
            // nothing else has one.
            const QDate first = DateOf(g.TimeTicks.front().T);
            EXPECT_LT(DayOf(PreviousBoundary(step, first)), g.T0);
            EXPECT_GT(DayOf(NextBoundary(step, DateOf(g.TimeTicks.back().T))), g.T1);
            QDate expected = first;
            for (const TTimeTick& tick : g.TimeTicks) {
                const QDate date = DateOf(tick.T);
                SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
                EXPECT_EQ(tick.T, std::floor(tick.T));
                EXPECT_EQ(date, expected);
                EXPECT_TRUE(IsBoundary(step, date));
                EXPECT_EQ(tick.Label.Text, DateLabel(step, date));
                EXPECT_DOUBLE_EQ(tick.X, g.XOf(tick.T));
                expected = NextBoundary(step, date);
            }
            // Thinned only as far as the labels need: the step before this
            // one in the ladder is at most three and a half times finer, so
            // labels cover a good part of what would fit.
            double widest = 0;
            for (const TTimeTick& tick : g.TimeTicks) {
                widest = std::max(widest, axis->LabelWidth(tick));
            }
            const double fit = g.Plot.width() / (widest + axis->Room());
            EXPECT_GE(static_cast<double>(g.TimeTicks.size()), fit / 8);
        }
    }
}

TEST(GraphTimeAxisTest, ShortSpansKeepTheClockStepsAndTheirLabels)
{
    for (const TAxisSize& size : SIZES) {
        for (double span : SPANS_SEC) {
            if (span > 3 * DAY) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << size.name << ", " << span / DAY << " days");
            const auto axis = AxisLayout(size, span);
            const TGraphLayout& g = axis->g;
            const int st = ClockStep(*axis);
            ASSERT_NE(st, 0);
            EXPECT_EQ(g.StepSec, st);
            EXPECT_EQ(g.DateStep, (TDateStep{TDateUnit::Day, 1}));
            // Every whole multiple of the step in the range, as a clock time
            // or, at midnight, as the date.
            auto k = static_cast<std::int64_t>(std::ceil(g.T0 * SECS_PER_DAY / st));
            ASSERT_FALSE(g.TimeTicks.empty());
            for (const TTimeTick& tick : g.TimeTicks) {
                const std::int64_t seconds = k * st;
                const bool midnight = seconds % SECS_PER_DAY == 0;
                const Timestamp t = static_cast<double>(seconds) / SECS_PER_DAY;
                EXPECT_EQ(tick.T, t);
                EXPECT_EQ(tick.IsMidnight, midnight);
                EXPECT_EQ(tick.Label.Text, FormatDateTime(midnight ? QStringView(PATTERN_MONTH_DAY)
                                                                   : QStringView(PATTERN_CLOCK),
                                                          t));
                ++k;
            }
            EXPECT_GT(static_cast<double>(k * st), g.T1 * SECS_PER_DAY);
        }
    }
}

TEST(GraphTimeAxisTest, TinyPlotsAndFarCenturiesKeepTheirLabelsApart)
{
    // Plots some labels wide, and times from the 17th century to some
    // 250,000 years on, where the ladder runs out of steps.
    const TAxisSize sizes[] = {{"Tiny", {160, 200}, 1.0f, 0}, {"Small", {260, 200}, 1.0f, 0}};
    const double spans[] = {10 * DAY, TEN_MILLION_ROWS, 200 * 365.25 * DAY, 250000 * 365.25 * DAY};
    const Timestamp starts[] = {EncodeDateTime(1650, 2, 3, 4, 5, 6), Start()};
    for (const TAxisSize& size : sizes) {
        for (double span : spans) {
            for (Timestamp start : starts) {
                SCOPED_TRACE(testing::Message()
                             << size.name << ", " << span / DAY << " days from " << start);
                const auto axis = AxisLayout(size, span, start);
                ASSERT_FALSE(axis->g.TooSmall);
                CheckLabelsAndLines(*axis, span, 0);
            }
        }
    }
}
