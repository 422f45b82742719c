#include "GraphReduce.h"

#include "GraphColumnScan.h"
#include "GraphSummary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ombrel {

namespace {

// Points the scan asks the memory for ahead of reading them. Its loop is
// too branchy for the processor's own read-ahead to keep pace on a long
// series that is not in the cache (about a tenth of a picture of a million
// points).
constexpr int READ_AHEAD = 256;

inline void ReadAhead(const double* p)
{
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    static_cast<void>(p);
#endif
}

using TColumns = TColumnTimes;

// First, lowest, highest and last of a column's group, in index order, each
// once.
template <typename Keep> void KeepGroup(int first, int low, int high, int last, Keep keep)
{
    int kept[4] = {first, low, high, last};
    std::sort(std::begin(kept), std::end(kept));
    keep(kept[0]);
    for (int k = 1; k < 4; ++k) {
        if (kept[k] != kept[k - 1]) {
            keep(kept[k]);
        }
    }
}

struct TScanResult
{
    double Sum = 0, MinV = 0, MaxV = 0;
    double MinGap = std::numeric_limits<double>::infinity();
    // The largest spacing the scan did not take as a break.
    double JoinedMax = 0;
};

// The running state of a scan, kept in registers through the loop over one
// column's group of points.
struct TScanState
{
    double Sum, MinV, MaxV, MinGap, BreakGap, JoinedMax;
    double Lowest, Highest;
    int Low, High;
};

// Takes points j, j + 1, ... into the statistics and into the group of the
// column [from, to) until one ends the group: it lies outside the column
// (also when the times fall back) or follows a break. Returns that point
// (its own statistics already taken) or last + 1.
template <bool Running>
int ScanGroup(const Timestamp* t, const double* v, int j, int last, double from, double to,
              TScanState& state, bool& isBreak)
{
    double sum = state.Sum, minV = state.MinV, maxV = state.MaxV;
    double minGap = state.MinGap, breakGap = state.BreakGap, joinedMax = state.JoinedMax;
    double lowest = state.Lowest, highest = state.Highest;
    int low = state.Low, high = state.High;
    isBreak = false;
    for (; j <= last; ++j) {
        const int ahead = std::min(j + READ_AHEAD, last);
        ReadAhead(t + ahead);
        ReadAhead(v + ahead);
        const double tj = t[j], vj = v[j];
        sum += vj;
        // Strict comparisons: a value replaces only a greater (smaller) one.
        maxV = vj > maxV ? vj : maxV;
        minV = vj < minV ? vj : minV;
        const double d = tj - t[j - 1];
        if (d > breakGap) {
            isBreak = true;
        } else {
            joinedMax = d > joinedMax ? d : joinedMax;
        }
        if (d > 0 && d < minGap) {
            minGap = d;
            if constexpr (Running) {
                breakGap = 2.5 * minGap;
            }
        }
        if (isBreak || !(tj >= from && tj < to)) {
            break;
        }
        if (vj < lowest) {
            lowest = vj;
            low = j;
        }
        if (vj > highest) {
            highest = vj;
            high = j;
        }
    }
    state = {sum, minV, maxV, minGap, breakGap, joinedMax, lowest, highest, low, high};
    return j;
}

// One pass. A spacing breaks a run when it exceeds 2.5 times the smallest
// spacing: while Running the smallest seen so far is used, which finds
// every break the final smallest would find; JoinedMax tells whether it
// missed one.
template <bool Running>
TScanResult Scan(const Timestamp* t, const double* v, int first, int last, const TColumns& cols,
                 double breakGap, TGraphLayout& g)
{
    g.Runs.clear();
    g.ReducedIndices.clear();
    g.ReducedRunStarts.assign(1, 0);
    auto keep = [&](int i) { g.ReducedIndices.push_back(i); };

    TScanState state{};
    state.Sum = state.MinV = state.MaxV = state.Lowest = state.Highest = v[first];
    state.MinGap = std::numeric_limits<double>::infinity();
    state.BreakGap = breakGap;
    state.Low = state.High = first;
    int runStart = first;
    int groupFirst = first;
    for (;;) {
        const long long column = cols.ColumnOf(t[groupFirst]);
        bool isBreak = false;
        const int j = ScanGroup<Running>(t, v, groupFirst + 1, last, cols.TimeOf(column),
                                         cols.TimeOf(column + 1), state, isBreak);
        KeepGroup(groupFirst, state.Low, state.High, j - 1, keep);
        if (isBreak || j > last) {
            g.Runs.push_back({runStart, j - 1});
            g.ReducedRunStarts.push_back(g.ReducedIndices.size());
            runStart = j;
        }
        if (j > last) {
            break;
        }
        groupFirst = state.Low = state.High = j;
        state.Lowest = state.Highest = v[j];
    }
    return {state.Sum, state.MinV, state.MaxV, state.MinGap, state.JoinedMax};
}

// The same scan over a series with a block summary: whole blocks are taken
// from their summary where the scan would only have added their points to
// the statistics, or to one column's group, and read point by point
// elsewhere. Two passes over the summary: the smallest spacing first, so
// that the breaks are known before the reduction.
TScanResult ScanBlocks(const Timestamp* t, const double* v, int first, int last,
                       const TColumns& cols, const std::vector<TGraphBlock>& blocks,
                       TGraphLayout& g)
{
    constexpr int B = TGraphSummary::BLOCK;
    auto wholeBlock = [&](int i) { return i % B == 0 && i + B - 1 <= last; };

    TScanResult r;
    double sum = 0, minV = v[first], maxV = v[first], minGap = r.MinGap;
    auto takeGap = [&](int i) {
        const double d = t[i] - t[i - 1];
        if (d > 0 && d < minGap) {
            minGap = d;
        }
    };
    for (int i = first; i <= last;) {
        if (i > first) {
            takeGap(i);
        }
        if (wholeBlock(i)) {
            const TGraphBlock& b = blocks[static_cast<std::size_t>(i / B)];
            sum += b.Sum;
            minV = b.MinV < minV ? b.MinV : minV;
            maxV = b.MaxV > maxV ? b.MaxV : maxV;
            minGap = b.MinGap < minGap ? b.MinGap : minGap;
            i += B;
            continue;
        }
        sum += v[i];
        minV = v[i] < minV ? v[i] : minV;
        maxV = v[i] > maxV ? v[i] : maxV;
        ++i;
    }
    const double breakGap =
        minGap < std::numeric_limits<double>::infinity() ? 2.5 * minGap : minGap;

    g.Runs.clear();
    g.ReducedIndices.clear();
    g.ReducedRunStarts.assign(1, 0);
    auto keep = [&](int i) { g.ReducedIndices.push_back(i); };
    int runStart = first, groupFirst = first, low = first, high = first;
    double lowest = v[first], highest = v[first];
    long long column = cols.ColumnOf(t[first]);
    double from = cols.TimeOf(column), to = cols.TimeOf(column + 1);
    for (int j = first + 1; j <= last;) {
        const bool isBreak = t[j] - t[j - 1] > breakGap;
        if (!isBreak && wholeBlock(j)) {
            const TGraphBlock& b = blocks[static_cast<std::size_t>(j / B)];
            if (b.Rising && t[j] >= from && t[j + B - 1] < to && !(b.MaxGap > breakGap)) {
                if (b.MinV < lowest) {
                    lowest = b.MinV;
                    low = b.MinAt;
                }
                if (b.MaxV > highest) {
                    highest = b.MaxV;
                    high = b.MaxAt;
                }
                j += B;
                continue;
            }
        }
        const double tj = t[j], vj = v[j];
        if (!isBreak && tj >= from && tj < to) {
            if (vj < lowest) {
                lowest = vj;
                low = j;
            }
            if (vj > highest) {
                highest = vj;
                high = j;
            }
            ++j;
            continue;
        }
        KeepGroup(groupFirst, low, high, j - 1, keep);
        if (isBreak) {
            g.Runs.push_back({runStart, j - 1});
            g.ReducedRunStarts.push_back(g.ReducedIndices.size());
            runStart = j;
        }
        groupFirst = low = high = j;
        lowest = highest = vj;
        column = cols.ColumnOf(tj);
        from = cols.TimeOf(column);
        to = cols.TimeOf(column + 1);
        ++j;
    }
    KeepGroup(groupFirst, low, high, last, keep);
    g.Runs.push_back({runStart, last});
    g.ReducedRunStarts.push_back(g.ReducedIndices.size());

    r.Sum = sum;
    r.MinV = minV;
    r.MaxV = maxV;
    r.MinGap = minGap;
    return r;
}

} // namespace

long long DeviceColumnOf(double x, double scale, double offset)
{
    const double device = x * scale + offset;
    if (!(device > -1e9)) {
        return -1000000000LL;
    }
    if (device > 1e9) {
        return 1000000000LL;
    }
    return static_cast<long long>(std::floor(device));
}

namespace {

// The general scan: point by point, whatever the times do.
TScanResult ScanInTurn(const Timestamp* times, const double* values, int first, int last,
                       const TColumns& cols, TGraphLayout& g)
{
    TScanResult r =
        Scan<true>(times, values, first, last, cols, std::numeric_limits<double>::infinity(), g);
    // The smallest spacing came late, after a spacing that it makes a
    // break: once more, with the breaks it sets.
    if (r.MinGap < std::numeric_limits<double>::infinity() && r.JoinedMax > 2.5 * r.MinGap) {
        r = Scan<false>(times, values, first, last, cols, 2.5 * r.MinGap, g);
    }
    return r;
}

void Finish(const TScanResult& r, int first, int last, double columnScale, double columnOffset,
            TGraphLayout& g, bool average = true)
{
    const bool anyGap = r.MinGap < std::numeric_limits<double>::infinity();
    const int n = last - first + 1;
    g.MinV = r.MinV;
    g.MaxV = r.MaxV;
    g.AvgV = average ? r.Sum / n : std::numeric_limits<double>::quiet_NaN();
    g.MinGap = anyGap ? r.MinGap : 0;
    g.ReducedScale = columnScale;
    g.ReducedOffset = columnOffset;
}

} // namespace

void ScanVisiblePoints(const Timestamp* times, const double* values, int first, int last,
                       double columnScale, double columnOffset, TGraphLayout& g,
                       const TGraphSummary* summary, bool average)
{
    constexpr int B = TGraphSummary::BLOCK;
    const TColumns cols(g, columnScale, columnOffset);
    TScanResult r;
    TPointStats stats;
    // A summary pays once the points span a few blocks; it must cover them.
    if (summary && last - first >= 4 * B &&
        static_cast<std::size_t>(last / B) < summary->Blocks().size()) {
        r = ScanBlocks(times, values, first, last, cols, summary->Blocks(), g);
    } else if (last > first && ScanRisingPoints(times, values, first, last, cols, g, stats,
                                                  average)) {
        r.Sum = stats.Sum;
        r.MinV = stats.MinV;
        r.MaxV = stats.MaxV;
        r.MinGap = stats.MinGap;
    } else {
        r = ScanInTurn(times, values, first, last, cols, g);
    }
    Finish(r, first, last, columnScale, columnOffset, g, average);
}

void ScanVisiblePointsInTurn(const Timestamp* times, const double* values, int first, int last,
                             double columnScale, double columnOffset, TGraphLayout& g)
{
    const TColumns cols(g, columnScale, columnOffset);
    Finish(ScanInTurn(times, values, first, last, cols, g), first, last, columnScale, columnOffset,
           g);
}

QPointF ReducedPoint(const TGraphLayout& g, const Timestamp* times, const double* values, int i)
{
    const double kx = g.Plot.width() / (g.T1 - g.T0);
    const double ky = g.Plot.height() / (g.VMax - g.VMin);
    return QPointF(g.Plot.left() + (times[i] - g.T0) * kx,
                   g.Plot.bottom() - (values[i] - g.VMin) * ky);
}

void ReduceRun(const TGraphLayout& g, const Timestamp* times, const double* values, TGraphRun run,
               std::vector<QPointF>& points, double columnScale, double columnOffset)
{
    points.clear();
    const TColumns cols(g, columnScale, columnOffset);
    auto keep = [&](int i) { points.push_back(ReducedPoint(g, times, values, i)); };
    int i = run.First;
    while (i <= run.Last) {
        const long long column = cols.ColumnOf(times[i]);
        const double from = cols.TimeOf(column), to = cols.TimeOf(column + 1);
        int low = i, high = i;
        double lowest = values[i], highest = values[i];
        int j = i + 1;
        // Times that fall back or jump ahead end the column's group too.
        for (; j <= run.Last && times[j] >= from && times[j] < to; ++j) {
            const double v = values[j];
            if (v < lowest) {
                lowest = v;
                low = j;
            }
            if (v > highest) {
                highest = v;
                high = j;
            }
        }
        KeepGroup(i, low, high, j - 1, keep);
        i = j;
    }
}

} // namespace ombrel
