#pragma once
// TGraphSeries: the points of one graph in memory, two parallel arrays of
// equal length (the capacity) and a count of valid points. It only stores
// and grows; the visible window is TGraphSpan's business and drawing is
// DrawRfiGraph's. Times are kept in the order they were added, unchecked.
// It keeps a summary of every block of points, which lets a picture of a
// long series skip reading most of its points.

#include "GraphSummary.h"
#include "Timestamp.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ombrel {

class TGraphSeries
{
public:
    // The capacity the arrays start with on the first point.
    static constexpr int MIN_CAPACITY = 256;

    // Appends a point; when the arrays are full they grow to twice the count
    // (at least MIN_CAPACITY), keeping every point.
    void Add(Timestamp time, double value);
    // Forgets every point and releases both arrays.
    void Clear();

    std::int32_t Count() const { return FGraphCount; }
    std::size_t Capacity() const { return FGraphValues.size(); }
    // The arrays, valid for Count() entries; pass them to TGraphSpan and
    // DrawRfiGraph.
    const Timestamp* Times() const { return FGraphTimes.data(); }
    const double* Values() const { return FGraphValues.data(); }
    const TGraphSummary& Summary() const { return FSummary; }

private:
    std::vector<Timestamp> FGraphTimes;
    std::vector<double> FGraphValues;
    std::int32_t FGraphCount = 0;
    TGraphSummary FSummary;
};

} // namespace ombrel
