#pragma once
// The arithmetic of a graph picture, kept apart from painting: statistics,
// value and time ranges, rectangles, grid lines with their labels, runs of
// the data and every text position. It measures text only through
// TGraphTextMetrics, so it is pure and can be checked with fixed widths; it
// chooses no colour set (only colour roles) and draws nothing.

#include "GraphColors.h"
#include "GraphMarks.h"
#include "Timestamp.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <vector>

namespace ombrel {

class TGraphSummary;

// The round step for a value range: the first of 1, 2, 2.5, 5, 10 times the
// power of ten below V that is at least V; 1 for V <= 0.
double NiceMax(double V);

// The centre of the pixel a crisp line through v is drawn on: v rounded to
// the nearest whole number (halves to even), plus 0.5.
double PixelCentre(double v);

// Candidate time-grid steps in seconds; each divides a day.
inline constexpr std::array<int, 18> TIME_STEPS{
    1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};

// Steps of the time grid for ranges too long for TIME_STEPS, finest first:
// lines on midnights UTC every one or two days, on Mondays every one or two
// weeks, on the first of every 1, 2, 3 or 6 months (months counted from
// January) and on the first of January of years divisible by the count.
enum class TDateUnit
{
    Day,
    Week,
    Month,
    Year
};

struct TDateStep
{
    TDateUnit Unit = TDateUnit::Day;
    int Count = 1;
    friend bool operator==(const TDateStep&, const TDateStep&) = default;
};

// The year steps go on until a step is longer than any range that gets
// ticks, so that the last one leaves at most one line.
inline constexpr std::array<TDateStep, 26> DATE_STEPS{
    {{TDateUnit::Day, 1},       {TDateUnit::Day, 2},      {TDateUnit::Week, 1},
     {TDateUnit::Week, 2},      {TDateUnit::Month, 1},    {TDateUnit::Month, 2},
     {TDateUnit::Month, 3},     {TDateUnit::Month, 6},    {TDateUnit::Year, 1},
     {TDateUnit::Year, 2},      {TDateUnit::Year, 5},     {TDateUnit::Year, 10},
     {TDateUnit::Year, 20},     {TDateUnit::Year, 50},    {TDateUnit::Year, 100},
     {TDateUnit::Year, 200},    {TDateUnit::Year, 500},   {TDateUnit::Year, 1000},
     {TDateUnit::Year, 2000},   {TDateUnit::Year, 5000},  {TDateUnit::Year, 10000},
     {TDateUnit::Year, 20000},  {TDateUnit::Year, 50000}, {TDateUnit::Year, 100000},
     {TDateUnit::Year, 200000}, {TDateUnit::Year, 500000}}};

enum class TGraphFont
{
    Label,
    Bold,
    Title
};

// How the layout measures text: the renderer answers from the real fonts,
// tests from fixed widths.
class TGraphTextMetrics
{
public:
    virtual ~TGraphTextMetrics() = default;
    // Advance width of one line of text.
    virtual double Width(const QString& text, TGraphFont font) const = 0;
    // Ascent plus descent of the font.
    virtual double LineHeight(TGraphFont font) const = 0;
};

// Everything a picture is made from but the canvas and the colour set.
struct TGraphInput
{
    QRectF Dest;
    float Scale = 1.0f;
    QString Title;
    float TitleSize = 13.0f;
    QString Foot;
    bool AverageLine = true;
    const Timestamp* Times = nullptr;
    const double* Values = nullptr;
    int First = 0;
    int Last = -1; // Last < First: nothing visible
    QString EmptyText;
    Timestamp Now = 0; // the start of the time axis when nothing is visible
    // The device pixel columns the data are reduced to: canvas x *
    // ColumnScale + ColumnOffset, floored. RenderGraph takes them from the
    // painter.
    double ColumnScale = 1.0;
    double ColumnOffset = 0.0;
    // The block summary of Times and Values when they are a TGraphSeries'.
    const TGraphSummary* Summary = nullptr;
    // A value axis from ValueLow to ValueHigh (dBm), the same for every
    // window, instead of one fitted to the points; ignored unless
    // ValueHigh > ValueLow.
    bool FixedValueAxis = false;
    double ValueLow = 0, ValueHigh = 0;
    // The area under the data line filled.
    bool Fill = true;
    // The data drawn as shapes (polygons and lines of the reduced points),
    // never as an image: for vector output such as SVG.
    bool ShapesOnly = false;
    // Event marks drawn over the data; none when null or empty.
    const TGraphMarks* Marks = nullptr;
};

// One line of text; Pos is the top-left corner of its line.
struct TGraphText
{
    QPointF Pos;
    QString Text;
    TGraphFont Font = TGraphFont::Label;
    TGraphColorRole Color = &TGraphColors::Text;
};

// A crisp line between two points, before snapping to pixel centres.
struct TGridLine
{
    QPointF P0;
    QPointF P1;
    TGraphColorRole Color = &TGraphColors::Grid;
};

struct TValueLine
{
    double V = 0;
    double Y = 0;
    TGridLine Line;
    TGraphText Label;
};

struct TTimeTick
{
    Timestamp T = 0;
    double X = 0;
    bool IsMidnight = false;
    TGridLine Line;
    TGraphText Label;
};

// An event mark as drawn: its line across the plot and, when there was
// room, its label on a box of the plot's colour.
struct TMarkLine
{
    Timestamp T = 0;
    double X = 0;
    TGridLine Line;
    bool HasLabel = false;
    TGraphText Label;
    QRectF LabelBox;
};

// Indices of a stretch of data drawn as one area and line (or one bar).
struct TGraphRun
{
    int First = 0;
    int Last = 0;
    friend bool operator==(const TGraphRun&, const TGraphRun&) = default;
};

struct TGraphLayout
{
    // Statistics of the visible points; AvgV only with the average line
    // (else not a number: a long window's sum is added up in order, point
    // by point, and costs more than the rest of the scan).
    int N = 0;
    double MinV = 0, MaxV = 0, AvgV = 0;
    // Value axis and time axis.
    double VMin = 0, VMax = 1, VStep = 0.25;
    Timestamp T0 = 0, T1 = 0;

    float Scale = 1.0f;
    double LineH = 0, TitleH = 0;
    int GridWidth = 1;     // pen width of every crisp line
    float DataWidth = 1.0; // pen width of the data line and swatch outline

    TGraphText Title;
    QRectF Cell;
    std::array<TGridLine, 4> CellBorder;
    double ML = 0, MR = 0, MT = 0, MB = 0;
    QRectF Plot;
    // A destination too small for a plot: only background, title and panel.
    bool TooSmall = false;
    // A scale that measures nothing: only the background (and TooSmall).
    bool Blank = false;

    std::vector<TValueLine> ValueLines;
    // The first TIME_STEPS entry whose intervals fit the labels, 86400 when
    // none does. A range too long even for daily lines then gets them on the
    // boundaries of DateStep, the finest step whose labels, as measured,
    // keep apart; shorter ranges leave DateStep at one day.
    int StepSec = 86400;
    TDateStep DateStep;
    std::vector<TTimeTick> TimeTicks;

    double MinGap = 0; // days
    std::vector<TGraphRun> Runs;
    // Each run reduced to at most four points per device column (first,
    // lowest, highest, last), found in the same scan as the statistics: run
    // r keeps the points ReducedIndices[ReducedRunStarts[r] ..
    // ReducedRunStarts[r + 1] - 1], for the columns of ReducedScale and
    // ReducedOffset.
    std::vector<int> ReducedIndices;
    std::vector<std::size_t> ReducedRunStarts;
    double ReducedScale = 1.0, ReducedOffset = 0.0;
    bool Fill = true;
    std::vector<TGridLine> AverageDashes;
    bool HasEmptyText = false;
    TGraphText EmptyText;
    std::vector<TMarkLine> Marks;
    std::array<TGridLine, 4> PlotBorder;

    QPointF CaptionOrigin; // the caption is drawn rotated by -90 degrees here
    TGraphText Caption;

    QRectF Swatch;
    std::vector<TGraphText> Legend; // "RFI", captions, values, "Times in UTC", footer
    std::vector<TGridLine> LegendAverageSample;

    // Canvas x of a time and y of a value.
    double XOf(Timestamp t) const { return Plot.left() + (t - T0) / (T1 - T0) * Plot.width(); }
    double YOf(double v) const
    {
        return Plot.bottom() - (v - VMin) / (VMax - VMin) * Plot.height();
    }
};

TGraphLayout ComputeGraphLayout(const TGraphInput& in, const TGraphTextMetrics& metrics);

} // namespace ombrel
