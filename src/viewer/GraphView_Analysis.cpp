// The viewer's reading tools: the zoomed range over the span's window, the
// statistics panel and the level, and their buttons.

#include "GraphView_U.h"

#include "TGraphBox.h"
#include "ViewerOverlay.h"
#include "ViewerPlot.h"
#include "ViewerStatistics.h"

#include <QAction>
#include <QFileInfo>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>

namespace {

// Designed at 96 dpi, as the rest of the viewer.
constexpr int STATISTICS_WIDTH = 210;

} // namespace

// BuildControls runs this once Buttons_pnl exists and before its first LayOut. The Daily button
// and the menu are connected here, Zoom out and Statistics later in ConnectHandlers.
void Tfrm_GraphView::BuildAnalysis()
{
    auto button = [this](int left, int width, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, Buttons_pnl);
        b->setGeometry(ScaledLength(left), ScaledLength(8), ScaledLength(width), ScaledLength(28));
        b->setToolTip(hint);
        return b;
    };
    ZoomOut_btn = button(420, 70, QStringLiteral("Zoom out"),
                         QStringLiteral("Back to the range shown before the last zoom."));
    ZoomOut_btn->setEnabled(false);
    Statistics_btn = button(494, 76, QStringLiteral("Statistics"),
                            QStringLiteral("Shows the statistics of the range shown."));
    Statistics_btn->setCheckable(true);
    Export_btn = button(574, 70, QStringLiteral("Tools"),
                        QStringLiteral("Exports what is shown, or overlays a second capture."));
    auto* exportMenu = new QMenu(Export_btn);
    connect(exportMenu->addAction(QStringLiteral("Export &Image...")), &QAction::triggered, this,
            &Tfrm_GraphView::ExportImage_click);
    connect(exportMenu->addAction(QStringLiteral("Export Visible &Rows...")), &QAction::triggered,
            this, &Tfrm_GraphView::ExportRows_click);
    exportMenu->addSeparator();
    connect(exportMenu->addAction(QStringLiteral("&Overlay Capture...")), &QAction::triggered, this,
            &Tfrm_GraphView::OverlayCapture_click);
    AlignOverlay_act = exportMenu->addAction(QStringLiteral("Align Overlay by &Start"));
    AlignOverlay_act->setCheckable(true);
    connect(AlignOverlay_act, &QAction::toggled, this, &Tfrm_GraphView::SetOverlayAlignByStart);
    connect(exportMenu->addAction(QStringLiteral("Remove Overla&y")), &QAction::triggered, this,
            &Tfrm_GraphView::RemoveOverlay);
    Export_btn->setMenu(exportMenu);
    Profile_btn = button(648, 54, QStringLiteral("Daily"),
                         QStringLiteral("Folds the range shown onto one day, 00:00 to 24:00 UTC."));
    Profile_btn->setCheckable(true);
    connect(Profile_btn, &QPushButton::toggled, this, &Tfrm_GraphView::Profile_btnClick);

    Statistics_pnl = new ViewerStatisticsPanel(this);
    Statistics_pnl->hide();
    Scale_ctl = new ViewerScaleControls(Statistics_pnl);
    // Column 0, spanning two, in the first row below the panel's own. The second rowCount()
    // already counts that row, so the stretch lands on an empty row beneath and keeps the rest at
    // the top.
    Statistics_pnl->Grid->addWidget(Scale_ctl, Statistics_pnl->Grid->rowCount(), 0, 1, 2);
    Statistics_pnl->Grid->setRowStretch(Statistics_pnl->Grid->rowCount(), 1);
    // Filled before onChanged is set, so this first showing cannot come back as a change and be
    // saved.
    Scale_ctl->Show(Scale());
    Scale_ctl->onChanged = [](const TViewerScale& scale) { SetScale(scale); };
    Statistics_pnl->onLevelChanged = [this] {
        Graph_pbx->update();
        UpdateStatistics();
    };
}

// One scale serves all viewers. It is loaded on first use, and the reference returned follows
// later calls of SetScale.
const TViewerScale& Tfrm_GraphView::Scale()
{
    if (!FScale)
        FScale = LoadViewerScale();
    return *FScale;
}

// Stores and saves the scale, then brings the open viewers' controls and pictures in line. FScale
// is set before that loop, so controls that report the same value back meet the comparison above
// and the call ends there.
void Tfrm_GraphView::SetScale(const TViewerScale& scale)
{
    if (scale == Scale())
        return;
    FScale = scale;
    ++FPictureOptions;
    SaveViewerScale(scale);
    for (Tfrm_GraphView* viewer : OpenViewers()) {
        viewer->Scale_ctl->Show(scale);
        viewer->Graph_pbx->update();
    }
}

// Runs at the end of LayOut, because it reads Print_btn's new place and cuts the graph box down
// from its full width; run by itself it would cut the box again. At 96 dpi and 900 wide, Daily
// ends at pixel 701 and Print starts at 704, so 701 < 702 keeps Daily; at 899 wide it is hidden.
void Tfrm_GraphView::LayOutAnalysis()
{
    if (!Statistics_pnl)
        return;
    // Print and Close follow the right edge: in a window narrower than
    // designed, the tool buttons they would cover step aside.
    for (QPushButton* tool : {ZoomOut_btn, Statistics_btn, Export_btn, Profile_btn})
        tool->setVisible(tool->geometry().right() < Print_btn->x() - ScaledLength(2));
    if (Statistics_pnl->isHidden())
        return;
    // The panel takes its width from the right of the graph box.
    const int panel = ScaledLength(FOverlay ? STATISTICS_WIDTH + 90 : STATISTICS_WIDTH);
    const int margin = ScaledLength(8);
    QRect graph = Graph_pbx->geometry();
    // At 96 dpi and 900 wide the box goes from 884 to 884 - 210 - 8 = 666. It then ends at pixel
    // 673, since right() is the last pixel inside, and the panel starts at 682.
    graph.setWidth(std::max(1, graph.width() - panel - margin));
    Graph_pbx->setGeometry(graph);
    Statistics_pnl->setGeometry(graph.right() + 1 + margin, graph.top(), panel, graph.height());
}

// Both ends are inclusive, and last < first means no readings, which is why callers start from 0
// and -1. A zoom hides the span without changing it, so the span returns when the zoom ends.
void Tfrm_GraphView::VisibleWindow(int& first, int& last) const
{
    if (FZoom.Active()) {
        FZoom.Window(FTimes.data(), FCount, first, last);
        return;
    }
    FSpan.Window(FTimes.data(), FCount, first, last);
}

bool Tfrm_GraphView::ZoomTo(ombrel::Timestamp from, ombrel::Timestamp to)
{
    if (!FZoom.ZoomTo(from, to, FTimes.data(), FCount))
        return false;
    GraphChanged();
    return true;
}

// A factor of 1 or more takes one step back through the earlier ranges, whatever its size; a
// smaller one narrows the range about the given time.
void Tfrm_GraphView::ZoomAbout(ombrel::Timestamp at, double factor)
{
    if (factor >= 1) {
        ZoomOut_btnClick();
        return;
    }
    int first = 0, last = -1;
    VisibleWindow(first, last);
    if (last <= first)
        return;
    // Without a zoom the range starts from the times of the first and last readings shown, which
    // is why two readings are needed.
    const ombrel::TZoomRange shown =
        FZoom.Active() ? FZoom.Current() : ombrel::TZoomRange{FTimes[first], FTimes[last]};
    const ombrel::TZoomRange zoomed = ombrel::ZoomAbout(shown, at, factor);
    ZoomTo(zoomed.From, zoomed.To);
}

void Tfrm_GraphView::ZoomOut_btnClick()
{
    if (FZoom.ZoomOut())
        GraphChanged();
}

// The panel is shown or hidden first, since the layout asks isHidden(). The full LayOut is needed
// to give the graph its width back on hiding. The figures are not kept up while hidden, so they
// are worked out anew on opening.
void Tfrm_GraphView::Statistics_btnClick(bool on)
{
    Statistics_pnl->setVisible(on);
    LayOut();
    UpdateStatistics();
}

std::optional<double> Tfrm_GraphView::Level() const
{
    // isHidden() decides: a child of a window not yet shown is not visible either, though its
    // panel may be open. With the panel closed there is no level, on the screen or in print.
    return Statistics_pnl->isVisible() || !Statistics_pnl->isHidden() ? Statistics_pnl->Level()
                                                                      : std::nullopt;
}

// Checking the button opens the panel through its toggled signal and keeps the two in step.
// Without that, Level() would go on returning nothing.
void Tfrm_GraphView::SetLevel(double dbm)
{
    if (Statistics_pnl->isHidden())
        Statistics_btn->setChecked(true);
    Statistics_pnl->SetLevel(dbm);
}

ombrel::TRangeStatistics Tfrm_GraphView::VisibleStatistics() const
{
    int first = 0, last = -1;
    VisibleWindow(first, last);
    const std::optional<double> level = Level();
    // The usual period comes from the whole file, not the range shown, and is worked out once,
    // when a level first needs it.
    if (level && !m_usualPeriod)
        m_usualPeriod = ombrel::UsualPeriod(FTimes.data(), FCount);
    return ombrel::ComputeRangeStatistics(FTimes.data(), FValues.data(), first, last, level,
                                          m_usualPeriod.value_or(0));
}

void Tfrm_GraphView::UpdateStatistics()
{
    if (!Statistics_pnl || Statistics_pnl->isHidden())
        return;
    Statistics_pnl->ShowStatistics(VisibleStatistics());
    const std::optional<ombrel::TRangeStatistics> overlay = OverlayStatistics();
    Statistics_pnl->ShowOverlayStatistics(
        overlay ? &*overlay : nullptr,
        FOverlay ? QFileInfo(FOverlay->FileName).completeBaseName() : QString());
}
