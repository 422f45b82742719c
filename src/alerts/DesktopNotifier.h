#pragma once
// DesktopNotifier: hands a notice to the desktop's notification service,
// org.freedesktop.Notifications on the session bus, which every Linux
// desktop offers whether or not it shows a tray (GNOME shows none by
// default, and a tray's own balloons exist only while an icon is in one).
// Every call is asynchronous with a bounded wait: no bus, no service or a
// service that never answers costs nothing but a counted failure, never
// the window's time. A return replaces the notice of its loss, so the
// desktop keeps the one that is still true.

#include "LinkAlerts.h"

#include <QDBusConnection>
#include <QObject>

namespace ombrel {

class DesktopNotifier final : public QObject
{
    Q_OBJECT

public:
    // How long a call may wait for the service's answer.
    static constexpr int CALL_TIMEOUT_MS = 10000;

    explicit DesktopNotifier(QDBusConnection bus, QObject* parent = nullptr);

    void notify(const LinkNotice& notice);

    int delivered() const { return m_delivered; }
    int failed() const { return m_failed; }

Q_SIGNALS:
    // A call ended, answered or not.
    void finished(bool delivered);

private:
    void fail();

    QDBusConnection m_bus;
    // The service's id of the last loss shown; 0 when none.
    quint32 m_lostId = 0;
    int m_delivered = 0;
    int m_failed = 0;
};

} // namespace ombrel
