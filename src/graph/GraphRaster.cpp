#include "GraphRaster.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ombrel {

namespace {

bool Finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// A whole-numbered coordinate as a pixel index in [lo, hi], clamped while
// still a double: casting a value beyond int's range, or a NaN, is
// undefined. A NaN falls to lo.
int ClampedIndex(double v, int lo, int hi)
{
    if (!(v >= lo)) {
        return lo;
    }
    if (v > hi) {
        return hi;
    }
    return static_cast<int>(v);
}

std::uint8_t CoverByte(double cover)
{
    return static_cast<std::uint8_t>(std::clamp(cover, 0.0, 1.0) * 255 + 0.5);
}

// Overlapping strokes of one line are one stroke: keep the larger coverage.
void Cover(std::uint8_t& cell, double cover)
{
    if (cover > 0) {
        cell = std::max(cell, CoverByte(cover));
    }
}

} // namespace

TPlotRaster::TPlotRaster(const QRect& box, double lineWidth)
    : m_box(box), m_w(std::max(0, box.width())), m_h(std::max(0, box.height())), m_top(m_h),
      m_halfWidth(lineWidth / 2)
{
    // Two rows of slack below: an edge at the bottom writes just past it.
    m_area.assign(static_cast<std::size_t>(m_w) * (m_h + 2), 0.0f);
    // Marks end at most two rows below, and each ends in the row after.
    m_blockCount = (m_w + BLOCK - 1) / BLOCK;
    m_marks.assign(static_cast<std::size_t>(m_blockCount) * (m_h + 3), 0);
    if (lineWidth > 0) {
        m_line.assign(static_cast<std::size_t>(m_w) * m_h, 0);
    }
}

void TPlotRaster::Mark(int rowFrom, int rowTo, int colFrom, int colTo)
{
    rowFrom = std::max(rowFrom, 0);
    rowTo = std::min(rowTo, m_h + 1);
    colFrom = std::max(colFrom, 0);
    colTo = std::min(colTo, m_w - 1);
    if (rowFrom > rowTo || colFrom > colTo) {
        return;
    }
    m_top = std::min(m_top, rowFrom);
    const int blockFrom = colFrom / BLOCK, blockTo = colTo / BLOCK;
    int* begins = m_marks.data() + static_cast<std::size_t>(rowFrom) * m_blockCount;
    int* ends = m_marks.data() + static_cast<std::size_t>(rowTo + 1) * m_blockCount;
    for (int block = blockFrom; block <= blockTo; ++block) {
        ++begins[block];
        --ends[block];
    }
}

QPointF TPlotRaster::Local(QPointF p) const
{
    return QPointF(p.x() - m_box.left(), p.y() - m_box.top());
}

void TPlotRaster::AddArea(const QPointF* pts, int n, double bottom)
{
    if (n < 1) {
        return;
    }
    const double b = bottom - m_box.top();
    const QPointF start = Local(pts[0]);
    QPointF previous = start;
    for (int i = 1; i < n; ++i) {
        const QPointF p = Local(pts[i]);
        AddEdge(previous, p);
        previous = p;
    }
    // The upright ends add nothing to sums down the columns; the bottom does.
    AddEdge(QPointF(previous.x(), b), QPointF(start.x(), b));
}

void TPlotRaster::AddBar(double x0, double x1, double top, double bottom)
{
    const QPointF a[2] = {QPointF(x0, top), QPointF(x1, top)};
    AddArea(a, 2, bottom);
}

// One polygon edge into the accumulation buffer: every column it crosses
// gets the signed area the edge leaves below it, so that summing a column
// from the top gives each pixel's coverage (winding, in area units). Summing
// down the columns makes the cost follow the edge's width, and a run's
// vertical edges cost nothing, however tall the data. Columns outside the
// box are left out; parts of the edge above or below it are pressed against
// its top or bottom, which keeps the winding they add inside.
void TPlotRaster::AddEdge(QPointF p0, QPointF p1)
{
    if (!Finite(p0) || !Finite(p1) || p0.x() == p1.x()) {
        return;
    }
    double dir = 1.0;
    if (p0.x() > p1.x()) {
        std::swap(p0, p1);
        dir = -1.0;
    }
    const double dydx = (p1.y() - p0.y()) / (p1.x() - p0.x());
    // Points near the end of double's range can give an infinite slope, and
    // the edge's course in the box would be NaN.
    if (!std::isfinite(dydx)) {
        return;
    }
    const double xStart = std::max(0.0, p0.x());
    const double xEnd = std::min(static_cast<double>(m_w), p1.x());
    if (xStart >= xEnd) {
        return;
    }
    const double bottom = m_h;
    const double yStartAt = std::clamp(p0.y() + (xStart - p0.x()) * dydx, 0.0, bottom);
    const double yEndAt = std::clamp(p0.y() + (xEnd - p0.x()) * dydx, 0.0, bottom);
    Mark(static_cast<int>(std::min(yStartAt, yEndAt)),
         static_cast<int>(std::ceil(std::max(yStartAt, yEndAt))) + 1, static_cast<int>(xStart),
         static_cast<int>(std::ceil(xEnd)));
    // The edge's own course, and its course pressed into the box.
    double yTrue = p0.y() + (xStart - p0.x()) * dydx;
    double y = yStartAt;
    for (int col = static_cast<int>(xStart); col < m_w && col < xEnd; ++col) {
        float* cells = m_area.data() + col;
        auto cell = [&](int row) -> float& { return cells[static_cast<std::size_t>(row) * m_w]; };
        const double dx = std::min(col + 1.0, xEnd) - std::max(static_cast<double>(col), xStart);
        const double yTrueNext = yTrue + dydx * dx;
        const double yNext = std::clamp(yTrueNext, 0.0, bottom);
        const double d = dx * dir;
        const double y0 = std::min(y, yNext), y1 = std::max(y, yNext);
        const double y0Floor = std::floor(y0);
        const int y0i = static_cast<int>(y0Floor);
        const int y1i = static_cast<int>(std::ceil(y1));
        if (y1i <= y0i + 1) {
            // Within one cell: split by the mean y.
            const double ym = 0.5 * (y + yNext) - y0Floor;
            cell(y0i) += static_cast<float>(d - d * ym);
            cell(y0i + 1) += static_cast<float>(d * ym);
        } else {
            // Across cells: the edge's coverage ramps linearly between y0 and y1.
            const double s = 1.0 / (y1 - y0);
            const double y0f = y0 - y0Floor;
            const double a0 = 0.5 * s * (1 - y0f) * (1 - y0f);
            const double y1f = y1 - y1i + 1;
            const double am = 0.5 * s * y1f * y1f;
            cell(y0i) += static_cast<float>(d * a0);
            if (y1i == y0i + 2) {
                cell(y0i + 1) += static_cast<float>(d * (1 - a0 - am));
            } else {
                const double a1 = s * (1.5 - y0f);
                cell(y0i + 1) += static_cast<float>(d * (a1 - a0));
                for (int yi = y0i + 2; yi < y1i - 1; ++yi) {
                    cell(yi) += static_cast<float>(d * s);
                }
                const double a2 = a1 + (y1i - y0i - 3) * s;
                cell(y1i - 1) += static_cast<float>(d * (1 - a2 - am));
            }
            cell(y1i) += static_cast<float>(d * am);
        }
        yTrue = yTrueNext;
        y = yNext;
    }
}

void TPlotRaster::AddLine(const QPointF* pts, int n)
{
    if (m_line.empty() || n < 2) {
        return;
    }
    const QPointF origin(m_box.left(), m_box.top());
    auto columnOf = [&](int i) { return std::floor(pts[i].x()); };
    // The upright band that three or more points up and down one column
    // stroke together, from the column's lowest to its highest point.
    auto bandOf = [&](int first, int last) {
        double left = pts[first].x(), right = left, top = pts[first].y(), bottom = top;
        for (int i = first + 1; i <= last; ++i) {
            left = std::min(left, pts[i].x());
            right = std::max(right, pts[i].x());
            top = std::min(top, pts[i].y());
            bottom = std::max(bottom, pts[i].y());
        }
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    };
    // Whether the segment from the end of one band to the start of the next
    // lies wholly under the two bands' strokes.
    auto hidden = [&](const QRectF& from, const QRectF& to, QPointF a, QPointF b) {
        const double top = std::max(from.top(), to.top());
        const double bottom = std::min(from.bottom(), to.bottom());
        return std::min(a.y(), b.y()) >= top && std::max(a.y(), b.y()) <= bottom &&
               to.left() - from.right() <= 2 * m_halfWidth - 1;
    };
    int previousLast = -1;
    QRectF previousBand;
    bool previousIsBand = false;
    for (int first = 0; first < n;) {
        int last = first;
        while (last + 1 < n && columnOf(last + 1) == columnOf(first)) {
            ++last;
        }
        const bool isBand = last - first >= 2;
        const QRectF band = isBand ? bandOf(first, last) : QRectF();
        if (previousLast >= 0 && !(previousIsBand && isBand &&
                                   hidden(previousBand, band, pts[previousLast], pts[first]))) {
            AddSegment(pts[previousLast] - origin, pts[first] - origin, previousLast == 0,
                       first == n - 1);
        }
        if (isBand) {
            AddBand(band.translated(-origin));
        } else if (last == first + 1) {
            AddSegment(pts[first] - origin, pts[last] - origin, first == 0, last == n - 1);
        }
        previousLast = last;
        previousBand = band;
        previousIsBand = isBand;
        first = last + 1;
    }
}

// Coverage of a pixel by a thick segment from its centre's distance to the
// segment: full within half the width, fading over one pixel. Joins come out
// round; the run's two ends are cut flat. Away from the segment's ends the
// distance is that to the infinite line, measured across the scan
// direction, which needs no square root per pixel.
void TPlotRaster::AddSegment(QPointF a, QPointF b, bool capStart, bool capEnd)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    // A length beyond double's range leaves nothing to measure the
    // distances by.
    if (!Finite(a) || !Finite(b) || len2 == 0 || !std::isfinite(len2)) {
        return;
    }
    const double r = m_halfWidth;
    const double reach = r + 1.0;
    const double len = std::sqrt(len2);
    const double outer2 = (r + 0.5) * (r + 0.5);
    const double inner = std::max(0.0, r - 0.5), inner2 = inner * inner;
    auto exact = [&](double px, double py) {
        const double ax = px - a.x(), ay = py - a.y();
        const double along = (ax * dx + ay * dy) / len2;
        const double t = std::clamp(along, 0.0, 1.0);
        const double ex = ax - t * dx, ey = ay - t * dy;
        const double d2 = ex * ex + ey * ey;
        if (d2 >= outer2) {
            return 0.0;
        }
        double cover = d2 <= inner2 ? 1.0 : std::min(1.0, r + 0.5 - std::sqrt(d2));
        if (capStart) {
            cover *= std::clamp(along * len + 0.5, 0.0, 1.0);
        }
        if (capEnd) {
            cover *= std::clamp((1 - along) * len + 0.5, 0.0, 1.0);
        }
        return cover;
    };

    // Scan along the major axis u (y for a steep segment, x otherwise); v is
    // the other one.
    const bool steep = std::abs(dy) >= std::abs(dx);
    const double ua = steep ? a.y() : a.x(), ub = steep ? b.y() : b.x();
    const double va = steep ? a.x() : a.y();
    const double du = steep ? dy : dx, dv = steep ? dx : dy;
    const int uCount = steep ? m_h : m_w, vCount = steep ? m_w : m_h;
    const std::size_t uStep = steep ? m_w : 1, vStep = steep ? 1 : m_w;
    const double slope = dv / du;
    const double across = std::abs(du) / len; // distance off the line per unit of v
    const double half = reach / across;
    const double uMin = std::min(ua, ub), uMax = std::max(ua, ub);
    // The segment may reach far beyond the box: its pixel range is clamped
    // before any cast.
    const int uFrom = ClampedIndex(std::floor(uMin - reach), 0, uCount);
    const int uTo = ClampedIndex(std::ceil(uMax + reach), -1, uCount - 1);
    const double full = r + 0.5;
    for (int u = uFrom; u <= uTo; ++u) {
        const double pu = u + 0.5;
        const double vc = va + (std::clamp(pu, uMin, uMax) - ua) * slope;
        // Near the ends the nearest point may be an end point, off the line
        // by up to reach along u: look that much wider.
        const bool interior = pu >= uMin + reach && pu <= uMax - reach;
        const double spread = interior ? half : half + reach * std::abs(slope);
        const int vFrom = ClampedIndex(std::floor(vc - spread), 0, vCount);
        const int vTo = ClampedIndex(std::ceil(vc + spread), -1, vCount - 1);
        std::uint8_t* line = m_line.data() + u * uStep;
        if (interior) {
            // Distance to the line, linear in v: no square root.
            const float vcf = static_cast<float>(vc), acrossf = static_cast<float>(across);
            const float fullf = static_cast<float>(full);
            for (int v = vFrom; v <= vTo; ++v) {
                const float cover = fullf - std::abs(v + 0.5f - vcf) * acrossf;
                if (cover > 0) {
                    std::uint8_t& cell = line[v * vStep];
                    const int value = cover >= 1 ? 255 : static_cast<int>(cover * 255 + 0.5f);
                    cell = static_cast<std::uint8_t>(std::max<int>(cell, value));
                }
            }
        } else {
            for (int v = vFrom; v <= vTo; ++v) {
                const double pv = v + 0.5;
                Cover(line[v * vStep], steep ? exact(pv, pu) : exact(pu, pv));
            }
        }
    }
    Mark(ClampedIndex(std::floor(std::min(a.y(), b.y()) - reach), 0, m_h + 2),
         ClampedIndex(std::ceil(std::max(a.y(), b.y()) + reach), -1, m_h + 1),
         ClampedIndex(std::floor(std::min(a.x(), b.x()) - reach), 0, m_w),
         ClampedIndex(std::ceil(std::max(a.x(), b.x()) + reach), -1, m_w - 1));
}

// The line around an upright rectangle: full within half the width of it,
// fading over one pixel. The rows beside the rectangle all look alike.
void TPlotRaster::AddBand(const QRectF& band)
{
    if (!std::isfinite(band.left()) || !std::isfinite(band.top()) || !std::isfinite(band.right()) ||
        !std::isfinite(band.bottom())) {
        return;
    }
    const double r = m_halfWidth;
    const double reach = r + 1.0;
    const int rowFrom = ClampedIndex(std::floor(band.top() - reach), 0, m_h);
    const int rowTo = ClampedIndex(std::ceil(band.bottom() + reach), -1, m_h - 1);
    const int colFrom = ClampedIndex(std::floor(band.left() - reach), 0, m_w);
    const int colTo = ClampedIndex(std::ceil(band.right() + reach), -1, m_w - 1);
    if (rowFrom > rowTo || colFrom > colTo) {
        return;
    }
    auto coverAt = [&](int col, double ey) {
        const double px = col + 0.5;
        const double ex = std::max({band.left() - px, 0.0, px - band.right()});
        const double distance = ey == 0 ? ex : std::sqrt(ex * ex + ey * ey);
        return r + 0.5 - distance;
    };
    std::uint8_t middle[64];
    const int width = colTo - colFrom + 1;
    const bool patterned = width <= 64;
    if (patterned) {
        for (int col = colFrom; col <= colTo; ++col) {
            middle[col - colFrom] = CoverByte(coverAt(col, 0));
        }
    }
    for (int row = rowFrom; row <= rowTo; ++row) {
        const double py = row + 0.5;
        const double ey = std::max({band.top() - py, 0.0, py - band.bottom()});
        std::uint8_t* cells = m_line.data() + static_cast<std::size_t>(row) * m_w + colFrom;
        if (ey == 0 && patterned) {
            for (int i = 0; i < width; ++i) {
                cells[i] = std::max(cells[i], middle[i]);
            }
        } else {
            for (int col = colFrom; col <= colTo; ++col) {
                Cover(cells[col - colFrom], coverAt(col, ey));
            }
        }
    }
    Mark(rowFrom, rowTo, colFrom, colTo);
}

QImage TPlotRaster::Compose(QRgb fill, QRgb line) const
{
    QImage image(std::max(1, m_w), std::max(1, m_h), QImage::Format_ARGB32_Premultiplied);
    if (m_w == 0 || m_h == 0) {
        image.fill(Qt::transparent);
        return image;
    }
    // Rows below the highest drawn one are all written below.
    for (int row = 0; row < m_top; ++row) {
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(row)), m_w, QRgb(0));
    }
    // Fill alone at coverage 0..255, and the line over the fill with integer
    // weights (premultiplied: colour times coverage, over 255).
    QRgb fillOnly[256];
    for (int k = 0; k < 256; ++k) {
        fillOnly[k] = qRgba(qRed(fill) * k / 255, qGreen(fill) * k / 255, qBlue(fill) * k / 255, k);
    }
    const int fr = qRed(fill), fg = qGreen(fill), fb = qBlue(fill);
    const int lr = qRed(line), lg = qGreen(line), lb = qBlue(line);
    auto mix = [&](int l, int f) {
        // Line at l over fill at f, both 0..255.
        const int under = (255 - l) * f; // fill weight over 255 * 255
        const int alpha = l * 255 + under;
        return qRgba((l * lr * 255 + under * fr) / 65025, (l * lg * 255 + under * fg) / 65025,
                     (l * lb * 255 + under * fb) / 65025, alpha / 255);
    };

    std::vector<float> sums(m_w, 0.0f);
    // No mark begins above m_top: the counts start there.
    std::vector<int> open(static_cast<std::size_t>(m_blockCount), 0);
    for (int row = m_top; row < m_h; ++row) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
        // Blocks of columns nothing was drawn into look as in the row above.
        if (row > m_top) {
            std::copy_n(reinterpret_cast<const QRgb*>(image.constScanLine(row - 1)), m_w, out);
        } else {
            std::fill_n(out, m_w, QRgb(0));
        }
        const float* cells = m_area.data() + static_cast<std::size_t>(row) * m_w;
        const std::uint8_t* lineCells =
            m_line.empty() ? nullptr : m_line.data() + static_cast<std::size_t>(row) * m_w;
        const int* marks = m_marks.data() + static_cast<std::size_t>(row) * m_blockCount;
        for (int block = 0; block < m_blockCount; ++block) {
            open[block] += marks[block];
            if (open[block] > 0) {
                const int from = block * BLOCK, count = std::min(m_w - from, BLOCK);
                // Two plain passes (which the compiler vectorises), then the pixels.
                float* __restrict blockSums = sums.data() + from;
                const float* __restrict blockCells = cells + from;
                std::int32_t fillBytes[BLOCK];
                for (int i = 0; i < count; ++i) {
                    blockSums[i] += blockCells[i];
                }
                for (int i = 0; i < count; ++i) {
                    float f = std::fabs(blockSums[i]) * 255.0f + 0.5f;
                    f = f < 255.0f ? f : 255.0f;
                    fillBytes[i] = static_cast<std::int32_t>(f);
                }
                QRgb* blockOut = out + from;
                if (!lineCells) {
                    for (int i = 0; i < count; ++i) {
                        blockOut[i] = fillOnly[fillBytes[i]];
                    }
                    continue;
                }
                const std::uint8_t* blockLine = lineCells + from;
                for (int i = 0; i < count; ++i) {
                    const int lineByte = blockLine[i];
                    blockOut[i] =
                        lineByte == 0 ? fillOnly[fillBytes[i]] : mix(lineByte, fillBytes[i]);
                }
            }
        }
    }
    return image;
}

} // namespace ombrel
