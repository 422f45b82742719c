#include "GraphColumnScan.h"

#include "GraphReduce.h"

#include <algorithm>
#include <cmath>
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

// What a share of the points gives: the kept indices of its columns and
// where the runs break, as the general scan would keep them from a point
// that starts a column's group.
struct TShare
{
    std::vector<int> Kept;
    // A run starts at the point (first) before Kept[second].
    std::vector<std::pair<int, std::size_t>> Breaks;
    TExtremes Values;
};

// The groups of points a..b-1: a starts a group, b (or the end) another.
// A spacing beyond breakGap breaks a run; anyBreak tells whether one does.
void ReduceShare(const Timestamp* t, const double* v, int first, int a, int b,
                 const TColumnTimes& cols, double breakGap, bool anyBreak, TShare& out)
{
    out.Kept.clear();
    out.Breaks.clear();
    out.Values = {};
    for (int g = a; g < b;) {
        if (anyBreak && g > first && t[g] - t[g - 1] > breakGap) {
            out.Breaks.emplace_back(g, out.Kept.size());
        }
        const long long column = cols.ColumnOf(t[g]);
        const double from = cols.TimeOf(column), to = cols.TimeOf(column + 1);
        // The times rise: once one is at or after the column's start, so
        // are all the others.
        int end = g + 1;
        if (end < b && t[end] >= from) {
            end = static_cast<int>(std::lower_bound(t + end, t + b, to) - t);
        }
        if (anyBreak) {
            for (int j = g + 1; j < end; ++j) {
                if (t[j] - t[j - 1] > breakGap) {
                    end = j;
                    break;
                }
            }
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
                      const TColumnTimes& cols, TGraphLayout& g, TPointStats& stats)
{
    if (!cols.Rising()) {
        return false;
    }
    const TGaps gaps = GapsOf(t, first + 1, last + 1);
    if (!gaps.Rising) {
        return false;
    }
    const double breakGap = gaps.MinGap < INF ? 2.5 * gaps.MinGap : INF;
    const bool anyBreak = gaps.MaxGap > breakGap;

    TShare share;
    ReduceShare(t, v, first, first, last + 1, cols, breakGap, anyBreak, share);

    // Added in order: the last bits of the average must not depend on how
    // the scan is split.
    double sum = v[first];
    for (int j = first + 1; j <= last; ++j) {
        sum += v[j];
    }

    g.Runs.clear();
    g.ReducedRunStarts.assign(1, 0);
    int runStart = first;
    for (const auto& [at, keptBefore] : share.Breaks) {
        g.Runs.push_back({runStart, at - 1});
        g.ReducedRunStarts.push_back(keptBefore);
        runStart = at;
    }
    g.Runs.push_back({runStart, last});
    g.ReducedRunStarts.push_back(share.Kept.size());
    g.ReducedIndices = std::move(share.Kept);

    stats.Sum = sum;
    stats.MinV = ExtremeInOrder(v, first, last, share.Values.Min);
    stats.MaxV = ExtremeInOrder(v, first, last, share.Values.Max);
    stats.MinGap = gaps.MinGap;
    return true;
}

} // namespace ombrel
