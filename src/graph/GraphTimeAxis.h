#pragma once
// The time axis of a graph picture: its step, its lines and their labels.
// Ranges up to some days get clock and date labels on whole multiples of a
// TIME_STEPS step; longer ones get dated lines on calendar boundaries
// (DATE_STEPS), as coarse as their measured labels need to keep apart.

#include "GraphLayout.h"

namespace ombrel {

// Fills StepSec, DateStep and TimeTicks of a layout whose time range, plot,
// panel and scale are set.
void LayoutTimeGrid(const TGraphTextMetrics& m, TGraphLayout& g);

} // namespace ombrel
