#pragma once
// Where a top-level window whose place was restored from the settings may
// stand: on the monitor it belongs to, inside that monitor's work area.

class QWidget;

namespace ombrel {

// Moves the window into the work area of the monitor it overlaps most (or
// the one nearest to it), without resizing it; a window that fits stays.
void MoveIntoNearestWorkArea(QWidget& window);

} // namespace ombrel
