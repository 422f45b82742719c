// The viewer's daily profile: the range shown folded onto one day, the
// median of each plot column as the line and the 10-90 % range as a band.

#include "GraphView_U.h"

#include "GraphDailyProfile.h"
#include "GraphDraw.h"
#include "ViewerPlot.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

void Tfrm_GraphView::Profile_btnClick(bool on)
{
    FProfile = on;
    m_plot->SetPointerIndex(-1);
    GraphChanged();
}

void Tfrm_GraphView::DrawProfile(QPainter& canvas, const QRectF& dest, float scale,
                                 const QString& title, float titleSize, const QString& foot,
                                 bool dark, ombrel::TGraphFrame* frame) const
{
    int first = 0, last = -1;
    VisibleWindow(first, last);
    // One column per device pixel of the plot as last drawn (the plot is
    // nearly the whole width before the first picture).
    const ombrel::TGraphFrame& shown = m_plot->Frame();
    const double plotWidth =
        shown.Valid && dest.width() == m_plot->PictureWidth() ? shown.Plot.width() : dest.width();
    const int columns = std::max(1, static_cast<int>(std::lround(plotWidth)));
    const ombrel::TDailyProfile profile =
        ombrel::ComputeDailyProfile(FTimes.data(), FValues.data(), first, last, columns);

    // The medians as a series on day 0: its axis reads 00:00 to 24:00.
    std::vector<ombrel::Timestamp> times;
    std::vector<double> medians;
    for (int c = 0; c < columns; ++c) {
        if (profile.Points[static_cast<std::size_t>(c)] == 0)
            continue;
        times.push_back((c + 0.5) / columns);
        medians.push_back(profile.Median[static_cast<std::size_t>(c)]);
    }
    ombrel::TGraphInput in;
    in.Dest = dest;
    in.Scale = scale;
    in.Title = title + QStringLiteral(" - daily profile of %1 day%2")
                           .arg(profile.Days)
                           .arg(profile.Days == 1 ? QString() : QStringLiteral("s"));
    in.TitleSize = titleSize;
    in.Foot = foot;
    in.AverageLine = FAverageLine;
    in.Times = times.data();
    in.Values = medians.data();
    in.First = 0;
    in.Last = static_cast<int>(times.size()) - 1;
    in.EmptyText = QStringLiteral("No readings in this file");
    in.Now = 0;
    const TViewerScale& valueScale = Scale();
    in.FixedValueAxis = valueScale.Fixed;
    in.ValueLow = valueScale.Low;
    in.ValueHigh = valueScale.High;
    if (!valueScale.Fixed && !times.empty()) {
        // The axis holds the band, not only the medians: 5 % of the range
        // beyond it on either side, on round steps, as a fitted axis is.
        double low = profile.P10[0], high = profile.P90[0];
        for (int c = 0; c < columns; ++c) {
            if (profile.Points[static_cast<std::size_t>(c)] == 0)
                continue;
            low = std::isnan(low) ? profile.P10[static_cast<std::size_t>(c)]
                                  : std::min(low, profile.P10[static_cast<std::size_t>(c)]);
            high = std::isnan(high) ? profile.P90[static_cast<std::size_t>(c)]
                                    : std::max(high, profile.P90[static_cast<std::size_t>(c)]);
        }
        const double span = std::max(1.0, high - low);
        const double step = ombrel::NiceMax(span / 4);
        in.FixedValueAxis = true;
        in.ValueLow = std::floor((low - 0.05 * span) / step) * step;
        in.ValueHigh = std::ceil((high + 0.05 * span) / step) * step;
    }
    in.Fill = false;
    in.ShapesOnly = m_shapesOnly;
    ombrel::TGraphFrame drawn;
    ombrel::RenderGraph(canvas, in, dark,
                        m_shapesOnly ? ombrel::PaintDataShapes : ombrel::PaintData, &drawn);
    if (frame)
        *frame = drawn;
    if (!drawn.Valid || times.empty())
        return;

    // The band: the 90 % values left to right, then the 10 % values back.
    QPolygonF band;
    for (int c = 0; c < columns; ++c)
        if (profile.Points[static_cast<std::size_t>(c)] > 0)
            band << QPointF(drawn.XOf((c + 0.5) / columns),
                            drawn.YOf(profile.P90[static_cast<std::size_t>(c)]));
    for (int c = columns - 1; c >= 0; --c)
        if (profile.Points[static_cast<std::size_t>(c)] > 0)
            band << QPointF(drawn.XOf((c + 0.5) / columns),
                            drawn.YOf(profile.P10[static_cast<std::size_t>(c)]));
    const ombrel::TGraphColors& colors = dark ? ombrel::GRAPH_DARK : ombrel::GRAPH_LIGHT;
    QColor fill = QColor::fromRgba(colors.Fill);
    fill.setAlpha(0x60);
    canvas.save();
    canvas.setClipRect(drawn.Plot);
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(fill);
    canvas.drawPolygon(band);
    canvas.restore();
}
