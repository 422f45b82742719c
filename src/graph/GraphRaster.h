#pragma once
// The fast drawing of a graph's data into an image of the plot's pixels.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRgb>
#include <cstdint>
#include <vector>

namespace ombrel {

// TPlotRaster rasterises areas under the line, bars and (when wider than a
// pixel) the line itself with exact area coverage, at a cost that follows
// the plot's size and the drawn path's length, which QPainter's anti-aliased
// polygons do not. It knows no series: the caller feeds device coordinates.
class TPlotRaster
{
public:
    // box: the device pixels covered (the plot's clip). lineWidth: the data
    // line's width in device pixels; 0 when the caller strokes the line itself.
    TPlotRaster(const QRect& box, double lineWidth);

    // The area between the open path pts[0..n-1] and the horizontal line at
    // bottom, closed by vertical edges at both ends.
    void AddArea(const QPointF* pts, int n, double bottom);
    // A filled rectangle (x0 <= x1, top <= bottom).
    void AddBar(double x0, double x1, double top, double bottom);
    // The line through pts[0..n-1], flat at both ends, round where segments
    // meet; three or more points within one pixel column are stroked as the
    // upright band they span. Ignored when the raster was made with
    // lineWidth 0.
    void AddLine(const QPointF* pts, int n);

    // The picture: fill colour under the line colour, premultiplied ARGB,
    // transparent where nothing was drawn; the image's pixel (0, 0) is the
    // box's top-left pixel.
    QImage Compose(QRgb fill, QRgb line) const;

    const QRect& Box() const { return m_box; }

private:
    void AddEdge(QPointF p0, QPointF p1);
    void AddSegment(QPointF a, QPointF b, bool capStart, bool capEnd);
    void AddBand(const QRectF& band);
    QPointF Local(QPointF p) const;
    // Notes the pixels drawn into; the others repeat the row above (or stay
    // transparent above the highest one drawn) without a look.
    void Mark(int rowFrom, int rowTo, int colFrom, int colTo);

    QRect m_box;
    int m_w;
    int m_h;
    int m_top;
    double m_halfWidth;
    std::vector<float> m_area;        // signed area increments, summed down each column
    std::vector<std::uint8_t> m_line; // line coverage 0..255, empty without a line
    // Per row and block of BLOCK columns, how many more of the marked
    // ranges begin than end there: summed down the rows, whether a row's
    // block was drawn into. Marking costs the same however tall a range.
    static constexpr int BLOCK = 64;
    int m_blockCount = 0;
    std::vector<int> m_marks;
};

} // namespace ombrel
