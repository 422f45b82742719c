#include "GraphStatistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ombrel {

namespace {

// Below this many values a copy and nth_element per rank is quicker than
// the histogram passes.
constexpr int DIRECT_SELECTION_LIMIT = 1 << 16;
constexpr int BINS = 1 << 16;

// The values of the given 0-based ranks (ascending) of a copy, by
// nth_element on the part above the rank found before.
void SelectDirect(std::vector<double> copy, const std::vector<std::int64_t>& ranks,
                  std::vector<double>& out)
{
    auto from = copy.begin();
    for (std::size_t k = 0; k < ranks.size(); ++k) {
        const auto at = copy.begin() + ranks[k];
        if (k > 0 && ranks[k] == ranks[k - 1]) {
            out[k] = out[k - 1];
            continue;
        }
        std::nth_element(from, at, copy.end());
        out[k] = *at;
        from = at + 1;
    }
}

// The same ranks in three passes that keep only the values of the few
// histogram bins the ranks fall in. The bin of a value is monotone in the
// value, so a rank's value is the rank-within-its-bin'th of that bin's.
void SelectByHistogram(const double* values, int n, double minV, double maxV,
                       const std::vector<std::int64_t>& ranks, std::vector<double>& out)
{
    const double perBin = BINS / (maxV - minV);
    auto binOf = [&](double v) {
        const auto b = static_cast<int>((v - minV) * perBin);
        return std::clamp(b, 0, BINS - 1);
    };
    std::vector<std::int64_t> counts(BINS, 0);
    for (int i = 0; i < n; ++i)
        ++counts[static_cast<std::size_t>(binOf(values[i]))];

    // The bin of each rank, and the rank inside it.
    std::vector<int> rankBin(ranks.size());
    std::vector<std::int64_t> rankInBin(ranks.size());
    {
        std::int64_t below = 0;
        int bin = 0;
        for (std::size_t k = 0; k < ranks.size(); ++k) {
            while (below + counts[static_cast<std::size_t>(bin)] <= ranks[k]) {
                below += counts[static_cast<std::size_t>(bin)];
                ++bin;
            }
            rankBin[k] = bin;
            rankInBin[k] = ranks[k] - below;
        }
    }
    std::vector<std::int8_t> slotOf(BINS, -1);
    std::vector<std::vector<double>> kept;
    for (int bin : rankBin) {
        if (slotOf[static_cast<std::size_t>(bin)] < 0) {
            slotOf[static_cast<std::size_t>(bin)] = static_cast<std::int8_t>(kept.size());
            kept.emplace_back();
            kept.back().reserve(static_cast<std::size_t>(counts[static_cast<std::size_t>(bin)]));
        }
    }
    for (int i = 0; i < n; ++i) {
        const std::int8_t slot = slotOf[static_cast<std::size_t>(binOf(values[i]))];
        if (slot >= 0)
            kept[static_cast<std::size_t>(slot)].push_back(values[i]);
    }
    for (std::size_t k = 0; k < ranks.size(); ++k) {
        std::vector<double>& bin =
            kept[static_cast<std::size_t>(slotOf[static_cast<std::size_t>(rankBin[k])])];
        const auto at = bin.begin() + rankInBin[k];
        std::nth_element(bin.begin(), at, bin.end());
        out[k] = *at;
    }
}

} // namespace

std::vector<double> ExactQuantiles(const double* values, int n, const std::vector<double>& ps)
{
    std::vector<double> result;
    if (n <= 0)
        return result;
    // Every quantile needs the two ranks around (n - 1) * p.
    std::vector<std::int64_t> ranks;
    for (double p : ps) {
        const double h = (n - 1) * std::clamp(p, 0.0, 1.0);
        const auto low = static_cast<std::int64_t>(std::floor(h));
        ranks.push_back(low);
        ranks.push_back(std::min<std::int64_t>(low + 1, n - 1));
    }
    std::vector<std::int64_t> sorted = ranks;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<double> rankValues(sorted.size());

    double minV = std::numeric_limits<double>::infinity();
    double maxV = -minV;
    bool finite = true;
    for (int i = 0; i < n; ++i) {
        minV = std::min(minV, values[i]);
        maxV = std::max(maxV, values[i]);
        finite = finite && std::isfinite(values[i]);
    }
    if (n < DIRECT_SELECTION_LIMIT || !finite || !(maxV > minV) ||
        !std::isfinite(BINS / (maxV - minV))) {
        if (finite && !(maxV > minV)) {
            std::fill(rankValues.begin(), rankValues.end(), minV);
        } else {
            SelectDirect(std::vector<double>(values, values + n), sorted, rankValues);
        }
    } else {
        SelectByHistogram(values, n, minV, maxV, sorted, rankValues);
    }

    auto valueOfRank = [&](std::int64_t rank) {
        return rankValues[static_cast<std::size_t>(
            std::lower_bound(sorted.begin(), sorted.end(), rank) - sorted.begin())];
    };
    for (std::size_t q = 0; q < ps.size(); ++q) {
        const double h = (n - 1) * std::clamp(ps[q], 0.0, 1.0);
        const double below = valueOfRank(ranks[2 * q]);
        const double above = valueOfRank(ranks[2 * q + 1]);
        const double fraction = h - std::floor(h);
        result.push_back(fraction == 0 ? below : below + fraction * (above - below));
    }
    return result;
}

double UsualPeriod(const Timestamp* times, int count)
{
    constexpr int SAMPLES = 1024;
    std::vector<double> gaps;
    const int available = count - 1;
    if (available <= 0)
        return 0;
    const int taken = std::min(available, SAMPLES);
    for (int k = 0; k < taken; ++k) {
        const int i = 1 + static_cast<int>(static_cast<std::int64_t>(k) * available / taken);
        const double gap = times[i] - times[i - 1];
        if (gap > 0)
            gaps.push_back(gap);
    }
    if (gaps.empty())
        return 0;
    return ExactQuantiles(gaps.data(), static_cast<int>(gaps.size()), {0.5}).front();
}

TRangeStatistics ComputeRangeStatistics(const Timestamp* times, const double* values, int first,
                                        int last, std::optional<double> level, double usualPeriod)
{
    TRangeStatistics s;
    if (last < first)
        return s;
    s.Points = last - first + 1;
    const double* v = values + first;
    double sum = 0;
    s.Min = s.Max = v[0];
    for (int i = 0; i < s.Points; ++i) {
        sum += v[i];
        s.Min = std::min(s.Min, v[i]);
        s.Max = std::max(s.Max, v[i]);
    }
    s.Mean = sum / s.Points;
    const std::vector<double> q = ExactQuantiles(v, s.Points, {0.1, 0.5, 0.9});
    s.P10 = q[0];
    s.Median = q[1];
    s.P90 = q[2];

    if (!level)
        return s;
    s.HasLevel = true;
    s.Level = *level;
    int pointsAbove = 0;
    for (int i = first; i <= last; ++i) {
        const double period =
            i == 0 ? usualPeriod : std::clamp(times[i] - times[i - 1], 0.0, usualPeriod);
        s.TimeCovered += period;
        if (values[i] > *level) {
            s.TimeAbove += period;
            ++pointsAbove;
            if (i > first && !(values[i - 1] > *level))
                ++s.Crossings;
        }
    }
    s.PercentAbove =
        s.TimeCovered > 0 ? 100.0 * s.TimeAbove / s.TimeCovered : 100.0 * pointsAbove / s.Points;
    return s;
}

} // namespace ombrel
