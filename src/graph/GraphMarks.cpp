/*
 * Turns event marks into vertical lines across the plot, with labels stacked in a few rows at its
 * top. Marks inside the time range are taken from left to right, and each row remembers the spans
 * its labels occupy, so a later label sees what earlier ones took. A label that fits no row is
 * shortened to the widest free stretch or dropped, while its line stays. The time axis, plot
 * rectangle, scale and line height must be set in the layout beforehand.
 */
#include "GraphMarks.h"

#include "GraphLayout.h"

#include <algorithm>
#include <cmath>

namespace ombrel {

namespace {

constexpr char16_t ELLIPSIS = u'\u2026';

struct TSpan
{
    double Left = 0, Right = 0;
};

bool Overlaps(const std::vector<TSpan>& row, TSpan span, double gap)
{
    // Strict comparisons let labels exactly gap apart share a row: with a gap of 6, a label ending
    // at 50 admits one starting at 56.
    return std::any_of(row.begin(), row.end(), [&](const TSpan& taken) {
        return span.Left < taken.Right + gap && taken.Left < span.Right + gap;
    });
}

// The room in row from left on to the next label or limit; 0 when left
// itself is taken.
double RoomFrom(const std::vector<TSpan>& row, double left, double limit, double gap)
{
    double right = limit;
    for (const TSpan& taken : row) {
        if (left < taken.Right + gap && taken.Left - gap <= left)
            return 0;
        if (taken.Left - gap > left)
            right = std::min(right, taken.Left - gap);
    }
    // Negative when left lies beyond limit; the caller accepts only room above 0.
    return right - left;
}

} // namespace

QString ElideToWidth(const QString& text, double maxWidth, const TGraphTextMetrics& m)
{
    if (m.Width(text, TGraphFont::Label) <= maxWidth)
        return text;
    // The longest fitting start, found by halving: widths grow with length.
    qsizetype low = 0, high = text.size();
    const auto fits = [&](qsizetype n) {
        return m.Width(text.left(n) + ELLIPSIS, TGraphFont::Label) <= maxWidth;
    };
    // Not even the ellipsis fits: the empty result tells the caller to draw no label.
    if (!fits(0))
        return QString();
    while (low < high) {
        // Rounded up so that the search ends: with low 3 and high 4, mid is 4, whereas 3 would fit
        // and leave low unchanged forever.
        const qsizetype mid = (low + high + 1) / 2;
        if (fits(mid))
            low = mid;
        else
            high = mid - 1;
    }
    // Never half of a character that takes two units.
    if (low > 0 && text[low - 1].isHighSurrogate())
        --low;
    return text.left(low).trimmed() + ELLIPSIS;
}

void LayoutMarks(const TGraphMarks& marks, const TGraphTextMetrics& m, TGraphLayout& g)
{
    g.Marks.clear();
    // XOf divides by T1 - T0, so an empty or NaN range must stop here.
    if (marks.empty() || g.TooSmall || !(g.T1 > g.T0))
        return;
    const double s = g.Scale;
    const double pad = 3 * s;
    const double gap = 6 * s;
    const double rowH = g.LineH + 2 * s;
    const QRectF& plot = g.Plot;
    // Labels take at most the upper half of the plot.
    const int rows = std::clamp(static_cast<int>(std::floor(plot.height() / 2 / (rowH + s))), 0,
                                MARK_LABEL_ROWS);
    const double maxWidth = std::min(plot.width() * 0.4, 240.0 * s);
    const double minWidth = m.Width(QStringLiteral("Mm") + ELLIPSIS, TGraphFont::Label);
    std::vector<std::vector<TSpan>> taken(static_cast<std::size_t>(rows));

    std::vector<const TGraphMark*> order;
    for (const TGraphMark& mark : marks)
        if (mark.T >= g.T0 && mark.T <= g.T1)
            order.push_back(&mark);
    // Stable, so marks at the same time keep their given order and the earlier one picks its row
    // first.
    std::stable_sort(order.begin(), order.end(),
                     [](const TGraphMark* a, const TGraphMark* b) { return a->T < b->T; });

    for (const TGraphMark* mark : order) {
        TMarkLine line;
        line.T = mark->T;
        line.X = g.XOf(mark->T);
        line.Line = {QPointF(line.X, plot.top()), QPointF(line.X, plot.bottom()),
                     &TGraphColors::Mark};
        const double inner = plot.width() - 2 * pad;
        QString text = ElideToWidth(mark->Label, std::min(maxWidth, inner), m);
        double w = m.Width(text, TGraphFont::Label);
        // Right of the line, or left of it where the plot ends first.
        const auto leftFor = [&](double width) {
            double left = line.X + pad;
            if (left + width > plot.right() - pad)
                left = line.X - pad - width;
            // The text is no wider than the plot less both pads, so a label pushed to the left pad
            // still ends inside the right one.
            return std::max(left, plot.left() + pad);
        };
        int row = -1;
        double left = leftFor(w);
        for (int r = 0; r < rows && !text.isEmpty(); ++r) {
            if (!Overlaps(taken[static_cast<std::size_t>(r)], {left, left + w}, gap)) {
                row = r;
                break;
            }
        }
        if (row < 0 && !text.isEmpty()) {
            // Crowded: the row with the most room right of the line gets the
            // label shortened to that room.
            double best = 0;
            const double start = std::max(line.X + pad, plot.left() + pad);
            for (int r = 0; r < rows; ++r) {
                const double room =
                    RoomFrom(taken[static_cast<std::size_t>(r)], start, plot.right() - pad, gap);
                // Strictly greater, so the topmost of equally roomy rows wins.
                if (room > best) {
                    best = room;
                    row = r;
                }
            }
            if (best >= minWidth) {
                // Cut again from the full label, since the text may already end in an ellipsis.
                text = ElideToWidth(mark->Label, std::min(best, maxWidth), m);
                w = m.Width(text, TGraphFont::Label);
                left = start;
            } else {
                row = -1;
            }
        }
        if (row >= 0 && !text.isEmpty()) {
            taken[static_cast<std::size_t>(row)].push_back({left, left + w});
            const double top = plot.top() + s + row * (rowH + s);
            line.HasLabel = true;
            line.Label = {QPointF(left, top + s), text, TGraphFont::Label, &TGraphColors::Mark};
            line.LabelBox = QRectF(left - s, top, w + 2 * s, rowH);
        }
        // Added with or without a label, so a crowded plot still shows every mark in range.
        g.Marks.push_back(std::move(line));
    }
}

} // namespace ombrel
