#include "GraphColumnScan.h"

#include "GraphHelpers.h"
#include "GraphReduce.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ombrel {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// The spacings t[j] - t[j - 1] for j in [from, to).
struct TGaps
{
    double MinGap = INF; // smallest positive one
    double MaxGap = 0;
    bool Rising = true; // none negative or not a number
};

// Every comparison below is the general scan's own (a value replaces only a
// strictly smaller or greater one, a NaN never does): the SSE2 min and max
// take their second operand unless the first is strictly beyond it, which
// is the same rule lane by lane.
TGaps GapsOf(const Timestamp* t, int from, int to)
{
    double minGap = INF, maxGap = 0;
    bool bad = false;
    int j = from;
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd(), inf = _mm_set1_pd(INF);
    __m128d minG = inf, maxG = zero, badV = zero;
    for (; j + 2 <= to; j += 2) {
        const __m128d d = _mm_sub_pd(_mm_loadu_pd(t + j), _mm_loadu_pd(t + j - 1));
        badV = _mm_or_pd(badV, _mm_cmpnge_pd(d, zero));
        const __m128d positive = _mm_cmpgt_pd(d, zero);
        minG = _mm_min_pd(_mm_or_pd(_mm_and_pd(positive, d), _mm_andnot_pd(positive, inf)), minG);
        maxG = _mm_max_pd(d, maxG);
    }
    double lanes[2];
    _mm_storeu_pd(lanes, minG);
    minGap = std::min(lanes[0], lanes[1]);
    _mm_storeu_pd(lanes, maxG);
    maxGap = std::max(lanes[0], lanes[1]);
    bad = _mm_movemask_pd(badV) != 0;
#endif
    for (; j < to; ++j) {
        const double d = t[j] - t[j - 1];
        bad = bad || !(d >= 0);
        minGap = d > 0 && d < minGap ? d : minGap;
        maxGap = d > maxGap ? d : maxGap;
    }
    return {minGap, maxGap, !bad};
}

// The extremes of the values v[a..b-1] that are numbers (+inf and -inf when
// none). Positive and negative zero are not told apart.
struct TExtremes
{
    double Min = INF, Max = -INF;
};

TExtremes ExtremesOf(const double* v, int a, int b)
{
    double lo = INF, hi = -INF;
    int j = a;
#if defined(__SSE2__)
    __m128d loV = _mm_set1_pd(INF), hiV = _mm_set1_pd(-INF);
    __m128d loW = loV, hiW = hiV;
    for (; j + 4 <= b; j += 4) {
        const __m128d x = _mm_loadu_pd(v + j), y = _mm_loadu_pd(v + j + 2);
        loV = _mm_min_pd(x, loV);
        hiV = _mm_max_pd(x, hiV);
        loW = _mm_min_pd(y, loW);
        hiW = _mm_max_pd(y, hiW);
    }
    double lanes[4];
    _mm_storeu_pd(lanes, _mm_min_pd(loV, loW));
    lo = std::min(lanes[0], lanes[1]);
    _mm_storeu_pd(lanes + 2, _mm_max_pd(hiV, hiW));
    hi = std::max(lanes[2], lanes[3]);
#endif
    for (; j < b; ++j) {
        lo = v[j] < lo ? v[j] : lo;
        hi = v[j] > hi ? v[j] : hi;
    }
    return {lo, hi};
}

// The first index in [a, b) whose value equals x; b when none does.
int FirstEqual(const double* v, int a, int b, double x)
{
    int j = a;
#if defined(__SSE2__)
    const __m128d key = _mm_set1_pd(x);
    for (; j + 2 <= b; j += 2) {
        const int mask = _mm_movemask_pd(_mm_cmpeq_pd(_mm_loadu_pd(v + j), key));
        if (mask != 0) {
            return (mask & 1) ? j : j + 1;
        }
    }
#endif
    while (j < b && !(v[j] == x)) {
        ++j;
    }
    return j;
}

// Points whose times and values are asked of the memory ahead of the
// search for a column's end, which reads through the column's times and
// is followed by a read of its values: the processor's own read-ahead
// falls behind on a long series that is not in the cache.
constexpr int READ_AHEAD = 512;

// The first index in [a, b) whose time is at or after x; b when none is.
// The times rise, so this is a binary search's answer; read forward, the
// times stream in from memory where a search would wait for each probe.
int FirstAtOrAfter(const Timestamp* t, const double* v, int a, int b, double x)
{
    int j = a;
#if defined(__SSE2__)
    const __m128d key = _mm_set1_pd(x);
    for (; j + 4 <= b; j += 4) {
        const int ahead = j + std::min(READ_AHEAD, b - 1 - j);
        _mm_prefetch(reinterpret_cast<const char*>(t + ahead), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(v + ahead), _MM_HINT_T0);
        const __m128d p = _mm_cmpge_pd(_mm_loadu_pd(t + j), key);
        const __m128d q = _mm_cmpge_pd(_mm_loadu_pd(t + j + 2), key);
        if (_mm_movemask_pd(_mm_or_pd(p, q)) != 0) {
            break;
        }
    }
#endif
    while (j < b && t[j] < x) {
        ++j;
    }
    return j;
}

// What a share of the points gives: the kept indices of its columns and
// where the runs break, as the general scan would keep them from a point
// that starts a column's group, and its values' extremes and spacings.
struct TShare
{
    std::vector<int> Kept;
    // A run starts at the point (first) before Kept[second].
    std::vector<std::pair<int, std::size_t>> Breaks;
    TExtremes Values;
    TGaps Gaps;
};

// The groups of points a..b-1: a starts a group, b (or the end) another.
// A spacing beyond breakGap breaks a run; anyBreak tells whether one does.
// Without breaks the spacings are gathered on the way (those of a..b-1,
// each to the point before, but for the first point's).
void ReduceShare(const Timestamp* t, const double* v, int first, int a, int b,
                 const TColumnTimes& cols, double breakGap, bool anyBreak, TShare& out)
{
    out = {};
    for (int g = a; g < b;) {
        if (anyBreak && g > first && t[g] - t[g - 1] > breakGap) {
            out.Breaks.emplace_back(g, out.Kept.size());
        }
        const long long column = cols.ColumnOf(t[g]);
        const double from = cols.TimeOf(column), to = cols.TimeOf(column + 1);
        // The times rise: once one is at or after the column's start, so
        // are all the others. (Should they not, the spacings tell, and
        // nothing found here is used.)
        int end = g + 1;
        if (end < b && t[end] >= from) {
            end = FirstAtOrAfter(t, v, end, b, to);
        }
        if (anyBreak) {
            for (int j = g + 1; j < end; ++j) {
                if (t[j] - t[j - 1] > breakGap) {
                    end = j;
                    break;
                }
            }
        } else {
            const TGaps gaps = GapsOf(t, std::max(g, first + 1), end);
            out.Gaps.MinGap = std::min(out.Gaps.MinGap, gaps.MinGap);
            out.Gaps.MaxGap = std::max(out.Gaps.MaxGap, gaps.MaxGap);
            out.Gaps.Rising = out.Gaps.Rising && gaps.Rising;
        }
        const TExtremes x = ExtremesOf(v, g, end);
        out.Values.Min = x.Min < out.Values.Min ? x.Min : out.Values.Min;
        out.Values.Max = x.Max > out.Values.Max ? x.Max : out.Values.Max;
        // A group whose first value is no number keeps it as its lowest and
        // highest; else the first point with the extreme value is kept.
        int low = g, high = g;
        if (!std::isnan(v[g]) && end - g > 1) {
            low = FirstEqual(v, g, end, x.Min);
            high = FirstEqual(v, g, end, x.Max);
        }
        int kept[4] = {g, low, high, end - 1};
        std::sort(std::begin(kept), std::end(kept));
        out.Kept.push_back(kept[0]);
        for (int k = 1; k < 4; ++k) {
            if (kept[k] != kept[k - 1]) {
                out.Kept.push_back(kept[k]);
            }
        }
        g = end;
    }
}

// Below this many points one thread does it all: starting threads would
// cost more than they save. Above, the points are shared out in a few more
// shares than there are threads, to even out the threads' pace.
constexpr int SHARED_POINTS = 200000;
constexpr unsigned SHARES = 8;

// Where the points can be shared out: first, last + 1 and between them
// indices whose time is at or after the start of the column after the
// point before's. Rising times put every earlier group in an earlier
// column, whose end the index's time has passed: each starts a group
// whatever came before it.
std::vector<int> ShareStarts(const Timestamp* t, int first, int last, const TColumnTimes& cols,
                             unsigned shares)
{
    std::vector<int> starts{first};
    const long long n = last - first + 1;
    for (unsigned k = 1; k < shares; ++k) {
        const int m = first + static_cast<int>(n * k / shares);
        if (m <= starts.back()) {
            continue;
        }
        const double next = cols.TimeOf(cols.ColumnOf(t[m]) + 1);
        // Halving, which ends on any times (that do not rise, too).
        int at = m, above = last + 1;
        while (at < above) {
            const int middle = at + (above - at) / 2;
            if (t[middle] < next) {
                at = middle + 1;
            } else {
                above = middle;
            }
        }
        if (at > starts.back() && at <= last &&
            t[at] >= cols.TimeOf(cols.ColumnOf(t[at - 1]) + 1)) {
            starts.push_back(at);
        }
    }
    starts.push_back(last + 1);
    return starts;
}

// Every share reduced, by the calling thread and whatever helpers join
// in, after alongside() on the calling thread.
void ReduceShares(const Timestamp* t, const double* v, int first, const std::vector<int>& starts,
                  const TColumnTimes& cols, double breakGap, bool anyBreak,
                  std::vector<TShare>& shares, const std::function<void()>& alongside)
{
    shares.resize(starts.size() - 1);
    // One share wants no helpers: none are started for it.
    if (shares.size() == 1) {
        ReduceShare(t, v, first, starts[0], starts[1], cols, breakGap, anyBreak, shares[0]);
        alongside();
        return;
    }
    TGraphHelpers::Instance().Run(
        shares.size(),
        [&](std::size_t k) {
            ReduceShare(t, v, first, starts[k], starts[k + 1], cols, breakGap, anyBreak, shares[k]);
        },
        alongside);
}

// The smallest (greatest) value as the general scan finds it: the first
// value, when it is no number; else the first value equal to the extreme,
// which matters only for the sign of a zero.
double ExtremeInOrder(const double* v, int first, int last, double extreme)
{
    if (std::isnan(v[first])) {
        return v[first];
    }
    if (extreme != 0) {
        return extreme;
    }
    return v[FirstEqual(v, first, last + 1, extreme)];
}

} // namespace

TColumnTimes::TColumnTimes(const TGraphLayout& g, double scale, double offset)
    : m_x0(g.Plot.left()), m_kx(g.Plot.width() / (g.T1 - g.T0)), m_t0(g.T0), m_scale(scale),
      m_offset(offset)
{}

bool TColumnTimes::Rising() const
{
    return std::isfinite(m_x0) && std::isfinite(m_t0) && std::isfinite(m_offset) && m_kx > 0 &&
           std::isfinite(m_kx) && m_scale > 0 && std::isfinite(m_scale);
}

bool ScanRisingPoints(const Timestamp* t, const double* v, int first, int last,
                      const TColumnTimes& cols, TGraphLayout& g, TPointStats& stats, bool sum)
{
    if (!cols.Rising()) {
        return false;
    }
    const bool shared = last - first + 1 >= SHARED_POINTS && TGraphHelpers::Instance().Count() > 0;
    const std::vector<int> starts = ShareStarts(t, first, last, cols, shared ? SHARES : 1);
    std::vector<TShare> reduced;
    double total = sum ? v[first] : std::numeric_limits<double>::quiet_NaN();
    // Added in order: the last bits of the average must not depend on how
    // the points are shared out. One add waits for the one before, so this
    // is the slowest part of a long scan: done only when asked for.
    auto addUp = [&] {
        if (!sum) {
            return;
        }
        for (int j = first + 1; j <= last; ++j) {
            total += v[j];
        }
    };
    // Optimistic: no breaks, which the spacings found on the way confirm.
    ReduceShares(t, v, first, starts, cols, INF, false, reduced, addUp);
    TGaps gaps;
    for (const TShare& share : reduced) {
        gaps.MinGap = std::min(gaps.MinGap, share.Gaps.MinGap);
        gaps.MaxGap = std::max(gaps.MaxGap, share.Gaps.MaxGap);
        gaps.Rising = gaps.Rising && share.Gaps.Rising;
    }
    if (!gaps.Rising) {
        return false;
    }
    const double breakGap = gaps.MinGap < INF ? 2.5 * gaps.MinGap : INF;
    if (gaps.MaxGap > breakGap) {
        ReduceShares(t, v, first, starts, cols, breakGap, true, reduced, [] {});
    }

    g.Runs.clear();
    g.ReducedIndices.clear();
    g.ReducedRunStarts.assign(1, 0);
    TExtremes values;
    int runStart = first;
    for (const TShare& share : reduced) {
        const std::size_t before = g.ReducedIndices.size();
        for (const auto& [at, keptBefore] : share.Breaks) {
            g.Runs.push_back({runStart, at - 1});
            g.ReducedRunStarts.push_back(before + keptBefore);
            runStart = at;
        }
        g.ReducedIndices.insert(g.ReducedIndices.end(), share.Kept.begin(), share.Kept.end());
        values.Min = share.Values.Min < values.Min ? share.Values.Min : values.Min;
        values.Max = share.Values.Max > values.Max ? share.Values.Max : values.Max;
    }
    g.Runs.push_back({runStart, last});
    g.ReducedRunStarts.push_back(g.ReducedIndices.size());

    stats.Sum = total;
    stats.MinV = ExtremeInOrder(v, first, last, values.Min);
    stats.MaxV = ExtremeInOrder(v, first, last, values.Max);
    stats.MinGap = gaps.MinGap;
    return true;
}

} // namespace ombrel
