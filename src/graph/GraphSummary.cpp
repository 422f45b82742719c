/*
 * Folds each new point of a series into running figures for its block. That block is taken as the
 * last one, not looked up, so points must come in order from index 0.
 */
#include "GraphSummary.h"

#include <cmath>
#include <limits>

namespace ombrel {

void TGraphSummary::Add(const Timestamp* times, const double* values, int index)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double v = values[index];
    if (index % BLOCK == 0) {
        TGraphBlock block;
        block.Sum = v;
        const bool number = !std::isnan(v);
        block.MinV = number ? v : inf;
        block.MaxV = number ? v : -inf;
        block.MinAt = block.MaxAt = index;
        block.MinGap = inf;
        block.MaxGap = -inf;
        block.Rising = !std::isnan(times[index]);
        m_blocks.push_back(block);
        return;
    }
    TGraphBlock& block = m_blocks.back();
    block.Sum += v;
    if (v < block.MinV) {
        block.MinV = v;
        block.MinAt = index;
    }
    if (v > block.MaxV) {
        block.MaxV = v;
        block.MaxAt = index;
    }
    // Only gaps inside a block count: the one from point 63 to 64 enters neither block.
    const double d = times[index] - times[index - 1];
    if (d > 0 && d < block.MinGap) {
        block.MinGap = d;
    }
    if (d > block.MaxGap) {
        block.MaxGap = d;
    }
    // Written negated so that a NaN gap also clears Rising.
    if (!(d >= 0)) {
        block.Rising = false;
    }
}

} // namespace ombrel
