// The viewer's overlay: a second capture read for drawing over the graph,
// its alignment, and its statistics over the time range shown.

#include "GraphView_U.h"

#include "CaptureFileReader.h"
#include "Dialogs.h"
#include "GraphDraw.h"
#include "TGraphBox.h"
#include "ViewerOverlay.h"

#include <QAction>
#include <QFileInfo>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

void Tfrm_GraphView::OverlayCapture_click()
{
    const std::optional<QString> path = ombrel::CurrentDialogs().openFile(
        this, {QStringLiteral("Overlay Capture"),
               QStringLiteral("Capture files (*.csv)|*.csv|All files (*.*)|*.*"),
               QStringLiteral("csv"), QFileInfo(FFileName).absolutePath()});
    if (path)
        LoadOverlay(*path);
}

// The present overlay is replaced after the new file has been read with success, so a failed
// choice leaves it and the picture as they were.
bool Tfrm_GraphView::LoadOverlay(const QString& path)
{
    ombrel::CaptureReadResult read = ombrel::ReadCaptureFile(path);
    switch (read.status) {
    case ombrel::CaptureReadStatus::CannotRead:
        ombrel::CurrentDialogs().warning(QStringLiteral("The capture file could not be read:\r\n") +
                                         path + QStringLiteral("\r\n") + read.error);
        return false;
    case ombrel::CaptureReadStatus::NoReadings:
        ombrel::CurrentDialogs().information(
            QStringLiteral("No readings were found in this file:\r\n") + path);
        return false;
    case ombrel::CaptureReadStatus::Ok:
        break;
    }
    FOverlay = std::make_unique<TViewerOverlay>();
    FOverlay->FileName = path;
    FOverlay->Times = std::move(read.points.times);
    FOverlay->Values = std::move(read.points.values);
    // The menu's tick is the choice, also when it was made before any
    // overlay was loaded.
    FOverlay->AlignByStart = AlignOverlay_act->isChecked();
    ++m_overlayGeneration;
    // The statistics panel is wider with an overlay, so the layout has to follow before the graph
    // is redrawn.
    LayOut();
    GraphChanged();
    return true;
}

// Reached from the menu's tick and by direct call. A direct call moves the tick with its signals
// blocked, or toggled would enter here a second time. With no overlay loaded the tick alone holds
// the choice.
void Tfrm_GraphView::SetOverlayAlignByStart(bool byStart)
{
    if (AlignOverlay_act->isChecked() != byStart) {
        const QSignalBlocker quiet(AlignOverlay_act);
        AlignOverlay_act->setChecked(byStart);
    }
    if (!FOverlay || FOverlay->AlignByStart == byStart)
        return;
    // The menu's tick is the choice, also when it was made before any
    // overlay was loaded.
    FOverlay->AlignByStart = AlignOverlay_act->isChecked();
    ++m_overlayGeneration;
    GraphChanged();
}

void Tfrm_GraphView::RemoveOverlay()
{
    if (!FOverlay)
        return;
    FOverlay.reset();
    ++m_overlayGeneration;
    // Gives back the extra panel width. The alignment tick stays for the next overlay.
    LayOut();
    GraphChanged();
}

// Nothing means there is no overlay to report; empty statistics mean there is one, but the capture
// shows no readings to compare it with.
std::optional<ombrel::TRangeStatistics> Tfrm_GraphView::OverlayStatistics() const
{
    if (!FOverlay || FCount == 0)
        return std::nullopt;
    int first = 0, last = -1;
    VisibleWindow(first, last);
    if (last < first)
        return ombrel::TRangeStatistics{};
    // The shift counts from the capture's first reading, not the first one shown, so stepping or
    // zooming does not move the overlay against the graph. It needs FCount above 0, checked above.
    const double shift = FOverlay->Shift(FTimes[0]);
    int from = 0, to = -1;
    FOverlay->Window(shift, FTimes[first], FTimes[last], from, to);
    return ombrel::ComputeRangeStatistics(
        FOverlay->Times.data(), FOverlay->Values.data(), from, to, Level(),
        ombrel::UsualPeriod(FOverlay->Times.data(), FOverlay->Count()));
}

// Widens an automatic axis so that both curves fit in the range shown. Returning early leaves the
// axis as the caller set it, which happens when the overlay has no reading in this range.
void Tfrm_GraphView::FitAxisToOverlay(ombrel::TGraphInput& in) const
{
    if (in.Last < in.First || !FOverlay)
        return;
    const double shift = FOverlay->Shift(FTimes[0]);
    int from = 0, to = -1;
    FOverlay->Window(shift, FTimes[in.First], FTimes[in.Last], from, to);
    if (to < from)
        return;
    // The + 1 turns the inclusive last index into the end iterator the algorithm expects.
    const auto [mainLow, mainHigh] =
        std::minmax_element(FValues.begin() + in.First, FValues.begin() + in.Last + 1);
    const auto [overLow, overHigh] =
        std::minmax_element(FOverlay->Values.begin() + from, FOverlay->Values.begin() + to + 1);
    const double low = std::min(*mainLow, *overLow), high = std::max(*mainHigh, *overHigh);
    if (!std::isfinite(low) || !std::isfinite(high))
        return;
    // 5 % beyond both on round steps, as a fitted axis is.
    const double span = std::max(1.0, high - low);
    // The span is at least 1, so a flat curve still gives a usable step. Values from -90 to -50
    // have a span of 40; with a step of 10, the limits -92 and -48 round outwards to -100 and -40.
    const double step = ombrel::NiceMax(span / 4);
    in.FixedValueAxis = true;
    in.ValueLow = std::floor((low - 0.05 * span) / step) * step;
    in.ValueHigh = std::ceil((high + 0.05 * span) / step) * step;
}

// Draws over a finished graph and needs the frame that DrawWindow filled in. The daily profile
// does not call it, so the overlay is not seen there.
void Tfrm_GraphView::DrawExtras(QPainter& canvas, const QRectF& dest, float scale, bool dark,
                                const ombrel::TGraphFrame& frame) const
{
    if (!FOverlay || FCount == 0)
        return;
    DrawOverlay(canvas, frame, *FOverlay, FOverlay->Shift(FTimes[0]), scale);
    DrawOverlayLegend(canvas, dest, scale, dark, QFileInfo(FFileName).fileName(),
                      QFileInfo(FOverlay->FileName).fileName());
}
