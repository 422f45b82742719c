#pragma once
// DrawRfiGraph: the one renderer of graph pictures, for the graph boxes, the
// print bitmap and test images alike. It draws on any QPainter and knows
// nothing of widgets; it keeps no state between calls and leaves the
// painter's state (clip, transform, pen, ...) as it found it.
// This header also brings the series, the window and the colour sets, so a
// graph window needs only this one include.

#include "GraphColors.h"
#include "GraphLayout.h"
#include "GraphReduce.h"
#include "GraphSeries.h"
#include "GraphSpan.h"
#include "Timestamp.h"

#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace ombrel {

// Draws the picture of the points AFirst..ALast (both inclusive; ALast <
// AFirst shows AEmptyText) into ADest. AScale multiplies every length, line
// width and font size; ATitleSize is the title's size before scaling; an
// empty AFoot reserves no room for a footer.
void DrawRfiGraph(QPainter& ACanvas, const QRectF& ADest, float AScale, const QString& ATitle,
                  float ATitleSize, const QString& AFoot, bool ADark, bool AAverageLine,
                  const Timestamp* ATimes, const double* AValues, int AFirst, int ALast,
                  const QString& AEmptyText);
// The same picture of the points AFirst..ALast of a series; its block
// summary spares reading most of a long series' points on every repaint.
void DrawRfiGraph(QPainter& ACanvas, const QRectF& ADest, float AScale, const QString& ATitle,
                  float ATitleSize, const QString& AFoot, bool ADark, bool AAverageLine,
                  const TGraphSeries& ASeries, int AFirst, int ALast, const QString& AEmptyText);

// Draws the data of a picture: for every run of the layout its area and line,
// or a bar for a run of one point. Called with the painter clipped to the
// plot and anti-aliasing on.
using TDataPainter = void (*)(QPainter& painter, const TGraphLayout& layout,
                              const TGraphColors& colors, const Timestamp* times,
                              const double* values);

// The data painter DrawRfiGraph uses. Each run is reduced to at most four
// points per pixel column (kept by the layout's scan when it reduced to the
// painter's columns, else by ReduceRun); areas, bars and wide lines are
// then rasterised into one image of the plot (TPlotRaster) and a line of one
// pixel is stroked by the painter. Its cost follows the plot's size, not the
// number of points. Painters turned or sheared get the same reduced shapes
// drawn as polygons instead.
void PaintData(QPainter& painter, const TGraphLayout& layout, const TGraphColors& colors,
               const Timestamp* times, const double* values);

// The same reduced data drawn as polygons and lines only, for vector
// output: its size follows the plot's columns, not the number of points.
void PaintDataShapes(QPainter& painter, const TGraphLayout& layout, const TGraphColors& colors,
                     const Timestamp* times, const double* values);

// The pen of the data line: width s, flat caps, joins mitred up to a mitre
// four widths long and bevelled beyond.
QPen DataLinePen(const TGraphLayout& layout, const TGraphColors& colors);

// Where a picture put its plot and axes, for tools that find a time and a
// value under a pointer or draw over the plot.
struct TGraphFrame
{
    bool Valid = false; // false: no plot (too small a destination)
    QRectF Plot;
    Timestamp T0 = 0, T1 = 0;
    double VMin = 0, VMax = 1;

    double XOf(Timestamp t) const { return Plot.left() + (t - T0) / (T1 - T0) * Plot.width(); }
    Timestamp TimeAt(double x) const { return T0 + (x - Plot.left()) / Plot.width() * (T1 - T0); }
    double YOf(double v) const
    {
        return Plot.bottom() - (v - VMin) / (VMax - VMin) * Plot.height();
    }
    double ValueAt(double y) const
    {
        return VMin + (Plot.bottom() - y) / Plot.height() * (VMax - VMin);
    }
};

// The same picture from a whole input (options such as a fixed value axis
// included; in.Now is taken from the clock for an empty window); frame, when
// given, receives where the plot went.
void DrawRfiGraph(QPainter& ACanvas, const TGraphInput& AInput, bool ADark,
                  TGraphFrame* AFrame = nullptr);

// DrawRfiGraph with a chosen data painter (for comparing drawing methods).
// in.Now is used as the start of an empty time axis.
void RenderGraph(QPainter& painter, const TGraphInput& in, bool dark, TDataPainter dataPainter,
                 TGraphFrame* frame = nullptr);

} // namespace ombrel
