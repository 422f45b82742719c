/*
 * Paints the runs one after another, each from paths of its own, so nothing is drawn across the
 * space between two runs. PaintRun fills the area down to the plot's bottom first and strokes the
 * line afterwards, which keeps the line on top.
 */
#include "ReferenceDataPainter.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

namespace ombrel::graphtest {

namespace {

void PaintRun(QPainter& painter, const TGraphLayout& layout, const TGraphColors& colors,
              const Timestamp* times, const double* values, TGraphRun run)
{
    const double bottom = layout.Plot.bottom();
    // First and Last are both inclusive, so equal indices mean one point. Its area path would have
    // no width and fill nothing, hence a bar 3 * Scale wide centred on the point.
    if (run.First == run.Last) {
        const double x = layout.XOf(times[run.First]);
        const double s = layout.Scale;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(colors.Fill));
        painter.drawRect(QRectF(QPointF(x - 1.5 * s, layout.YOf(values[run.First])),
                                QPointF(x + 1.5 * s, bottom)));
        return;
    }
    QPainterPath area;
    area.setFillRule(Qt::WindingFill);
    area.moveTo(layout.XOf(times[run.First]), bottom);
    QPainterPath line;
    line.moveTo(layout.XOf(times[run.First]), layout.YOf(values[run.First]));
    for (int j = run.First; j <= run.Last; ++j) {
        const QPointF point(layout.XOf(times[j]), layout.YOf(values[j]));
        area.lineTo(point);
        // The line path already starts at the first point.
        if (j > run.First) {
            line.lineTo(point);
        }
    }
    area.lineTo(layout.XOf(times[run.Last]), bottom);
    area.closeSubpath();
    painter.fillPath(area, QColor::fromRgba(colors.Fill));
    painter.strokePath(line, DataLinePen(layout, colors));
}

} // namespace

void PaintDataReference(QPainter& painter, const TGraphLayout& layout, const TGraphColors& colors,
                        const Timestamp* times, const double* values)
{
    for (const TGraphRun& run : layout.Runs) {
        PaintRun(painter, layout, colors, times, values, run);
    }
}

} // namespace ombrel::graphtest
