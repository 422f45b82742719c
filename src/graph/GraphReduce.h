#pragma once
// The one scan over a picture's visible points: their statistics, the
// smallest gap between their times, the runs that the gaps break them into,
// and each run reduced to at most four points per device pixel column. It
// draws nothing and keeps nothing between calls; the layout asks for it
// once the plot and the time axis are known.

#include "GraphLayout.h"

#include <QPointF>
#include <vector>

namespace ombrel {

class TGraphSummary;

// The device pixel column of a canvas x (x * scale + offset, floored), kept
// in int range whatever the input.
long long DeviceColumnOf(double x, double scale, double offset);

// AvgV (when average, else not a number), MinV, MaxV, MinGap, Runs and the
// reduced indices of the points first..last (first <= last) into g, whose
// Plot, T0 and T1 must be set. With the series' block summary most points
// are not read; the result is the same but for the rounding of the sum,
// which is added up by blocks.
void ScanVisiblePoints(const Timestamp* times, const double* values, int first, int last,
                       double columnScale, double columnOffset, TGraphLayout& g,
                       const TGraphSummary* summary = nullptr, bool average = true);

// The same scan point by point, whatever the times do: the one a series
// whose times fall back gets, and the measure of the faster ones.
void ScanVisiblePointsInTurn(const Timestamp* times, const double* values, int first, int last,
                             double columnScale, double columnOffset, TGraphLayout& g);

// The canvas point of point i as the reduction draws it.
QPointF ReducedPoint(const TGraphLayout& g, const Timestamp* times, const double* values, int i);

// The canvas points of a run, keeping per pixel column only the first, the
// lowest, the highest and the last point, in time order; runs with up to
// four points per column come back whole. Columns are those of the device:
// x * columnScale + columnOffset.
void ReduceRun(const TGraphLayout& layout, const Timestamp* times, const double* values,
               TGraphRun run, std::vector<QPointF>& points, double columnScale = 1.0,
               double columnOffset = 0.0);

} // namespace ombrel
