#include "GraphDraw.h"

#include "Clock.h"
#include "GraphFonts.h"
#include "GraphRaster.h"

#include <QColor>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace ombrel {

namespace {

// Saves the painter's state and restores it when the scope ends, also when
// drawing throws, so the caller gets its clip and transform back.
class TPainterStateGuard
{
public:
    explicit TPainterStateGuard(QPainter& painter) : m_painter(painter) { m_painter.save(); }
    ~TPainterStateGuard() { m_painter.restore(); }
    TPainterStateGuard(const TPainterStateGuard&) = delete;
    TPainterStateGuard& operator=(const TPainterStateGuard&) = delete;

private:
    QPainter& m_painter;
};

QColor ColorOf(const TGraphColors& colors, TGraphColorRole role)
{
    return QColor::fromRgba(colors.*role);
}

// The device pixels whose centres lie in a rectangle.
QRect PixelBox(const QRectF& r)
{
    const QPoint topLeft(static_cast<int>(std::floor(r.left() + 0.5)),
                         static_cast<int>(std::floor(r.top() + 0.5)));
    const QPoint end(static_cast<int>(std::floor(r.right() + 0.5)),
                     static_cast<int>(std::floor(r.bottom() + 0.5)));
    return QRect(topLeft, end - QPoint(1, 1));
}

// Paints one computed layout in one colour set, in drawing order; the data
// are left to the data painter it is given.
class TGraphPainter
{
public:
    TGraphPainter(QPainter& painter, const TGraphColors& colors, const TQtGraphMetrics& metrics,
                  const TGraphLayout& layout)
        : p(painter), C(colors), m(metrics), g(layout)
    {}

    void Paint(const Timestamp* times, const double* values, TDataPainter dataPainter);

private:
    void Clear();
    void Text(const TGraphText& text);
    void Grid(const TGridLine& line, Qt::PenCapStyle cap = Qt::FlatCap);
    void Border(const std::array<TGridLine, 4>& border);
    void Data(const Timestamp* times, const double* values, TDataPainter dataPainter);
    void Caption();
    void Legend();
    void Marks();

    QPainter& p;
    const TGraphColors& C;
    const TQtGraphMetrics& m;
    const TGraphLayout& g;
};

void TGraphPainter::Paint(const Timestamp* times, const double* values, TDataPainter dataPainter)
{
    Clear();
    if (g.Blank) {
        return;
    }
    Text(g.Title);
    Border(g.CellBorder);
    if (g.TooSmall) {
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(g.Plot, ColorOf(C, &TGraphColors::Plot));
    for (const TValueLine& line : g.ValueLines) {
        Grid(line.Line);
        Text(line.Label);
    }
    for (const TTimeTick& tick : g.TimeTicks) {
        Grid(tick.Line);
        Text(tick.Label);
    }
    if (g.N > 0) {
        Data(times, values, dataPainter);
        for (const TGridLine& dash : g.AverageDashes) {
            Grid(dash);
        }
    }
    if (g.HasEmptyText) {
        Text(g.EmptyText);
    }
    Marks();
    Border(g.PlotBorder);
    Caption();
    Legend();
}

void TGraphPainter::Clear()
{
    // The canvas is replaced, not blended, and all of it, whatever the
    // caller's transform.
    TPainterStateGuard guard(p);
    p.resetTransform();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QPaintDevice* device = p.device();
    p.fillRect(QRect(0, 0, device->width(), device->height()), ColorOf(C, &TGraphColors::Bg));
}

void TGraphPainter::Text(const TGraphText& text)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(m.Font(text.Font));
    p.setPen(ColorOf(C, text.Color));
    p.drawText(QPointF(text.Pos.x(), text.Pos.y() + m.Ascent(text.Font)), text.Text);
}

void TGraphPainter::Grid(const TGridLine& line, Qt::PenCapStyle cap)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ColorOf(C, line.Color), g.GridWidth, Qt::SolidLine, cap, Qt::MiterJoin));
    p.drawLine(QPointF(PixelCentre(line.P0.x()), PixelCentre(line.P0.y())),
               QPointF(PixelCentre(line.P1.x()), PixelCentre(line.P1.y())));
}

void TGraphPainter::Border(const std::array<TGridLine, 4>& border)
{
    // Flat ends stop each side at the centre of the corner pixel, which
    // leaves a corner of half a line's width square uncovered; square ends
    // reach just to the outer edge of the side they meet.
    for (const TGridLine& line : border) {
        Grid(line, Qt::SquareCap);
    }
}

void TGraphPainter::Data(const Timestamp* times, const double* values, TDataPainter dataPainter)
{
    TPainterStateGuard guard(p);
    // A hard-edged clip: pixels whose centres lie inside the plot.
    p.setClipRect(PixelBox(g.Plot), Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing, true);
    dataPainter(p, g, C, times, values);
}

void TGraphPainter::Caption()
{
    TPainterStateGuard guard(p);
    p.translate(g.CaptionOrigin);
    p.rotate(-90);
    Text(g.Caption);
}

void TGraphPainter::Marks()
{
    for (const TMarkLine& mark : g.Marks) {
        Grid(mark.Line);
    }
    // Labels over every line, each on its own patch of the plot's colour so
    // that neither data nor another mark's line runs through its letters.
    for (const TMarkLine& mark : g.Marks) {
        if (mark.HasLabel) {
            p.setRenderHint(QPainter::Antialiasing, false);
            p.fillRect(mark.LabelBox, ColorOf(C, &TGraphColors::Plot));
            Text(mark.Label);
        }
    }
}

void TGraphPainter::Legend()
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(g.Swatch, ColorOf(C, &TGraphColors::Fill));
    p.setPen(QPen(ColorOf(C, &TGraphColors::Line), g.DataWidth, Qt::SolidLine, Qt::FlatCap,
                  Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(g.Swatch);
    for (const TGridLine& dash : g.LegendAverageSample) {
        Grid(dash);
    }
    for (const TGraphText& text : g.Legend) {
        Text(text);
    }
}

} // namespace

QPen DataLinePen(const TGraphLayout& layout, const TGraphColors& colors)
{
    // Mitred up to four widths, bevelled beyond: sharp turns of a noisy line
    // get no spikes.
    QPen pen(ColorOf(colors, &TGraphColors::Line), layout.DataWidth, Qt::SolidLine, Qt::FlatCap,
             Qt::SvgMiterJoin);
    pen.setMiterLimit(4);
    return pen;
}

namespace {

// The reduced shapes drawn with the painter's own polygons: right under any
// transform, but QPainter's anti-aliased fills grow costly with many edges.
void PaintDataVector(QPainter& p, const TGraphLayout& g, const TGraphColors& C,
                     const Timestamp* times, const double* values)
{
    const double s = g.Scale;
    const double bottom = g.Plot.bottom();
    std::vector<QPointF> points;
    std::vector<QPointF> area;
    for (const TGraphRun& run : g.Runs) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(C.Fill));
        if (run.First == run.Last) {
            const double x = g.XOf(times[run.First]);
            p.drawRect(QRectF(QPointF(x - 1.5 * s, g.YOf(values[run.First])),
                              QPointF(x + 1.5 * s, bottom)));
            continue;
        }
        ReduceRun(g, times, values, run, points);
        area.assign(1, QPointF(points.front().x(), bottom));
        area.insert(area.end(), points.begin(), points.end());
        area.push_back(QPointF(points.back().x(), bottom));
        if (g.Fill) {
            p.drawPolygon(area.data(), static_cast<int>(area.size()), Qt::WindingFill);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(DataLinePen(g, C));
        p.drawPolyline(points.data(), static_cast<int>(points.size()));
    }
}

// The canvas points of run r reduced to the device's columns: those the
// layout's scan kept when it reduced to the same columns, else reduced now.
void ReducedRun(const TGraphLayout& g, const Timestamp* times, const double* values, std::size_t r,
                std::vector<QPointF>& points, double columnScale, double columnOffset)
{
    if (g.ReducedScale != columnScale || g.ReducedOffset != columnOffset ||
        g.ReducedRunStarts.size() != g.Runs.size() + 1) {
        ReduceRun(g, times, values, g.Runs[r], points, columnScale, columnOffset);
        return;
    }
    points.clear();
    const std::size_t from = g.ReducedRunStarts[r], to = g.ReducedRunStarts[r + 1];
    points.reserve(to - from);
    for (std::size_t k = from; k < to; ++k) {
        points.push_back(ReducedPoint(g, times, values, g.ReducedIndices[k]));
    }
}

// More plot pixels than this (a poster-sized destination) are drawn as
// polygons rather than through an image of the plot.
constexpr long long MAX_RASTER_PIXELS = 64LL * 1024 * 1024;

} // namespace

void PaintDataShapes(QPainter& painter, const TGraphLayout& layout, const TGraphColors& colors,
                     const Timestamp* times, const double* values)
{
    PaintDataVector(painter, layout, colors, times, values);
}

void PaintData(QPainter& p, const TGraphLayout& g, const TGraphColors& C, const Timestamp* times,
               const double* values)
{
    // Logical to device coordinates; the raster works in device pixels.
    const QTransform dev = p.deviceTransform();
    const double scale = dev.m11();
    const bool axisAligned = dev.type() <= QTransform::TxScale && scale > 0 &&
                             std::abs(dev.m22() - scale) <= 1e-9 * scale;
    const QRect box = axisAligned ? PixelBox(dev.mapRect(p.clipBoundingRect())) : QRect();
    if (!axisAligned || box.isEmpty() ||
        static_cast<long long>(box.width()) * box.height() > MAX_RASTER_PIXELS) {
        PaintDataVector(p, g, C, times, values);
        return;
    }
    const double lineWidth = g.DataWidth * scale;
    // A line of one device pixel or less is the painter's fast cosmetic stroke.
    const bool strokeLine = lineWidth <= 1.0;
    TPlotRaster raster(box, strokeLine ? 0.0 : lineWidth);
    const double s = g.Scale;
    const double bottom = dev.map(QPointF(0, g.Plot.bottom())).y();
    std::vector<QPointF> points;
    std::vector<std::vector<QPointF>> lines;
    for (std::size_t r = 0; r < g.Runs.size(); ++r) {
        const TGraphRun& run = g.Runs[r];
        if (run.First == run.Last) {
            const QPointF at = dev.map(QPointF(g.XOf(times[run.First]), g.YOf(values[run.First])));
            raster.AddBar(at.x() - 1.5 * s * scale, at.x() + 1.5 * s * scale, at.y(), bottom);
            continue;
        }
        ReducedRun(g, times, values, r, points, scale, dev.dx());
        if (strokeLine) {
            lines.push_back(points);
        }
        for (QPointF& point : points) {
            point = dev.map(point);
        }
        if (g.Fill) {
            raster.AddArea(points.data(), static_cast<int>(points.size()), bottom);
        }
        raster.AddLine(points.data(), static_cast<int>(points.size()));
    }

    QImage image = raster.Compose(C.Fill, C.Line);
    {
        TPainterStateGuard guard(p);
        p.setWorldTransform(QTransform());
        // What is left is the device's own pixel ratio and, on a widget, the
        // widget's offset in the window it is painted into: box is in device
        // pixels, so it goes back through both.
        const QTransform device = p.deviceTransform();
        image.setDevicePixelRatio(device.m11());
        p.drawImage(device.inverted().map(QPointF(box.topLeft())), image);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(DataLinePen(g, C));
    for (const std::vector<QPointF>& line : lines) {
        p.drawPolyline(line.data(), static_cast<int>(line.size()));
    }
}

void RenderGraph(QPainter& painter, const TGraphInput& in, bool dark, TDataPainter dataPainter,
                 TGraphFrame* frame)
{
    if (!painter.isActive()) {
        return;
    }
    TPainterStateGuard guard(painter);
    const TGraphColors& colors = dark ? GRAPH_DARK : GRAPH_LIGHT;
    const TGraphFonts fonts = MakeGraphFonts(in.Scale, in.TitleSize, painter.device());
    const TQtGraphMetrics metrics(fonts, painter.device());
    // The data are reduced to the device's own pixel columns; under a turn
    // or a shear there are none, and the data are reduced while drawn.
    TGraphInput input = in;
    const QTransform dev = painter.deviceTransform();
    if (dev.type() <= QTransform::TxScale && dev.m11() > 0) {
        input.ColumnScale = dev.m11();
        input.ColumnOffset = dev.dx();
    }
    const TGraphLayout layout = ComputeGraphLayout(input, metrics);
    if (frame) {
        *frame = {!layout.TooSmall, layout.Plot, layout.T0, layout.T1, layout.VMin, layout.VMax};
    }
    TGraphPainter(painter, colors, metrics, layout).Paint(in.Times, in.Values, dataPainter);
}

namespace {

void DrawWith(QPainter& ACanvas, const QRectF& ADest, float AScale, const QString& ATitle,
              float ATitleSize, const QString& AFoot, bool ADark, bool AAverageLine,
              const Timestamp* ATimes, const double* AValues, int AFirst, int ALast,
              const QString& AEmptyText, const TGraphSummary* ASummary)
{
    TGraphInput in;
    in.Summary = ASummary;
    in.Dest = ADest;
    in.Scale = AScale;
    in.Title = ATitle;
    in.TitleSize = ATitleSize;
    in.Foot = AFoot;
    in.AverageLine = AAverageLine;
    in.Times = ATimes;
    in.Values = AValues;
    in.First = AFirst;
    in.Last = ALast;
    in.EmptyText = AEmptyText;
    in.Now = ALast < AFirst ? NowUTC() : 0;
    RenderGraph(ACanvas, in, ADark, PaintData);
}

} // namespace

void DrawRfiGraph(QPainter& ACanvas, const TGraphInput& AInput, bool ADark, TGraphFrame* AFrame)
{
    TGraphInput in = AInput;
    in.Now = in.Last < in.First ? NowUTC() : 0;
    RenderGraph(ACanvas, in, ADark, in.ShapesOnly ? PaintDataShapes : PaintData, AFrame);
}

void DrawRfiGraph(QPainter& ACanvas, const QRectF& ADest, float AScale, const QString& ATitle,
                  float ATitleSize, const QString& AFoot, bool ADark, bool AAverageLine,
                  const Timestamp* ATimes, const double* AValues, int AFirst, int ALast,
                  const QString& AEmptyText)
{
    DrawWith(ACanvas, ADest, AScale, ATitle, ATitleSize, AFoot, ADark, AAverageLine, ATimes,
             AValues, AFirst, ALast, AEmptyText, nullptr);
}

void DrawRfiGraph(QPainter& ACanvas, const QRectF& ADest, float AScale, const QString& ATitle,
                  float ATitleSize, const QString& AFoot, bool ADark, bool AAverageLine,
                  const TGraphSeries& ASeries, int AFirst, int ALast, const QString& AEmptyText)
{
    DrawWith(ACanvas, ADest, AScale, ATitle, ATitleSize, AFoot, ADark, AAverageLine,
             ASeries.Times(), ASeries.Values(), AFirst, ALast, AEmptyText, &ASeries.Summary());
}

} // namespace ombrel
