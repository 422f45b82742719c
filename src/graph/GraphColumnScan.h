#pragma once
// The scan of visible points whose times never fall back, column by column:
// each pixel column's points are found by binary search on the times and
// reduced with plain loops over the column, where the general scan looks at
// every point in turn. It keeps what the general scan keeps, point for
// point, and sums the values in the same order; times that fall back (or
// are not numbers) leave it to the general scan.

#include "GraphLayout.h"
#include "GraphReduce.h"

namespace ombrel {

// Where the device columns lie in time, so that the scans compare times
// only.
class TColumnTimes
{
public:
    TColumnTimes(const TGraphLayout& g, double scale, double offset);

    double XOf(Timestamp t) const { return m_x0 + (t - m_t0) * m_kx; }
    long long ColumnOf(Timestamp t) const { return DeviceColumnOf(XOf(t), m_scale, m_offset); }
    // The time at which a column starts.
    double TimeOf(long long column) const
    {
        return m_t0 + ((static_cast<double>(column) - m_offset) / m_scale - m_x0) / m_kx;
    }
    // Both mappings finite and rising, so that later times never fall in
    // earlier columns.
    bool Rising() const;

private:
    double m_x0, m_kx, m_t0, m_scale, m_offset;
};

struct TPointStats
{
    double Sum = 0, MinV = 0, MaxV = 0;
    double MinGap = 0; // +inf when no spacing is positive
};

// The scan of points first..last (first < last) into g's Runs and reduced
// indices, and their statistics into stats, as the general scan finds them;
// without sum, stats.Sum is not a number and the points are not added up.
// Returns false, with g and stats unspecified, when a time falls back or is
// not a number, or the columns do not rise with time.
bool ScanRisingPoints(const Timestamp* t, const double* v, int first, int last,
                      const TColumnTimes& cols, TGraphLayout& g, TPointStats& stats,
                      bool sum = true);

} // namespace ombrel
