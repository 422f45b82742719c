// Speed of the document viewer on the shipped manual: reading its RTF,
// opening and showing it in a viewer window (load, lay out, first paint),
// and one hover over its table of contents, which searches the text and
// walks the table's lines afresh every time. Runs on Qt's offscreen
// platform, with the manual from beside the executable.

#include "Dialogs.h"
#include "Manual_U.h"
#include "RtfReader.h"

#include <QApplication>
#include <QFile>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QString ManualPath()
{
    return ombrel::ExecutableFolder() + QStringLiteral("/S-Meter Help.rtf");
}

Tfrm_Manual* OpenViewer(const QString& path)
{
    Tfrm_Manual::ShowDocument(path, QStringLiteral("Manual"));
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* viewer = dynamic_cast<Tfrm_Manual*>(window))
            return viewer;
    return nullptr;
}

void BM_ReadManualRtf(benchmark::State& state)
{
    QFile file(ManualPath());
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no manual beside the executable");
        return;
    }
    const QByteArray data = file.readAll();
    for (auto _ : state) {
        QTextDocument document;
        benchmark::DoNotOptimize(ombrel::ReadRtf(data, document));
    }
    state.counters["bytes"] = static_cast<double>(data.size());
}
BENCHMARK(BM_ReadManualRtf)->Unit(benchmark::kMillisecond);

// From the request to a painted window: ShowDocument, then one full paint.
void BM_LoadAndShowManual(benchmark::State& state)
{
    for (auto _ : state) {
        Tfrm_Manual* viewer = OpenViewer(ManualPath());
        if (!viewer) {
            state.SkipWithError("the manual did not open");
            return;
        }
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(viewer->grab());
        state.PauseTiming();
        delete viewer;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAndShowManual)->Unit(benchmark::kMillisecond);

// One mouse move over the last entry of the table of contents.
void BM_HoverOverContents(benchmark::State& state)
{
    Tfrm_Manual* viewer = OpenViewer(ManualPath());
    if (!viewer || viewer->TocLast() < viewer->TocFirst()) {
        state.SkipWithError("the manual has no table of contents");
        delete viewer;
        return;
    }
    QCoreApplication::processEvents();
    int y = 0;
    while (viewer->LineAt(20, y) < viewer->TocLast() && y < 4000)
        ++y;
    if (viewer->TocEntryAt(20, y).isEmpty()) {
        state.SkipWithError("no entry under the pointer");
        delete viewer;
        return;
    }
    for (auto _ : state)
        viewer->Manual_redMouseMove(20, y);
    state.counters["toc_lines"] = viewer->TocLast() - viewer->TocFirst() + 1;
    state.counters["lines"] = viewer->LineCount();
    delete viewer;
}
BENCHMARK(BM_HoverOverContents)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
