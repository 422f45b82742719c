/*
 * Each stateChanged signal runs render, which passes the state to m_alerts first and to the tray
 * second, so notices go out on a desktop without a tray too. The constructor runs the same path
 * once by hand for the state the station already holds. m_shownStatus and the tray's own tooltip
 * text record what is displayed, so an unchanged state leaves the tray alone.
 */
#include "AlertsView.h"

#include "Clock.h"
#include "DesktopNotifier.h"
#include "ScreenFit.h"
#include "Station.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

namespace ombrel {

AlertsView::AlertsView(Station& station, std::unique_ptr<DesktopNotifier> notifier, QWidget& window,
                       std::function<void()> quit)
    : m_notifier(std::move(notifier)), m_window(&window)
{
    connect(&station, &Station::stateChanged, this, &AlertsView::render);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_menu = std::make_unique<QMenu>();
        m_show = m_menu->addAction(QStringLiteral("&Show Ombrel"));
        m_quit = m_menu->addAction(QStringLiteral("&Quit"));
        connect(m_show, &QAction::triggered, this, &AlertsView::showWindow);
        connect(m_quit, &QAction::triggered, this, [quit = std::move(quit)] { quit(); });
        m_tray = std::make_unique<QSystemTrayIcon>();
        m_tray->setContextMenu(m_menu.get());
        connect(m_tray.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // Other reasons, such as Context for opening the menu, must not raise the
                    // window.
                    if (reason == QSystemTrayIcon::Trigger ||
                        reason == QSystemTrayIcon::DoubleClick)
                        showWindow();
                });
    }
    // m_shownStatus is still empty here, so this pass sets an icon whatever the status, before the
    // tray is shown.
    render(station.state());
    if (m_tray)
        m_tray->show();
}

AlertsView::~AlertsView()
{
    // The icon leaves the tray before its menu goes.
    m_tray.reset();
}

void AlertsView::showWindow()
{
    // The QPointer turns null once the window is destroyed.
    if (m_window)
        BringForward(m_window);
}

void AlertsView::render(const StationState& state)
{
    if (std::optional<LinkNotice> notice = m_alerts.update(state, TickCount()))
        m_notifier->notify(*notice);
    if (!m_tray)
        return;
    const TrayStatus status = TrayStatusFor(state);
    if (status != m_shownStatus) {
        m_shownStatus = status;
        m_tray->setIcon(TrayIcon(status));
    }
    // The station publishes every second (its clock); a tray hears of a
    // new tooltip only when the words change.
    const QString toolTip = TrayToolTip(status, state);
    if (toolTip != m_tray->toolTip())
        m_tray->setToolTip(toolTip);
}

} // namespace ombrel
