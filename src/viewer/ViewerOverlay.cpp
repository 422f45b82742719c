/*
 * Places a second series on the main graph's axes and paints its line and a two-name legend. The
 * shift is worked out first and must be the same for choosing the points and for drawing them, as
 * times are stored unshifted. The line takes its mapping and clip from the frame of the picture
 * already laid out.
 */
#include "ViewerOverlay.h"

#include "GraphColors.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

double TViewerOverlay::Shift(ombrel::Timestamp mainStart) const
{
    return AlignByStart && !Times.empty() ? mainStart - Times.front() : 0.0;
}

void TViewerOverlay::Window(double shift, ombrel::Timestamp from, ombrel::Timestamp to, int& first,
                            int& last) const
{
    // Moving the bounds back by shift spares moving each time; the searches need Times in
    // ascending order. With times 10, 20, 30, shift 5 and the range 20 to 35, the bounds become 15
    // and 30, giving first 1 and last 2. No match gives last = first - 1.
    first = static_cast<int>(std::lower_bound(Times.begin(), Times.end(), from - shift) -
                             Times.begin());
    last =
        static_cast<int>(std::upper_bound(Times.begin(), Times.end(), to - shift) - Times.begin()) -
        1;
}

void DrawOverlay(QPainter& canvas, const ombrel::TGraphFrame& frame, const TViewerOverlay& overlay,
                 double shift, float scale)
{
    if (!frame.Valid)
        return;
    int first = 0, last = -1;
    overlay.Window(shift, frame.T0, frame.T1, first, last);
    if (last < first)
        return;
    QPolygonF line;
    long long column = 0;
    double low = 0, high = 0, lastY = 0;
    bool open = false;
    auto flush = [&] {
        if (!open)
            return;
        // The column's first point is already in the line. Values of y 5, 2, 9, 4 in one column
        // thus give 5, 2, 9, 4: the full extent, leaving at the last point towards the next
        // column.
        line << QPointF(column + 0.5, low) << QPointF(column + 0.5, high)
             << QPointF(column + 0.5, lastY);
    };
    for (int i = first; i <= last; ++i) {
        const double x = frame.XOf(overlay.Times[static_cast<std::size_t>(i)] + shift);
        const double y = frame.YOf(overlay.Values[static_cast<std::size_t>(i)]);
        // Skipped before the cast below, which is undefined for a value that is not finite; the
        // line then joins the neighbouring points.
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        const auto c = static_cast<long long>(std::floor(x));
        if (!open || c != column) {
            flush();
            column = c;
            low = high = y;
            line << QPointF(c + 0.5, y);
            open = true;
        }
        low = std::min(low, y);
        high = std::max(high, y);
        lastY = y;
    }
    flush();
    canvas.save();
    canvas.setClipRect(frame.Plot);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setPen(QPen(QColor::fromRgba(OVERLAY_COLOR), std::max(1.0f, scale)));
    canvas.drawPolyline(line);
    canvas.restore();
}

void DrawOverlayLegend(QPainter& canvas, const QRectF& dest, float scale, bool dark,
                       const QString& mainName, const QString& overlayName)
{
    const ombrel::TGraphColors& colors = dark ? ombrel::GRAPH_DARK : ombrel::GRAPH_LIGHT;
    QFont font = canvas.font();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(11 * scale))));
    canvas.save();
    canvas.setFont(font);
    const QFontMetricsF metrics(font, canvas.device());
    const double swatch = 10 * scale, gap = 6 * scale;
    // x is the right edge of the next entry, and entries run leftwards, so the overlay's name ends
    // up rightmost. At scale 1 with dest.right() 500, a name 40 wide starts at 450, its swatch at
    // 434, and the next entry ends at 416.
    double x = dest.right() - 10 * scale;
    const double y = dest.top() + 8 * scale;
    const struct
    {
        QString name;
        QRgb color;
    } entries[] = {{overlayName, OVERLAY_COLOR}, {mainName, colors.Line}};
    for (const auto& e : entries) {
        const double width = metrics.horizontalAdvance(e.name);
        x -= width;
        canvas.setPen(QColor::fromRgba(colors.Text));
        canvas.drawText(QPointF(x, y + metrics.ascent()), e.name);
        x -= gap + swatch;
        canvas.fillRect(QRectF(x, y + (metrics.height() - swatch) / 2, swatch, swatch),
                        QColor::fromRgba(e.color));
        x -= 3 * gap;
    }
    canvas.restore();
}
