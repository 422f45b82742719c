#include "GraphStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>

namespace ombrel {

namespace {

// Below this many values a copy and nth_element per rank is quicker than
// the histogram.
constexpr int DIRECT_SELECTION_LIMIT = 1 << 16;

// The histogram's bins: 1/64 dB wide from -256 dBm to +64 dBm, finer than
// the tenths a capture holds, with everything below or above in the end
// bins. The bins are fixed, so that the histogram is counted in the same
// pass as the sum and the extremes; a bin is monotone in the value, so the
// value of a rank is a rank within its bin.
constexpr double BIN_LOW = -256;
constexpr double BINS_PER_DB = 64;
constexpr int BINS = 320 * 64;
// Counts kept in this many copies, so that a run of values in one bin does
// not wait on its own counter.
constexpr int LANES = 4;

// Long windows are scanned in this many pieces at once.
constexpr int MAX_PIECES = 4;
constexpr int MIN_PIECE = 1 << 20;

// Runs work(piece, begin, end) over [0, n) in up to MAX_PIECES pieces, the
// first on the calling thread.
template <class Work> int ForPieces(int n, Work work)
{
    const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int pieces = std::clamp(n / MIN_PIECE, 1, std::min(MAX_PIECES, hardware));
    std::vector<std::thread> helpers;
    auto bound = [&](int k) { return static_cast<int>(static_cast<std::int64_t>(n) * k / pieces); };
    for (int k = 1; k < pieces; ++k)
        helpers.emplace_back([&, k] { work(k, bound(k), bound(k + 1)); });
    work(0, 0, bound(1));
    for (std::thread& helper : helpers)
        helper.join();
    return pieces;
}

inline int BinOf(double v)
{
    const double x = (v - BIN_LOW) * BINS_PER_DB;
    // A NaN goes to bin 0 (and the sum tells that the values are not all
    // numbers).
    if (!(x >= 0))
        return 0;
    if (x >= BINS - 1)
        return BINS - 1;
    return static_cast<int>(x);
}

// One pass over the values: sum, extremes and, for a long window, the
// histogram; n > 0.
struct TValueScan
{
    double Sum = 0, Min = 0, Max = 0;
    std::vector<std::int64_t> Counts; // empty for a short window

    static TValueScan Of(const double* v, int n)
    {
        std::vector<TValueScan> pieces(MAX_PIECES);
        const int used = ForPieces(n, [&](int k, int begin, int end) {
            pieces[static_cast<std::size_t>(k)].ScanPiece(v + begin, end - begin,
                                                          n >= DIRECT_SELECTION_LIMIT);
        });
        TValueScan all = std::move(pieces[0]);
        for (int k = 1; k < used; ++k) {
            const TValueScan& piece = pieces[static_cast<std::size_t>(k)];
            all.Sum += piece.Sum;
            all.Min = std::min(all.Min, piece.Min);
            all.Max = std::max(all.Max, piece.Max);
            for (std::size_t b = 0; b < all.Counts.size(); ++b)
                all.Counts[b] += piece.Counts[b];
        }
        return all;
    }

    void ScanPiece(const double* v, int n, bool histogram)
    {
        double sum[LANES] = {};
        double lo[LANES], hi[LANES];
        std::fill(lo, lo + LANES, v[0]);
        std::fill(hi, hi + LANES, v[0]);
        std::vector<std::uint32_t> lanes(histogram ? std::size_t{LANES} * BINS : 0, 0);
        int i = 0;
        for (; i + LANES <= n; i += LANES) {
            for (int k = 0; k < LANES; ++k) {
                const double x = v[i + k];
                sum[k] += x;
                lo[k] = x < lo[k] ? x : lo[k];
                hi[k] = x > hi[k] ? x : hi[k];
                if (histogram)
                    ++lanes[static_cast<std::size_t>(k * BINS + BinOf(x))];
            }
        }
        for (; i < n; ++i) {
            sum[0] += v[i];
            lo[0] = v[i] < lo[0] ? v[i] : lo[0];
            hi[0] = v[i] > hi[0] ? v[i] : hi[0];
            if (histogram)
                ++lanes[static_cast<std::size_t>(BinOf(v[i]))];
        }
        Sum = (sum[0] + sum[1]) + (sum[2] + sum[3]);
        Min = std::min({lo[0], lo[1], lo[2], lo[3]});
        Max = std::max({hi[0], hi[1], hi[2], hi[3]});
        if (histogram) {
            Counts.assign(BINS, 0);
            for (int k = 0; k < LANES; ++k)
                for (int b = 0; b < BINS; ++b)
                    Counts[static_cast<std::size_t>(b)] +=
                        lanes[static_cast<std::size_t>(k * BINS + b)];
        }
    }
};

// The 0-based ranks two per quantile (those around (n - 1) * p), and what
// is needed to find their values.
class TRankSelection
{
public:
    TRankSelection(int n, const std::vector<double>& ps) : m_n(n), m_ps(ps)
    {
        for (double p : ps) {
            const double h = (n - 1) * std::clamp(p, 0.0, 1.0);
            const auto low = static_cast<std::int64_t>(std::floor(h));
            m_ranks.push_back(low);
            m_ranks.push_back(std::min<std::int64_t>(low + 1, n - 1));
        }
        m_sorted = m_ranks;
        std::sort(m_sorted.begin(), m_sorted.end());
        m_sorted.erase(std::unique(m_sorted.begin(), m_sorted.end()), m_sorted.end());
        m_values.resize(m_sorted.size());
    }

    // Chooses how: by the histogram when the scan counted one and the
    // values are all numbers, else by a copy.
    void Plan(const TValueScan& scan)
    {
        m_byHistogram = !scan.Counts.empty() && std::isfinite(scan.Sum);
        m_allEqual = std::isfinite(scan.Sum) && !(scan.Max > scan.Min);
        m_min = scan.Min;
        if (!m_byHistogram || m_allEqual)
            return;
        std::int64_t below = 0;
        int bin = 0;
        for (std::int64_t rank : m_sorted) {
            while (below + scan.Counts[static_cast<std::size_t>(bin)] <= rank) {
                below += scan.Counts[static_cast<std::size_t>(bin)];
                ++bin;
            }
            m_rankBin.push_back(bin);
            m_rankInBin.push_back(rank - below);
        }
        m_slotOf.assign(BINS, -1);
        for (int b : m_rankBin) {
            if (m_slotOf[static_cast<std::size_t>(b)] < 0) {
                m_slotOf[static_cast<std::size_t>(b)] = static_cast<std::int8_t>(m_kept.size());
                m_kept.emplace_back();
                m_kept.back().reserve(
                    static_cast<std::size_t>(scan.Counts[static_cast<std::size_t>(b)]));
            }
        }
    }

    // True when the values must be passed to Keep once more.
    bool NeedsValues() const { return m_byHistogram && !m_allEqual; }
    // The values of the ranks' bins, kept by one piece of the pass.
    using TKept = std::vector<std::vector<double>>;
    TKept NewKept() const { return TKept(m_kept.size()); }
    void Keep(TKept& kept, double v) const
    {
        const std::int8_t slot = m_slotOf[static_cast<std::size_t>(BinOf(v))];
        if (slot >= 0)
            kept[static_cast<std::size_t>(slot)].push_back(v);
    }
    void Merge(const TKept& kept)
    {
        for (std::size_t b = 0; b < kept.size(); ++b)
            m_kept[b].insert(m_kept[b].end(), kept[b].begin(), kept[b].end());
    }

    // The quantiles; values are needed only when selecting by a copy.
    std::vector<double> Finish(const double* values)
    {
        if (m_allEqual) {
            std::fill(m_values.begin(), m_values.end(), m_min);
        } else if (m_byHistogram) {
            for (std::size_t k = 0; k < m_sorted.size(); ++k) {
                std::vector<double>& bin = m_kept[static_cast<std::size_t>(
                    m_slotOf[static_cast<std::size_t>(m_rankBin[k])])];
                const auto at = bin.begin() + m_rankInBin[k];
                std::nth_element(bin.begin(), at, bin.end());
                m_values[k] = *at;
            }
        } else {
            // nth_element on the part above the rank found before.
            std::vector<double> copy(values, values + m_n);
            auto from = copy.begin();
            for (std::size_t k = 0; k < m_sorted.size(); ++k) {
                const auto at = copy.begin() + m_sorted[k];
                std::nth_element(from, at, copy.end());
                m_values[k] = *at;
                from = at + 1;
            }
        }
        std::vector<double> result;
        for (std::size_t q = 0; q < m_ps.size(); ++q) {
            const double h = (m_n - 1) * std::clamp(m_ps[q], 0.0, 1.0);
            const double below = ValueOfRank(m_ranks[2 * q]);
            const double above = ValueOfRank(m_ranks[2 * q + 1]);
            const double fraction = h - std::floor(h);
            result.push_back(fraction == 0 ? below : below + fraction * (above - below));
        }
        return result;
    }

private:
    double ValueOfRank(std::int64_t rank) const
    {
        return m_values[static_cast<std::size_t>(
            std::lower_bound(m_sorted.begin(), m_sorted.end(), rank) - m_sorted.begin())];
    }

    int m_n;
    std::vector<double> m_ps;
    std::vector<std::int64_t> m_ranks, m_sorted;
    std::vector<double> m_values;
    bool m_byHistogram = false, m_allEqual = false;
    double m_min = 0;
    std::vector<int> m_rankBin;
    std::vector<std::int64_t> m_rankInBin;
    std::vector<std::int8_t> m_slotOf;
    std::vector<std::vector<double>> m_kept;
};

} // namespace

std::vector<double> ExactQuantiles(const double* values, int n, const std::vector<double>& ps)
{
    if (n <= 0)
        return {};
    const TValueScan scan = TValueScan::Of(values, n);
    TRankSelection selection(n, ps);
    selection.Plan(scan);
    if (selection.NeedsValues()) {
        TRankSelection::TKept kept = selection.NewKept();
        for (int i = 0; i < n; ++i)
            selection.Keep(kept, values[i]);
        selection.Merge(kept);
    }
    return selection.Finish(values);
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
    const TValueScan scan = TValueScan::Of(v, s.Points);
    s.Min = scan.Min;
    s.Max = scan.Max;
    s.Mean = scan.Sum / s.Points;
    TRankSelection selection(s.Points, {0.1, 0.5, 0.9});
    selection.Plan(scan);
    const bool keep = selection.NeedsValues();

    // The second pass over the values serves the level and the selection
    // at once, in pieces.
    struct TPiece
    {
        double Covered = 0, TimeAbove = 0;
        int PointsAbove = 0, Crossings = 0;
        TRankSelection::TKept Kept;
    };
    std::vector<TPiece> pieces(MAX_PIECES);
    const double above = level.value_or(0);
    const int used = ForPieces(s.Points, [&](int k, int begin, int end) {
        TPiece& piece = pieces[static_cast<std::size_t>(k)];
        if (keep)
            piece.Kept = selection.NewKept();
        if (level) {
            // Summed in locals and stored once: pieces side by side in
            // memory would otherwise share cache lines on every point.
            double covered = 0, timeAbove = 0;
            int pointsAbove = 0, crossings = 0;
            // The window's first point is no crossing.
            bool previousAbove = begin == 0 || values[first + begin - 1] > above;
            for (int i = first + begin; i < first + end; ++i) {
                const double period =
                    i == 0 ? usualPeriod : std::clamp(times[i] - times[i - 1], 0.0, usualPeriod);
                const bool isAbove = values[i] > above;
                covered += period;
                timeAbove += isAbove ? period : 0;
                pointsAbove += isAbove;
                crossings += isAbove && !previousAbove;
                previousAbove = isAbove;
                if (keep)
                    selection.Keep(piece.Kept, values[i]);
            }
            piece.Covered = covered;
            piece.TimeAbove = timeAbove;
            piece.PointsAbove = pointsAbove;
            piece.Crossings = crossings;
        } else if (keep) {
            for (int i = begin; i < end; ++i)
                selection.Keep(piece.Kept, v[i]);
        }
    });
    int pointsAbove = 0;
    for (int k = 0; k < used; ++k) {
        const TPiece& piece = pieces[static_cast<std::size_t>(k)];
        s.TimeCovered += piece.Covered;
        s.TimeAbove += piece.TimeAbove;
        pointsAbove += piece.PointsAbove;
        s.Crossings += piece.Crossings;
        if (keep)
            selection.Merge(piece.Kept);
    }
    if (level) {
        s.HasLevel = true;
        s.Level = *level;
        s.PercentAbove = s.TimeCovered > 0 ? 100.0 * s.TimeAbove / s.TimeCovered
                                           : 100.0 * pointsAbove / s.Points;
    }
    const std::vector<double> q = selection.Finish(v);
    s.P10 = q[0];
    s.Median = q[1];
    s.P90 = q[2];
    return s;
}

} // namespace ombrel
