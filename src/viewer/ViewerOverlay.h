#pragma once
// A second capture drawn over a viewer's graph in a colour of its own, on
// the same axes: aligned by clock time (the same UTC times fall together)
// or by start (its first point on the viewer's first point). It draws its
// line reduced to the plot's columns and names both files in a legend; the
// viewer owns it and says where the plot is.

#include "GraphDraw.h"
#include "Timestamp.h"

#include <QString>

#include <vector>

class QPainter;

struct TViewerOverlay
{
    QString FileName;
    std::vector<ombrel::Timestamp> Times;
    std::vector<double> Values;
    bool AlignByStart = false;

    int Count() const { return static_cast<int>(Times.size()); }
    // What is added to the overlay's times to place them on the viewer's
    // axis, whose series starts at mainStart.
    double Shift(ombrel::Timestamp mainStart) const;
    // The overlay's points that fall, once shifted, within from..to.
    void Window(double shift, ombrel::Timestamp from, ombrel::Timestamp to, int& first,
                int& last) const;
};

inline constexpr unsigned OVERLAY_COLOR = 0xFFC0307A;

// The overlay's line over the plot of frame: per device column its first,
// lowest, highest and last point, so that its cost follows the plot.
void DrawOverlay(QPainter& canvas, const ombrel::TGraphFrame& frame, const TViewerOverlay& overlay,
                 double shift, float scale);
// A legend at the top right of dest: a swatch and the name of each file.
void DrawOverlayLegend(QPainter& canvas, const QRectF& dest, float scale, bool dark,
                       const QString& mainName, const QString& overlayName);
