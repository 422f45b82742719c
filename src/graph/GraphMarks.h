#pragma once
// Event marks on a graph picture: a vertical line at each mark's time with
// its label near the top of the plot. Labels stay inside the plot; marks
// close together take rows one below the other, and a label that finds no
// room is shortened with an ellipsis or, at the last, left out (the line
// stays). A mark outside the time axis is not drawn. Pure arithmetic, as
// the rest of the layout.

#include "GraphColors.h"
#include "Timestamp.h"

#include <QRectF>
#include <QString>
#include <vector>

namespace ombrel {

struct TGraphLayout;
class TGraphTextMetrics;
struct TGridLine;
struct TGraphText;

// One mark as the picture takes it: its time (UTC) and the label to show.
struct TGraphMark
{
    Timestamp T = 0;
    QString Label;
};

using TGraphMarks = std::vector<TGraphMark>;

// The most label rows the marks take below the plot's top.
inline constexpr int MARK_LABEL_ROWS = 3;

// Lays out the marks over the plot of a finished layout g into g.Marks.
void LayoutMarks(const TGraphMarks& marks, const TGraphTextMetrics& m, TGraphLayout& g);

// The longest start of text that fits maxWidth with "…" after it (the
// whole text when it fits as it is); empty when not even "…" fits.
QString ElideToWidth(const QString& text, double maxWidth, const TGraphTextMetrics& m);

} // namespace ombrel
