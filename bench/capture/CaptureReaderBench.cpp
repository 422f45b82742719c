// Speed and memory of reading a capture file back: 1,000,000 rows as the
// writer makes them (UTF-8 with mark, CR LF, about 31 MB), the same rows in
// UTF-16, and with --linearity also 10,000,000 rows to check that the time
// grows linearly. The files are generated once per run in a temporary folder.
//
// BM_ReferenceReader is the pace the hardware allows on the same file: the
// file mapped, lines split with memchr, the number after each line's last
// comma read with std::from_chars, nothing checked. Each reader benchmark
// measures it again in the same run, and reports its own median time over
// the reference's as x_reference.
//
// Memory is reported two ways, both relative to the file's size:
// - heap_peak_x: the highest number of bytes that ReadCaptureFile had
//   allocated at once (buffer, points), from counting operator new/delete in
//   this program;
// - rss_peak_x: growth of the process's peak resident set (VmHWM) over its
//   resident set before the call, after resetting the peak through
//   /proc/self/clear_refs; it includes everything (page faults of the
//   buffer, the allocator's slack), and is 0 where the reset is refused.
// Both are measured on the first read of each file, before the timed runs.
// time_per_row shows linearity directly: it should not grow with the file
// (beyond what the processor's caches give a file whose points fit in them).

#include "CaptureFileReader.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<std::size_t> g_heapNow{0};
std::atomic<std::size_t> g_heapPeak{0};

void* countedAlloc(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const std::size_t now = g_heapNow += malloc_usable_size(p);
    std::size_t peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void countedFree(void* p)
{
    if (p) {
        g_heapNow -= malloc_usable_size(p);
        std::free(p);
    }
}

} // namespace

void* operator new(std::size_t size)
{
    return countedAlloc(size);
}
void* operator new[](std::size_t size)
{
    return countedAlloc(size);
}
void operator delete(void* p) noexcept
{
    countedFree(p);
}
void operator delete[](void* p) noexcept
{
    countedFree(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    countedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    countedFree(p);
}

namespace {

enum class Encoding
{
    Utf8,
    Utf16Le
};

// One row as the writer writes it; times 15 s apart, values varying.
std::size_t formatRow(char* out, std::size_t size, long long i)
{
    const long long seconds = 15 * i;
    const long long day = seconds / 86400;
    const int secondOfDay = static_cast<int>(seconds % 86400);
    // From 2025-01-01 on, but with 28-day months of a 336-day year: any
    // valid date will do for the reader's speed.
    const int year = 2025 + static_cast<int>(day / 336);
    const int month = static_cast<int>(day % 336 / 28) + 1;
    const int dayOfMonth = static_cast<int>(day % 28) + 1;
    const int raw = 90 + static_cast<int>(i % 10);
    const int tenths = 900 + static_cast<int>(i * 7 % 100);
    return static_cast<std::size_t>(
        std::snprintf(out, size, "%04d-%02d-%02d,%02d:%02d:%02d,-%d,-%d.%d\r\n", year, month,
                      dayOfMonth, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60, raw,
                      tenths / 10, tenths % 10));
}

QTemporaryDir& benchFolder()
{
    static QTemporaryDir dir;
    return dir;
}

struct BenchFile
{
    QString path;
    std::size_t bytes = 0;
};

const BenchFile& benchFile(long long rows, Encoding encoding)
{
    static std::map<std::pair<long long, Encoding>, BenchFile> files;
    BenchFile& file = files[{rows, encoding}];
    if (!file.path.isEmpty())
        return file;
    file.path = benchFolder().filePath(QStringLiteral("rows-%1-%2.csv")
                                           .arg(rows)
                                           .arg(encoding == Encoding::Utf8 ? "utf8" : "utf16"));
    std::ofstream out(file.path.toStdString(), std::ios::binary);
    const std::string header = "Date (UTC),Time (UTC),Raw SMH (dBm),Average (dBm)\r\n";
    std::string chunk = encoding == Encoding::Utf8 ? "\xEF\xBB\xBF" + header : header;
    char row[64];
    for (long long i = 0; i < rows; ++i) {
        chunk.append(row, formatRow(row, sizeof row, i));
        if (chunk.size() > (1 << 20) || i + 1 == rows) {
            if (encoding == Encoding::Utf16Le) {
                std::string wide = file.bytes == 0 ? "\xFF\xFE" : "";
                for (char c : chunk) {
                    wide += c;
                    wide += '\0';
                }
                chunk.swap(wide);
            }
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            file.bytes += chunk.size();
            chunk.clear();
        }
    }
    return file;
}

long long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::atoll(line.c_str() + length + 1);
    return -1;
}

bool resetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

struct MemoryProbe
{
    double heapPeakX = 0;
    double rssPeakX = 0;
};

MemoryProbe probeMemory(const BenchFile& file)
{
    MemoryProbe probe;
    const bool rssReset = resetPeakRss();
    const long long rssBeforeKb = statusKb("VmRSS:");
    const std::size_t heapBefore = g_heapNow.load();
    g_heapPeak = heapBefore;
    {
        const ombrel::CaptureReadResult result = ombrel::ReadCaptureFile(file.path);
        benchmark::DoNotOptimize(result.points.times.data());
        const long long hwmKb = statusKb("VmHWM:");
        if (rssReset && hwmKb >= rssBeforeKb)
            probe.rssPeakX =
                static_cast<double>(hwmKb - rssBeforeKb) * 1024.0 / static_cast<double>(file.bytes);
    }
    probe.heapPeakX =
        static_cast<double>(g_heapPeak.load() - heapBefore) / static_cast<double>(file.bytes);
    return probe;
}

// The values of a UTF-8 capture file the quickest way there is; the count.
std::size_t referenceRead(const QString& path, std::vector<double>& values)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat st;
    ::fstat(fd, &st);
    const auto size = static_cast<std::size_t>(st.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
        ::close(fd);
        return 0;
    }
    values.clear();
    values.reserve(size / 27 + 1);
    const char* p = static_cast<const char*>(map);
    const char* const end = p + size;
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        const char* const lineEnd = lf ? lf : end;
        const char* const comma = static_cast<const char*>(::memrchr(p, ',', lineEnd - p));
        if (comma) {
            double value;
            const char* const last = lineEnd > p && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
            if (std::from_chars(comma + 1, last, value).ec == std::errc())
                values.push_back(value);
        }
        p = lf ? lf + 1 : end;
    }
    ::munmap(map, size);
    ::close(fd);
    return values.size();
}

double medianOf(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The reference reader's median time on the UTF-8 file of this many rows.
double referenceSeconds(long long rows)
{
    const BenchFile& file = benchFile(rows, Encoding::Utf8);
    std::vector<double> values;
    std::vector<double> samples;
    for (int i = 0; i < 9; ++i) {
        const auto start = std::chrono::steady_clock::now();
        referenceRead(file.path, values);
        samples.push_back(secondsSince(start));
    }
    return medianOf(samples);
}

void BM_ReferenceReader(benchmark::State& state)
{
    const long long rows = state.range(0);
    const BenchFile& file = benchFile(rows, Encoding::Utf8);
    std::vector<double> values;
    std::size_t points = 0;
    for (auto _ : state) {
        points = referenceRead(file.path, values);
        benchmark::DoNotOptimize(values.data());
    }
    if (points != static_cast<std::size_t>(rows))
        state.SkipWithError(("the reference found " + std::to_string(points) + " rows").c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(file.bytes));
}

void readCaptureFile(benchmark::State& state, Encoding encoding)
{
    const long long rows = state.range(0);
    const BenchFile& file = benchFile(rows, encoding);
    static std::map<std::pair<long long, Encoding>, MemoryProbe> probes;
    if (!probes.count({rows, encoding}))
        probes[{rows, encoding}] = probeMemory(file);

    std::size_t points = 0;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const ombrel::CaptureReadResult result = ombrel::ReadCaptureFile(file.path);
        points = result.points.times.size();
        benchmark::DoNotOptimize(result.points.values.data());
        samples.push_back(secondsSince(start));
    }
    state.counters["x_reference"] = medianOf(samples) / referenceSeconds(rows);
    if (points != static_cast<std::size_t>(rows))
        state.SkipWithError(("the reader found " + std::to_string(points) + " rows").c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(file.bytes));
    state.counters["file_MB"] = static_cast<double>(file.bytes) / 1e6;
    state.counters["time_per_row"] = benchmark::Counter(
        static_cast<double>(rows),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["heap_peak_x"] = probes[{rows, encoding}].heapPeakX;
    state.counters["rss_peak_x"] = probes[{rows, encoding}].rssPeakX;
}

void BM_ReadCaptureFile(benchmark::State& state)
{
    readCaptureFile(state, Encoding::Utf8);
}

void BM_ReadCaptureFileUtf16(benchmark::State& state)
{
    readCaptureFile(state, Encoding::Utf16Le);
}

} // namespace

BENCHMARK(BM_ReferenceReader)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadCaptureFile)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadCaptureFileUtf16)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // --linearity adds the 10,000,000-row file (about 310 MB, a few seconds
    // to generate), which is too big for every run.
    bool linearity = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--linearity") == 0)
            linearity = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    // Every large block from fresh pages, as on a viewer's first load: left
    // to itself the allocator would keep the 1,000,000-row points (under its
    // 32 MB limit) for the next run but not the 10,000,000-row ones, and the
    // two sizes would not be measured alike.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    if (linearity)
        benchmark::RegisterBenchmark("BM_ReadCaptureFile", BM_ReadCaptureFile)
            ->Arg(3'000'000)
            ->Arg(10'000'000)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
