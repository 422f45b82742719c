#pragma once
// TrayLook: what the tray icon shows for a station state: one of four
// statuses, its tooltip in words, and its icon, the program's own icon with
// a mark whose shape tells the status (a square, a triangle, a disc, a
// warning sign), so that no status is told by colour alone. Pure: no tray
// is needed to compute or test any of it.

#include "StationState.h"

#include <QIcon>
#include <QImage>
#include <QString>

namespace ombrel {

enum class TrayStatus
{
    Idle,
    Polling,
    Capturing,
    LinkLost,
};

TrayStatus TrayStatusFor(const StationState& state);
QString TrayToolTip(TrayStatus status, const StationState& state);

// The icon at one size (square, in pixels), and as the icon the tray takes
// at the sizes trays use.
QImage TrayIconImage(TrayStatus status, int size);
QIcon TrayIcon(TrayStatus status);

} // namespace ombrel
