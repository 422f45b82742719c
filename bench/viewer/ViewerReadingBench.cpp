// Speed of reading a long capture in the viewer: a 10,000,000-row capture
// (a row every 15 s, about 5 years) in a viewer whose plot is 1095 x 389:
// - BM_OpenToFirstPaint: OpenFile and the first paint of the graph box;
// - BM_PointerMove: a pointer move over the plot and the repaint it causes
//   (the kept picture, the hairline and the readout);
// - BM_ZoomStep: one wheel step in about the middle, or back out, and the
//   repaint of the new range;
// - BM_Statistics: the statistics of the whole capture with a level;
// - BM_DailyProfile: the whole capture folded onto one day in plot columns.
// Runs on Qt's offscreen platform, so no display is needed.

#include "BenchCaptures.h"
#include "GraphDailyProfile.h"
#include "GraphStatistics.h"
#include "GraphView_U.h"
#include "TGraphBox.h"
#include "Timestamp.h"
#include "ViewerPlot.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int ROWS = 10'000'000;
constexpr int PLOT_WIDTH = 1095;
constexpr int PLOT_HEIGHT = 389;

const QString& LongCapture()
{
    static const QString path = BenchCapture(QStringLiteral("ten-million.csv"), ROWS);
    return path;
}

// A viewer of the long capture with its plot at the benchmarks' size.
Tfrm_GraphView* OpenSized()
{
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(LongCapture(), 0);
    viewer->resize(viewer->width() + PLOT_WIDTH - viewer->Graph_pbx->width(),
                   viewer->height() + PLOT_HEIGHT - viewer->Graph_pbx->height());
    QCoreApplication::processEvents();
    viewer->Graph_pbx->repaint();
    return viewer;
}

void BM_OpenToFirstPaint(benchmark::State& state)
{
    const QString& file = LongCapture();
    for (auto _ : state) {
        Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(file, 0);
        PaintCounter watch(viewer->Graph_pbx);
        for (int spins = 0; watch.paints == 0 && spins < 1000; ++spins)
            QCoreApplication::processEvents();
        state.PauseTiming();
        CloseAllViewers();
        state.ResumeTiming();
    }
    state.counters["rows"] = ROWS;
}

void BM_PointerMove(benchmark::State& state)
{
    Tfrm_GraphView* viewer = OpenSized();
    const int draws = viewer->Plot().PictureDraws();
    int x = 100;
    for (auto _ : state) {
        const QPointF at(x, PLOT_HEIGHT / 2.0);
        QMouseEvent move(QEvent::MouseMove, at, viewer->Graph_pbx->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewer->Graph_pbx, &move);
        viewer->Graph_pbx->repaint();
        x = x >= PLOT_WIDTH - 100 ? 100 : x + 7;
    }
    state.counters["picture_draws"] = viewer->Plot().PictureDraws() - draws;
    CloseAllViewers();
}

void BM_ZoomStep(benchmark::State& state)
{
    Tfrm_GraphView* viewer = OpenSized();
    const QPointF middle(PLOT_WIDTH / 2.0, PLOT_HEIGHT / 2.0);
    int depth = 0;
    bool in = true;
    for (auto _ : state) {
        // Twenty steps in (0.8 each: to about 1 % of the capture), then out.
        QWheelEvent wheel(middle, viewer->Graph_pbx->mapToGlobal(middle), QPoint(),
                          QPoint(0, in ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewer->Graph_pbx, &wheel);
        viewer->Graph_pbx->repaint();
        depth += in ? 1 : -1;
        if (depth == 20)
            in = false;
        else if (depth == 0)
            in = true;
    }
    CloseAllViewers();
}

void BM_Statistics(benchmark::State& state)
{
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(LongCapture(), 0);
    const double usual = ombrel::UsualPeriod(viewer->Times(), viewer->Count());
    for (auto _ : state) {
        const ombrel::TRangeStatistics s = ombrel::ComputeRangeStatistics(
            viewer->Times(), viewer->Values(), 0, viewer->Count() - 1, -80.0, usual);
        benchmark::DoNotOptimize(s.Median);
    }
    CloseAllViewers();
}

BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PointerMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

void BM_DailyProfile(benchmark::State& state)
{
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(LongCapture(), 0);
    for (auto _ : state) {
        const ombrel::TDailyProfile profile = ombrel::ComputeDailyProfile(
            viewer->Times(), viewer->Values(), 0, viewer->Count() - 1, PLOT_WIDTH);
        benchmark::DoNotOptimize(profile.Median.data());
    }
    CloseAllViewers();
}

BENCHMARK(BM_DailyProfile)->Unit(benchmark::kMillisecond);

} // namespace
