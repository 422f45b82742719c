// The main window's alerts: the tray icon and the desktop's notices of a
// lost link, on the user's session bus. Quitting from the tray takes the
// window's own way out, with its question.

#include "Tarnwick_U.h"

#include "DesktopNotifier.h"

#include <QDBusConnection>

void Tfrm_framework::StartAlerts()
{
    m_alerts = std::make_unique<ombrel::AlertsView>(
        *m_station, std::make_unique<ombrel::DesktopNotifier>(QDBusConnection::sessionBus()), *this,
        [this] { MenuFileQuitClick(); });
}
