#pragma once
// The straightforward way to draw the data: per run one area path and one
// line path through every point, a rectangle for a lone point. Kept beside
// the tests (and compiled into the benchmark) as the picture the fast
// drawing must look like.

#include "GraphDraw.h"

namespace ombrel::graphtest {

void PaintDataReference(QPainter& painter, const TGraphLayout& layout, const TGraphColors& colors,
                        const Timestamp* times, const double* values);

} // namespace ombrel::graphtest
