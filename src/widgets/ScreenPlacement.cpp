#include "ScreenPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace ombrel {

namespace {

// The monitor a window belongs to: the one it overlaps most, else the one
// nearest to it.
const QScreen* NearestScreen(const QRect& window)
{
    const QScreen* best = nullptr;
    qint64 bestOverlap = 0;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->geometry();
        const QRect overlap = area.intersected(window);
        const qint64 overlapArea = qint64(overlap.width()) * overlap.height();
        const qint64 dx = std::max({0, area.left() - window.right(), window.left() - area.right()});
        const qint64 dy = std::max({0, area.top() - window.bottom(), window.top() - area.bottom()});
        const qint64 distance = dx * dx + dy * dy;
        if (overlapArea > bestOverlap ||
            (bestOverlap == 0 && overlapArea == 0 && distance < bestDistance)) {
            best = screen;
            bestOverlap = overlapArea;
            bestDistance = distance;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

// One edge pair of the move into the work area: the far edge first, then
// the near edge, judged where the first rule put it, so that a window larger
// than the area keeps its title and left edge on the monitor.
int IntoArea(int start, int length, int areaStart, int areaLength)
{
    int placed = start;
    if (start + length > areaStart + areaLength)
        placed = areaStart + areaLength - length;
    if (placed < areaStart)
        placed = areaStart;
    return placed;
}

} // namespace

void MoveIntoNearestWorkArea(QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QScreen* nearest = NearestScreen(frame);
    if (!nearest)
        return;
    const QRect area = nearest->availableGeometry();
    const int left = IntoArea(frame.left(), frame.width(), area.left(), area.width());
    const int top = IntoArea(frame.top(), frame.height(), area.top(), area.height());
    if (left != frame.left() || top != frame.top())
        window.move(left, top);
}

} // namespace ombrel
