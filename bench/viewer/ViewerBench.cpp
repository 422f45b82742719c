// Speed of the saved-capture viewer on a 1,000,000-row capture (a row every
// 15 s, about 31 MB as the writer makes it):
// - OpenToFirstPicture: OpenFile (read, window, span) and the first paint
//   of its 900 x 520 graph box, i.e. from the dialog closing to the picture;
// - SpanOrStepRedraw: one span or step click and the repaint it causes,
//   cycling through 10 min, back, back, 1 hr, newest, whole;
// - PrintBitmap: the 3000-wide print bitmap of the whole file for an A4
//   page at 1200 dpi, drawn and converted to 24 bits;
// - PrintPageToPdf: the same plus the page sent to a PDF file.
// Runs on Qt's offscreen platform, so no display is needed.

#include "BenchCaptures.h"
#include "GraphPrint.h"
#include "GraphView_U.h"
#include "PrintGraphCommand.h"
#include "TGraphBox.h"
#include "Timestamp.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

constexpr int ROWS = 1'000'000;

const QString& CaptureFile()
{
    static const QString path = BenchCapture(QStringLiteral("million.csv"), ROWS);
    return path;
}

void OpenToFirstPicture(benchmark::State& state)
{
    const QString& file = CaptureFile();
    int paints = 0;
    for (auto _ : state) {
        Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(file, 0);
        PaintCounter counter(viewer->Graph_pbx);
        // The first picture comes as the shown window is exposed.
        for (int spins = 0; counter.paints == 0 && spins < 1000; ++spins)
            QCoreApplication::processEvents();
        paints += counter.paints;
        state.PauseTiming();
        CloseAllViewers();
        state.ResumeTiming();
    }
    state.counters["paints_per_open"] =
        benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = ROWS;
}

void SpanOrStepRedraw(benchmark::State& state)
{
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(CaptureFile(), 0);
    QCoreApplication::processEvents();
    QPushButton* const clicks[] = {viewer->Span10_btn, viewer->Back_btn,   viewer->Back_btn,
                                   viewer->Span60_btn, viewer->Newest_btn, viewer->SpanAll_btn};
    PaintCounter counter(viewer->Graph_pbx);
    std::size_t next = 0;
    for (auto _ : state) {
        clicks[next]->click();
        viewer->Graph_pbx->repaint();
        next = (next + 1) % std::size(clicks);
    }
    state.counters["paints_per_click"] =
        benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
    CloseAllViewers();
}

void PrintBitmap(benchmark::State& state)
{
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(CaptureFile(), 0);
    QPrinter a4(QPrinter::HighResolution);
    a4.setOutputFormat(QPrinter::PdfFormat);
    const ombrel::TPrintGeometry geometry = ombrel::PrintGeometry(a4.width(), a4.height());
    for (auto _ : state) {
        QImage bitmap = ombrel::RenderPrintBitmap(geometry, viewer->PreparePrint());
        benchmark::DoNotOptimize(bitmap.constBits());
    }
    state.counters["bmp_h"] = geometry.BmpH;
    CloseAllViewers();
}

void PrintPageToPdf(benchmark::State& state)
{
    Tfrm_GraphView* viewer = Tfrm_GraphView::OpenFile(CaptureFile(), 0);
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(BenchFile(QStringLiteral("page.pdf")));
        ombrel::PrintGraphPage(printer, viewer->PreparePrint());
    }
    CloseAllViewers();
}

BENCHMARK(OpenToFirstPicture)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(SpanOrStepRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintPageToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CaptureFile();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
