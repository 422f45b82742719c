/*
 * Appends points to two parallel arrays sized to the capacity, so only the count tells which
 * entries are valid, and passes each new point to the block summary.
 */
#include "GraphSeries.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace ombrel {

void TGraphSeries::Add(Timestamp time, double value)
{
    if (FGraphCount == std::numeric_limits<std::int32_t>::max()) {
        throw std::length_error("The graph series is full.");
    }
    // An empty series has 0 >= 0 and gets 256 entries; a full 256 grows to 512.
    if (static_cast<std::size_t>(FGraphCount) >= FGraphValues.size()) {
        // Computed wide so that doubling a count above 2^30 cannot overflow.
        const std::size_t capacity = std::max<std::size_t>(
            2 * static_cast<std::size_t>(FGraphCount), static_cast<std::size_t>(MIN_CAPACITY));
        FGraphTimes.resize(capacity);
        // Grown last because the check above reads this size: if this allocation throws, the next
        // call tries again.
        FGraphValues.resize(FGraphTimes.size());
    }
    FGraphTimes[FGraphCount] = time;
    FGraphValues[FGraphCount] = value;
    FSummary.Add(FGraphTimes.data(), FGraphValues.data(), FGraphCount);
    ++FGraphCount;
}

void TGraphSeries::Clear()
{
    FGraphCount = 0;
    FSummary.Clear();
    // Release the memory, not just the contents.
    std::vector<Timestamp>().swap(FGraphTimes);
    std::vector<double>().swap(FGraphValues);
}

} // namespace ombrel
