#pragma once
// AlertsView: the station's state outside its window. It feeds every
// published state to LinkAlerts and hands what that says to the desktop's
// notifications, and, where the desktop has a tray, keeps an icon there
// whose picture and tooltip follow the state, with a menu to show the
// window or quit it (through the window's own quit, question included). It
// changes nothing in the station.

#include "LinkAlerts.h"
#include "TrayLook.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace ombrel {

class DesktopNotifier;
class Station;

class AlertsView final : public QObject
{
    Q_OBJECT

public:
    // quit: the window's quit path. The tray is made only where the desktop
    // has one.
    AlertsView(Station& station, std::unique_ptr<DesktopNotifier> notifier, QWidget& window,
               std::function<void()> quit);
    ~AlertsView() override;

    QSystemTrayIcon* tray() const { return m_tray.get(); }
    QAction* showAction() const { return m_show; }
    QAction* quitAction() const { return m_quit; }
    DesktopNotifier& notifier() { return *m_notifier; }
    const LinkAlerts& alerts() const { return m_alerts; }

    // Brings the window forward, restored from minimized.
    void showWindow();

private:
    void render(const StationState& state);

    std::unique_ptr<DesktopNotifier> m_notifier;
    QPointer<QWidget> m_window;
    LinkAlerts m_alerts;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_show = nullptr;
    QAction* m_quit = nullptr;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::optional<TrayStatus> m_shownStatus;
};

} // namespace ombrel
