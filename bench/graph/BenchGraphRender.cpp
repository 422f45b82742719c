// How long one graph picture takes with the whole capture visible: the
// renderer as the program uses it, at screen size and at print size, and the
// plain drawing through every point for comparison. Points every 2 s of
// noise around -110 dBm with bursts, light colours, average line on.
// Run: bench_graph_render --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include "GraphDraw.h"
#include "GraphTestSupport.h"
#include "ReferenceDataPainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <map>

using namespace ombrel;
using namespace ombrel::graphtest;

namespace {

const QSize SCREEN_SIZE(1095, 389);
const QSize PRINT_SIZE(3000, 1065);

const TSeries& SeriesOf(int count)
{
    static std::map<int, TSeries> cache;
    auto it = cache.find(count);
    if (it == cache.end()) {
        it = cache.emplace(count, NoisySeries(count, 2, 11)).first;
    }
    return it->second;
}

void SetCounters(benchmark::State& state, int points)
{
    state.counters["points"] = points;
    state.counters["points/s"] =
        benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate);
}

// One picture per iteration on a fresh painter. With PaintData this is the
// program's path: DrawRfiGraph is RenderGraph with PaintData on its input.
void DrawPicture(benchmark::State& state, QSize size, float scale, TDataPainter dataPainter)
{
    const int points = static_cast<int>(state.range(0));
    const TSeries& series = SeriesOf(points);
    const TGraphInput in = InputFor(series, size, scale);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        RenderGraph(painter, in, false, dataPainter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    SetCounters(state, points);
}

void BM_RenderScreen(benchmark::State& state)
{
    DrawPicture(state, SCREEN_SIZE, 1.0f, PaintData);
}

void BM_RenderPrint(benchmark::State& state)
{
    DrawPicture(state, PRINT_SIZE, 3.0f, PaintData);
}

void BM_ReferenceScreen(benchmark::State& state)
{
    DrawPicture(state, SCREEN_SIZE, 1.0f, PaintDataReference);
}

void BM_ReferencePrint(benchmark::State& state)
{
    DrawPicture(state, PRINT_SIZE, 3.0f, PaintDataReference);
}

// The layout alone: its one scan of the visible points (statistics, runs and
// the data reduced to pixel columns) and the grids.
void BM_LayoutOnly(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    const TSeries& series = SeriesOf(points);
    const TGraphInput in = InputFor(series, SCREEN_SIZE, 1.0f);
    TFixedMetrics metrics;
    for (auto _ : state) {
        TGraphLayout layout = ComputeGraphLayout(in, metrics);
        benchmark::DoNotOptimize(layout);
    }
    SetCounters(state, points);
}

// The live graph: a capture of 1,000,000 points gains one more, and the
// whole capture is drawn again, as the main window does at the end of each
// period (DrawRfiGraph with the series, so that its block summary is used).
void BM_LiveAppendAndRedraw(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    const TSeries& start = SeriesOf(points);
    TGraphSeries series;
    for (int i = 0; i < points; ++i) {
        series.Add(start.Times[i], start.Values[i]);
    }
    QImage image(SCREEN_SIZE, QImage::Format_ARGB32_Premultiplied);
    const QRectF dest(QPointF(0, 0), SCREEN_SIZE);
    Timestamp next = start.Times.back();
    int k = 0;
    for (auto _ : state) {
        next += 2.0 / SECS_PER_DAY;
        series.Add(next, -110 + (++k % 7));
        QPainter painter(&image);
        DrawRfiGraph(painter, dest, 1.0f, QStringLiteral("RFI level in dBm"), 13, QString(), false,
                     true, series, 0, series.Count() - 1,
                     QStringLiteral("No data yet: press Begin Capture"));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    SetCounters(state, points);
}

} // namespace

// The visible point counts the renderer is judged at, on screen and in print.
void PointCounts(benchmark::internal::Benchmark* b)
{
    for (int points : {1000, 10000, 100000, 1000000})
        b->Arg(points);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_RenderScreen)->Apply(PointCounts);
BENCHMARK(BM_RenderPrint)->Apply(PointCounts);
BENCHMARK(BM_ReferenceScreen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReferencePrint)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LiveAppendAndRedraw)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LayoutOnly)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Fonts need a GUI application; no display is needed to draw on images.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
