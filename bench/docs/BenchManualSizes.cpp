// Speed of the document viewer on generated documents of the sizes that
// once froze it: many formatting runs in one paragraph, one long unbroken
// paragraph, many empty paragraphs, and a long table of contents before
// its sections. Opening is measured from the request to a painted window;
// a hover and a click are measured over the table's last entry.

#include "ContentsDocument.h"
#include "ManualBenchDocuments.h"

#include "ManualLines.h"
#include "Manual_U.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>

namespace {

QString WriteDocument(const QTemporaryDir& folder, const QByteArray& bytes)
{
    const QString path = folder.filePath(QStringLiteral("generated.rtf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(bytes);
    return path;
}

Tfrm_Manual* OpenedViewer(const QString& path)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* viewer = dynamic_cast<Tfrm_Manual*>(window); viewer && viewer->FileName() == path)
            return viewer;
    return nullptr;
}

void OpenDocument(benchmark::State& state, const QByteArray& bytes)
{
    QTemporaryDir folder;
    const QString path = WriteDocument(folder, bytes);
    for (auto _ : state) {
        Tfrm_Manual* viewer = nullptr;
        try {
            Tfrm_Manual::ShowDocument(path, QStringLiteral("Manual"));
            viewer = OpenedViewer(path);
        } catch (const DocumentError&) {
            state.counters["refused"] = 1;
            continue;
        }
        if (!viewer) {
            state.SkipWithError("the document did not open");
            return;
        }
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(viewer->grab());
        state.PauseTiming();
        delete viewer;
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_ManualOpen_RunPairs(benchmark::State& state)
{
    OpenDocument(state, manualbench::RunPairs(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ManualOpen_RunPairs)
    ->Name("BM_ManualOpen/RunPairs")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(500000)
    ->Arg(1300000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ManualOpen_LongParagraph(benchmark::State& state)
{
    OpenDocument(state, manualbench::LongParagraph(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ManualOpen_LongParagraph)
    ->Name("BM_ManualOpen/LongParagraph")
    ->Arg(100000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Arg(8000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ManualOpen_EmptyParagraphs(benchmark::State& state)
{
    OpenDocument(state, manualbench::EmptyParagraphs(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ManualOpen_EmptyParagraphs)
    ->Name("BM_ManualOpen/EmptyParagraphs")
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ManualOpen_Prose(benchmark::State& state)
{
    OpenDocument(state, manualbench::Prose(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ManualOpen_Prose)
    ->Name("BM_ManualOpen/Prose")
    ->Arg(500000)
    ->Arg(1000000)
    ->Arg(8000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ManualOpen_Contents(benchmark::State& state)
{
    OpenDocument(state, ombrel::test::ContentsDocument(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ManualOpen_Contents)
    ->Name("BM_ManualOpen/Contents")
    ->Arg(5000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The viewer on a generated table of contents, with the pointer over its
// last entry; each iteration is one event of the kind given.
void OverLastEntry(benchmark::State& state, const std::function<void(Tfrm_Manual&, int)>& act)
{
    QTemporaryDir folder;
    const QString path =
        WriteDocument(folder, ombrel::test::ContentsDocument(static_cast<int>(state.range(0))));
    Tfrm_Manual::ShowDocument(path, QStringLiteral("Manual"));
    Tfrm_Manual* viewer = OpenedViewer(path);
    if (!viewer || viewer->TocLast() < viewer->TocFirst()) {
        state.SkipWithError("no table of contents");
        delete viewer;
        return;
    }
    QCoreApplication::processEvents();
    // The last entry is scrolled to the top, so that it is under the pointer.
    const int top = static_cast<int>(
        std::ceil(ombrel::ManualLines(*viewer->Manual_red->document()).lineTop(viewer->TocLast())));
    // The view learns the document's full height from a timer of the layout.
    for (int wait = 0; wait < 400 && viewer->Manual_red->verticalScrollBar()->maximum() < top;
         ++wait) {
        QThread::msleep(5);
        QCoreApplication::processEvents();
    }
    viewer->Manual_red->verticalScrollBar()->setValue(top);
    if (viewer->LineAt(20, 2) != viewer->TocLast()) {
        state.SkipWithError("the last entry is not under the pointer");
        delete viewer;
        return;
    }
    for (auto _ : state) {
        act(*viewer, 2);
        viewer->Manual_red->verticalScrollBar()->setValue(top); // a click scrolled away
    }
    state.counters["toc_lines"] = viewer->TocLast() - viewer->TocFirst() + 1;
    delete viewer;
}

void BM_ManualHover_Contents(benchmark::State& state)
{
    OverLastEntry(state, [](Tfrm_Manual& viewer, int y) { viewer.Manual_redMouseMove(20, y); });
}
BENCHMARK(BM_ManualHover_Contents)
    ->Name("BM_ManualHover/Contents")
    ->Arg(500)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);

void BM_ManualClick_Contents(benchmark::State& state)
{
    OverLastEntry(state, [](Tfrm_Manual& viewer, int y) {
        viewer.Manual_redMouseDown(Qt::LeftButton, 20, y);
        viewer.Manual_redMouseUp(Qt::LeftButton, 20, y);
    });
}
BENCHMARK(BM_ManualClick_Contents)
    ->Name("BM_ManualClick/Contents")
    ->Arg(500)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);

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
