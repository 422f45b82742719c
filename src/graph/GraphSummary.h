#pragma once
// TGraphSummary: what a scan of each block of 64 consecutive points of a
// growing series would find (sum, extremes and where they are, smallest
// and largest spacing, whether the times rise), kept up to date point by
// point as the series grows. With it a picture of a long live series reads
// a summary per block and the points of the few blocks that cross a pixel
// column's edge, not every point. It stores no points itself.

#include "Timestamp.h"

#include <vector>

namespace ombrel {

struct TGraphBlock
{
    double Sum = 0;
    // Extremes of the values that are numbers (+inf and -inf when none),
    // and the first index of each.
    double MinV = 0, MaxV = 0;
    int MinAt = 0, MaxAt = 0;
    // Smallest positive spacing inside the block (+inf when none) and the
    // largest spacing.
    double MinGap = 0, MaxGap = 0;
    // Every time at least the one before it.
    bool Rising = true;
};

class TGraphSummary
{
public:
    static constexpr int BLOCK = 64;

    // Takes point index (the next one, index == count before) into its
    // block.
    void Add(const Timestamp* times, const double* values, int index);
    void Clear() { std::vector<TGraphBlock>().swap(m_blocks); }

    // Block b covers the points b * BLOCK .. b * BLOCK + BLOCK - 1; the last
    // block may cover fewer.
    const std::vector<TGraphBlock>& Blocks() const { return m_blocks; }

private:
    std::vector<TGraphBlock> m_blocks;
};

} // namespace ombrel
