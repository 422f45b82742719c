#include "GraphLayout.h"

#include "GraphReduce.h"
#include "GraphTimeAxis.h"
#include "Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ombrel {

namespace {

constexpr std::array<double, 5> NICE_STEPS{1, 2, 2.5, 5, 10};

// Wider crisp lines than this fit no canvas.
constexpr double MAX_GRID_WIDTH = 1000;
// No plot is wide enough to show more average-line dashes than this.
constexpr double MAX_DASHES = 1 << 20;
// The value axis stays within these bounds, so that its length is a finite
// double; values beyond lie outside the plot.
constexpr double MAX_AXIS_VALUE = 1e300;
// A range narrower than this part of its values' size would be lost to
// rounding (a step of 0.25 vanishes beside 3e15).
constexpr double MIN_RELATIVE_RANGE = 0x1p-40;

// Rectangle edges are kept in single precision, as they are drawn.
float F(double v)
{
    return static_cast<float>(v);
}

QRectF RectFromEdges(double left, double top, double right, double bottom)
{
    const float l = F(left), t = F(top), r = F(right), b = F(bottom);
    return QRectF(QPointF(l, t), QPointF(r, b));
}

// Clockwise from the top-left corner: top, right, bottom, left edge.
std::array<TGridLine, 4> BorderOf(const QRectF& r, TGraphColorRole color)
{
    return {TGridLine{r.topLeft(), r.topRight(), color},
            TGridLine{r.topRight(), r.bottomRight(), color},
            TGridLine{r.bottomRight(), r.bottomLeft(), color},
            TGridLine{r.bottomLeft(), r.topLeft(), color}};
}

// The statistics alone, for a picture without a plot to reduce the data to.
void ComputeStatistics(const TGraphInput& in, TGraphLayout& g)
{
    if (g.N == 0) {
        return;
    }
    const double* v = in.Values + in.First;
    double sum = 0, minV = v[0], maxV = v[0];
    for (int i = 0; i < g.N; ++i) {
        sum += v[i];
        if (v[i] > maxV) {
            maxV = v[i];
        }
        if (v[i] < minV) {
            minV = v[i];
        }
    }
    g.MinV = minV;
    g.MaxV = maxV;
    g.AvgV = sum / g.N;
}

void ComputeTimeRange(const TGraphInput& in, TGraphLayout& g)
{
    if (g.N == 0) {
        g.T0 = g.T1 = in.Now;
    } else {
        g.T0 = in.Times[in.First];
        g.T1 = in.Times[in.Last];
    }
    // Also taken when the times fall, so that the axis never runs backwards.
    if ((g.T1 - g.T0) * SECS_PER_DAY < 60) {
        g.T1 = g.T0 + 1.0 / MINS_PER_DAY;
    }
    // Times far beyond any calendar would lose that minute to rounding.
    if (std::isfinite(g.T0) && !(g.T1 > g.T0)) {
        g.T1 = g.T0 + std::abs(g.T0) * MIN_RELATIVE_RANGE;
    }
}

void ComputeValueRange(TGraphLayout& g)
{
    if (g.N == 0) {
        g.VMin = 0;
        g.VMax = 1;
        g.VStep = 0.25;
        return;
    }
    // Values that are not finite are left as they are: they leave no value
    // axis to draw.
    auto onAxis = [](double v) {
        return std::isfinite(v) ? std::clamp(v, -MAX_AXIS_VALUE, MAX_AXIS_VALUE) : v;
    };
    const double minV = onAxis(g.MinV), maxV = onAxis(g.MaxV);
    double span = maxV - minV;
    if (span < 1) {
        span = 1;
    }
    // Far from zero even 1 dB is finer than the values resolve: the range
    // then spans a small part of their size instead.
    span = std::max(span, std::max(std::abs(minV), std::abs(maxV)) * MIN_RELATIVE_RANGE);
    g.VStep = NiceMax(span / 4);
    g.VMin = std::floor((minV - 0.05 * span) / g.VStep) * g.VStep;
    g.VMax = std::ceil((maxV + 0.05 * span) / g.VStep) * g.VStep;
    if (g.VMin >= g.VMax) {
        g.VMax = g.VMin + g.VStep;
    }
}

// A fixed axis replaces the fitted one, step and all.
void FixValueRange(const TGraphInput& in, TGraphLayout& g)
{
    if (!in.FixedValueAxis || !std::isfinite(in.ValueLow) || !std::isfinite(in.ValueHigh) ||
        !(in.ValueHigh > in.ValueLow)) {
        return;
    }
    g.VMin = in.ValueLow;
    g.VMax = in.ValueHigh;
    g.VStep = NiceMax((in.ValueHigh - in.ValueLow) / 4);
}

void LayoutValueGrid(const TGraphTextMetrics& m, TGraphLayout& g)
{
    const double s = g.Scale;
    const double steps = (g.VMax - g.VMin) / g.VStep;
    // Only values that are not finite could give more than a handful of lines.
    if (!std::isfinite(steps) || steps > 1000) {
        return;
    }
    const std::int64_t count = RoundHalfEven(steps);
    for (std::int64_t i = 0; i <= count; ++i) {
        TValueLine line;
        line.V = g.VMin + static_cast<double>(i) * g.VStep;
        line.Y = g.YOf(line.V);
        line.Line = {QPointF(g.Plot.left(), line.Y), QPointF(g.Plot.right(), line.Y),
                     i == 0 ? &TGraphColors::Zero : &TGraphColors::Grid};
        const QString label = FormatUpToTwoDecimals(line.V);
        const double x = g.Plot.left() - 6 * s - m.Width(label, TGraphFont::Label);
        line.Label = {QPointF(x, line.Y - g.LineH / 2), label, TGraphFont::Label,
                      &TGraphColors::Sub};
        g.ValueLines.push_back(line);
    }
}

void LayoutAverageLine(TGraphLayout& g)
{
    const double y = g.YOf(g.AvgV);
    // A value in the data that is not a number, or an infinite one, leaves no
    // average (or no value axis) to mark, and a NaN y would reach the
    // rounding to pixel centres.
    if (!std::isfinite(y)) {
        return;
    }
    // Only a fixed value axis can leave the average off the plot.
    if (y < g.Plot.top() || y > g.Plot.bottom()) {
        return;
    }
    const double s = g.Scale;
    const double step = 10 * s;
    const double left = g.Plot.left(), right = g.Plot.right();
    // Counted rather than stepped: at a tiny scale the step no longer moves x
    // and the line would never reach the right edge. More dashes than two per
    // pixel show nothing more. Capped while still a double, so that the cast
    // cannot overflow; a NaN count falls to the cap.
    const double cap = std::min(std::max(64.0, 2 * g.Plot.width()), MAX_DASHES);
    const double wanted = std::ceil(g.Plot.width() / step);
    const auto count = static_cast<std::int64_t>(wanted < cap ? wanted : cap);
    for (std::int64_t i = 0; i < count; ++i) {
        const double x = left + static_cast<double>(i) * step;
        if (!(x < right)) {
            break;
        }
        g.AverageDashes.push_back(
            {QPointF(x, y), QPointF(std::min(x + 6 * s, right), y), &TGraphColors::Avg});
    }
}

void LayoutLegend(const TGraphInput& in, const TGraphTextMetrics& m, TGraphLayout& g)
{
    const double s = g.Scale;
    const double lineH = g.LineH;
    const double y = g.Plot.bottom() + lineH + 12 * s;
    double x = g.Plot.left();
    g.Swatch = QRectF(QPointF(x, y + 2 * s), QPointF(x + lineH - 2 * s, y + lineH));
    x += lineH + 4 * s;

    // Where the last text laid out so far ends, and how many texts each
    // value entry added: a narrow plot gives entries up from the end.
    double textEnd = x;
    std::vector<std::size_t> entryStarts;
    auto add = [&](const QString& text, TGraphFont font, TGraphColorRole color) {
        g.Legend.push_back({QPointF(x, y), text, font, color});
        x += m.Width(text, font);
        textEnd = x;
    };
    auto entry = [&](const QString& caption, double value) {
        add(caption, TGraphFont::Label, &TGraphColors::Text);
        add(FormatOneDecimal(value) + QStringLiteral(" dBm"), TGraphFont::Bold,
            &TGraphColors::Text);
        x += 2 * lineH;
    };

    add(QStringLiteral("RFI"), TGraphFont::Label, &TGraphColors::Text);
    x += 2 * lineH;
    std::vector<double> entryEnds;
    if (g.N > 0) {
        entryStarts.push_back(g.Legend.size());
        entry(QStringLiteral("Current: "), in.Values[in.Last]);
        entryEnds.push_back(textEnd);
        if (in.AverageLine) {
            const double sampleY = y + lineH / 2;
            g.LegendAverageSample = {
                TGridLine{QPointF(x, sampleY), QPointF(x + 5 * s, sampleY), &TGraphColors::Avg},
                TGridLine{QPointF(x + 8 * s, sampleY), QPointF(x + 13 * s, sampleY),
                          &TGraphColors::Avg}};
            x += 17 * s;
            entryStarts.push_back(g.Legend.size());
            entry(QStringLiteral("Average: "), g.AvgV);
            entryEnds.push_back(textEnd);
        }
        entryStarts.push_back(g.Legend.size());
        entry(QStringLiteral("Maximum: "), g.MaxV);
        entryEnds.push_back(textEnd);
    }
    // Texts laid over each other read as neither: on a plot too narrow for
    // the whole row the note goes first, then the entries from the last,
    // so that what is shown stays inside the plot's width. A row that fits
    // is laid out exactly as it always was.
    const QString utc = QStringLiteral("Times in UTC");
    const double utcX = g.Plot.right() - m.Width(utc, TGraphFont::Label);
    if (textEnd + lineH <= utcX) {
        g.Legend.push_back({QPointF(utcX, y), utc, TGraphFont::Label, &TGraphColors::Sub});
    } else {
        while (!entryEnds.empty() && entryEnds.back() > g.Plot.right()) {
            g.Legend.resize(entryStarts.back());
            // The average's sample goes with its entry.
            if (in.AverageLine && entryStarts.size() == 2)
                g.LegendAverageSample.clear();
            entryStarts.pop_back();
            entryEnds.pop_back();
        }
    }
    if (!in.Foot.isEmpty()) {
        g.Legend.push_back({QPointF(g.Plot.left(), y + lineH + 8 * s), in.Foot, TGraphFont::Label,
                            &TGraphColors::Muted});
    }
}

} // namespace

double PixelCentre(double v)
{
    return static_cast<double>(RoundHalfEven(v)) + 0.5;
}

double NiceMax(double V)
{
    if (!(V > 0)) {
        return 1;
    }
    const double e = std::pow(10.0, std::floor(std::log10(V)));
    for (double step : NICE_STEPS) {
        if (step * e >= V) {
            return step * e;
        }
    }
    return 10 * e;
}

TGraphLayout ComputeGraphLayout(const TGraphInput& in, const TGraphTextMetrics& m)
{
    TGraphLayout g;
    const double s = in.Scale;
    g.Scale = in.Scale;
    g.DataWidth = in.Scale;
    g.Title.Text = in.Title; // named whatever the scale, placed only by a good one
    // A scale that is not a positive finite number measures no length, and
    // rounding it to a line width would cast a NaN or an infinity to an
    // integer: the picture is its background alone.
    if (!(s > 0) || !std::isfinite(s)) {
        g.Blank = true;
        g.TooSmall = true;
        return g;
    }
    // Clamped before rounding, so that no finite scale overflows the cast;
    // below 1 the lines stay one pixel wide.
    g.GridWidth = static_cast<int>(RoundHalfEven(std::clamp(s, 1.0, MAX_GRID_WIDTH)));

    g.N = std::max(0, in.Last - in.First + 1);
    g.Fill = in.Fill;
    ComputeTimeRange(in, g);
    g.LineH = m.LineHeight(TGraphFont::Label);
    g.TitleH = m.LineHeight(TGraphFont::Title);

    const QRectF& d = in.Dest;
    g.Title = {QPointF(d.left() + 8 * s, d.top() + 6 * s), in.Title, TGraphFont::Title,
               &TGraphColors::Text};
    g.Cell = RectFromEdges(d.left() + 6 * s, d.top() + 6 * s + g.TitleH + 6 * s, d.right() - 6 * s,
                           d.bottom() - 6 * s);
    g.CellBorder = BorderOf(g.Cell, &TGraphColors::Cell);

    g.ML = m.Width(QStringLiteral("1000.0"), TGraphFont::Label) + g.LineH + 16 * s;
    g.MR = 14 * s;
    g.MT = g.LineH / 2 + 6 * s;
    g.MB = 2 * g.LineH + 20 * s;
    if (!in.Foot.isEmpty()) {
        g.MB += g.LineH + 8 * s;
    }
    g.Plot = RectFromEdges(g.Cell.left() + g.ML, g.Cell.top() + g.MT, g.Cell.right() - g.MR,
                           g.Cell.bottom() - g.MB);
    if (g.Plot.width() < 40 * s || g.Plot.height() < 30 * s) {
        g.TooSmall = true;
        ComputeStatistics(in, g);
        ComputeValueRange(g);
        FixValueRange(in, g);
        return g;
    }
    // The statistics, the runs and the reduced data in one scan of the
    // visible points: the columns depend only on the plot and the time axis.
    if (g.N > 0) {
        ScanVisiblePoints(in.Times, in.Values, in.First, in.Last, in.ColumnScale, in.ColumnOffset,
                          g, in.Summary, in.AverageLine);
    }
    ComputeValueRange(g);
    FixValueRange(in, g);

    LayoutValueGrid(m, g);
    LayoutTimeGrid(m, g);
    if (g.N > 0) {
        if (in.AverageLine) {
            LayoutAverageLine(g);
        }
    } else {
        g.HasEmptyText = true;
        const double w = m.Width(in.EmptyText, TGraphFont::Label);
        g.EmptyText = {QPointF(g.Plot.left() + (g.Plot.width() - w) / 2,
                               g.Plot.top() + (g.Plot.height() - g.LineH) / 2),
                       in.EmptyText, TGraphFont::Label, &TGraphColors::Muted};
    }
    if (in.Marks) {
        LayoutMarks(*in.Marks, m, g);
    }
    g.PlotBorder = BorderOf(g.Plot, &TGraphColors::Frame);

    const double w = m.Width(QStringLiteral("dBm"), TGraphFont::Label);
    g.CaptionOrigin = QPointF(g.Cell.left() + 6 * s, g.Plot.top() + (g.Plot.height() + w) / 2);
    g.Caption = {QPointF(0, 0), QStringLiteral("dBm"), TGraphFont::Label, &TGraphColors::YLabel};

    LayoutLegend(in, m, g);
    return g;
}

} // namespace ombrel
