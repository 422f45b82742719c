// The main window, with its real timers, polling the simulator while it
// floods the link. Each iteration queues a call on the window's thread and
// times how long it waits to run (the responsiveness a click would see);
// the counters give the median and worst wait and the growth of resident
// memory over the run. BM_HandOverParse is the window's cost of taking one
// full mailbox (the receive bound) of replies.

#include "K4Sim.h"
#include "RadioProtocol.h"
#include "Tarnwick_U.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Each value travels as the benchmark's integer argument to BM_QueuedCallWait, which casts it back
// and turns it into simulator settings; NONE leaves them all off as the baseline. The values must
// stay contiguous, with NONE first and COMPRESSION_1MB last, or the registered DenseRange misses a
// case.
enum Flood
{
    NONE,
    FULL_SPEED,
    DRIP_400,
    HUGE_10MB,
    TELNET_NEVER_READ,
    COMPRESSION_1MB,
};

// The second number in statm counts resident pages, hence the page size; the first is read only to
// reach it. Gives 0 when the file cannot be opened or parsed.
double ResidentMb()
{
    long long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident * sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Handles events while it waits, where a plain sleep would stall the window's timers on this same
// thread.
void SpinFor(std::chrono::milliseconds time)
{
    const auto end = SteadyClock::now() + time;
    while (SteadyClock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_QueuedCallWait(benchmark::State& state)
{
    const auto flood = static_cast<Flood>(state.range(0));
    k4sim::Options options;
    options.port = 0;
    options.compressStartBytes = flood == COMPRESSION_1MB ? 1024 * 1024 : 0;
    k4sim::Server sim(options);
    sim.start();
    const double residentBefore = ResidentMb();
    {
        Tfrm_framework window;
        window.HostAddress->setText(QStringLiteral("127.0.0.1"));
        window.PortAddress->setText(QString::number(sim.port()));
        window.show();
        window.bStartPollerClick();
        // The poller gets 100 ms of event handling before the flood is switched on; only
        // compression is already set when the server is constructed.
        SpinFor(std::chrono::milliseconds(100));
        sim.setFloodReplies(flood == FULL_SPEED);
        sim.setDripBytesPerSec(flood == DRIP_400 ? 400 : 0);
        sim.setHugeReplyBytes(flood == HUGE_10MB ? 10 * 1024 * 1024 : 0);
        sim.setTelnetFlood(flood == TELNET_NEVER_READ);

        std::vector<double> waits;
        for (auto _ : state) {
            bool ran = false;
            SteadyClock::time_point ranAt;
            const auto posted = SteadyClock::now();
            // Queued, so the call waits its turn behind pending events instead of running at once.
            // It captures locals by reference, so the iteration must not end before ran is set.
            QMetaObject::invokeMethod(
                &window,
                [&] {
                    ranAt = SteadyClock::now();
                    ran = true;
                },
                Qt::QueuedConnection);
            while (!ran)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const double seconds = std::chrono::duration<double>(ranAt - posted).count();
            // Only the wait counts as the iteration's time; the 10 ms spin below stays out of it.
            state.SetIterationTime(seconds);
            waits.push_back(seconds * 1e6);
            SpinFor(std::chrono::milliseconds(10));
        }
        std::sort(waits.begin(), waits.end());
        // With 300 sorted waits this is index 150, the upper of the two middle ones.
        state.counters["median_us"] = waits[waits.size() / 2];
        state.counters["worst_us"] = waits.back();
        // Read while the window still exists, so its own memory is part of the growth.
        state.counters["rss_growth_MB"] = ResidentMb() - residentBefore;
        sim.setTelnetFlood(false);
        window.bStopPollerClick();
    }
    sim.stop();
}

void BM_HandOverParse(benchmark::State& state)
{
    QString full;
    // Each reply is 8 characters, so the text passes the limit by at most 7.
    while (full.size() < ombrel::RECEIVE_BUFFER_LIMIT)
        full += QStringLiteral("SMH-073;");
    for (auto _ : state) {
        // A fresh copy each time keeps full whole, whatever the parser does to its buffer.
        QString buffer = full;
        qint64 freq = 0;
        QString smh, sm;
        ombrel::ParseNetworkBuffer(buffer, freq, smh, sm);
        benchmark::DoNotOptimize(smh);
    }
    state.SetBytesProcessed(state.iterations() * full.size());
}

} // namespace

BENCHMARK(BM_QueuedCallWait)
    ->ArgNames({"flood"})
    ->DenseRange(NONE, COMPRESSION_1MB)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandOverParse)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
