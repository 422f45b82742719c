#pragma once
// The two colour sets of graph pictures. Every colour is an opaque 32-bit
// ARGB value; the renderer picks one set per call and never mixes them.

#include <cstdint>

namespace ombrel {

struct TGraphColors
{
    std::uint32_t Bg;     // the whole canvas behind everything
    std::uint32_t Plot;   // fill of the plot area
    std::uint32_t Cell;   // border of the panel around plot, axes and legend
    std::uint32_t Frame;  // border of the plot area
    std::uint32_t Grid;   // value lines but the lowest, time lines not at midnight
    std::uint32_t Zero;   // the lowest value line
    std::uint32_t Date;   // time lines at midnight UTC
    std::uint32_t Fill;   // area under the data, single-point bars, legend swatch
    std::uint32_t Line;   // data line, legend swatch outline
    std::uint32_t Text;   // title and legend texts
    std::uint32_t Sub;    // value and time labels, "Times in UTC"
    std::uint32_t YLabel; // the rotated "dBm" caption
    std::uint32_t Muted;  // the empty-window message and the footer
    std::uint32_t Avg;    // dashed average line and its legend sample
    std::uint32_t Mark;   // event marks: their lines and labels
};

// A member of TGraphColors, so that a layout can name a colour role without
// choosing the set.
using TGraphColorRole = std::uint32_t TGraphColors::*;

inline constexpr TGraphColors GRAPH_LIGHT{
    0xFFF5F5F5, 0xFFFFFFFF, 0xFFC8C8C8, 0xFFB0B0B0, 0xFFE2E2E2, 0xFF999999, 0xFFF0A8A8, 0xFF00CF00,
    0xFF007A00, 0xFF222222, 0xFF333333, 0xFF555555, 0xFF888888, 0xFF1F4FD0, 0xFFB04A00,
};

inline constexpr TGraphColors GRAPH_DARK{
    0xFF1E1E1E, 0xFF262626, 0xFF3C3C3C, 0xFF555555, 0xFF353535, 0xFF777777, 0xFF9A4040, 0xFF00A800,
    0xFF5CE05C, 0xFFE6E6E6, 0xFFC8C8C8, 0xFFAAAAAA, 0xFF8A8A8A, 0xFF7FA8FF, 0xFFFFB347,
};

} // namespace ombrel
