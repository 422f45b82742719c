#pragma once
// The points of a read capture as their bits, for the reader tests that
// compare one way of reading with another.

#include "CaptureFileReader.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace ombrel::test {

// Every point as its bits, so -0.0 and 0.0, or two NaNs, are told apart.
inline std::vector<std::uint64_t> Bits(const CapturePoints& points)
{
    std::vector<std::uint64_t> bits;
    for (std::size_t i = 0; i < points.times.size(); ++i) {
        bits.push_back(std::bit_cast<std::uint64_t>(points.times[i]));
        bits.push_back(std::bit_cast<std::uint64_t>(points.values[i]));
    }
    return bits;
}

} // namespace ombrel::test
