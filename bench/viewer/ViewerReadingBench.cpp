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

#include "GraphDailyProfile.h"
#include "GraphStatistics.h"
#include "GraphView_U.h"
#include "TGraphBox.h"
#include "Timestamp.h"
#include "ViewerPlot.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

namespace {

constexpr int ROWS = 10'000'000;
constexpr int PLOT_WIDTH = 1095;
constexpr int PLOT_HEIGHT = 389;

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

const QString& LongCapture()
{
    static const QString path = [] {
        const QString file = Folder().filePath(QStringLiteral("ten-million.csv"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            std::abort();
        QByteArray text("\xEF\xBB\xBF"
                        "Date (UTC),Time (UTC),Raw SMH (dBm),Average (dBm)\r\n");
        const std::int64_t day0 = ombrel::DateToDays(2025, 1, 1);
        char row[64];
        for (std::int64_t i = 0; i < ROWS; ++i) {
            const std::int64_t secs = i * 15;
            const ombrel::DateParts date = ombrel::DaysToDate(day0 + secs / 86400);
            const int tod = static_cast<int>(secs % 86400);
            const int tenths = static_cast<int>(i * 7919 % 400);
            const int n =
                std::snprintf(row, sizeof row, "%04d-%02d-%02d,%02d:%02d:%02d,-90,-%d.%d\r\n",
                              date.year, date.month, date.day, tod / 3600, tod / 60 % 60, tod % 60,
                              70 + tenths / 10, tenths % 10);
            text.append(row, n);
            if (text.size() > (1 << 22)) {
                out.write(text);
                text.clear();
            }
        }
        out.write(text);
        return file;
    }();
    return path;
}

void CloseAll()
{
    for (Tfrm_GraphView* viewer : Tfrm_GraphView::OpenViewers())
        viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

class PaintWatch : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void BM_OpenToFirstPaint(benchmark::State& state)
{
    const QString& file = LongCapture();
    for (auto _ : state) {
        Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(file, 0);
        PaintWatch watch;
        viewer->Graph_pbx->installEventFilter(&watch);
        for (int spins = 0; watch.paints == 0 && spins < 1000; ++spins)
            QCoreApplication::processEvents();
        state.PauseTiming();
        CloseAll();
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
    CloseAll();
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
    CloseAll();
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
    CloseAll();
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
    CloseAll();
}

BENCHMARK(BM_DailyProfile)->Unit(benchmark::kMillisecond);

} // namespace
