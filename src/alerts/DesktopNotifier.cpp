#include "DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

namespace ombrel {

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");

// The urgency hint's levels.
constexpr uchar URGENCY_NORMAL = 1;
constexpr uchar URGENCY_CRITICAL = 2;
// The service's own choice of how long a notice stays.
constexpr qint32 SERVICE_DEFAULT_TIMEOUT = -1;

} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus))
{}

void DesktopNotifier::notify(const LinkNotice& notice)
{
    if (!m_bus.isConnected()) {
        // Reported from the event loop, as an answer from the bus would be.
        QTimer::singleShot(0, this, &DesktopNotifier::fail);
        return;
    }
    const bool lost = notice.kind == LinkNotice::Kind::Lost;
    QVariantMap hints;
    // A lost link stays on the screen until the user has seen it.
    hints.insert(QStringLiteral("urgency"),
                 QVariant::fromValue<uchar>(lost ? URGENCY_CRITICAL : URGENCY_NORMAL));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.velmor.ombrel"));
    QDBusMessage call =
        QDBusMessage::createMethodCall(SERVICE, PATH, SERVICE, QStringLiteral("Notify"));
    call << QStringLiteral("Ombrel") << (lost ? 0u : m_lostId) << QStringLiteral("ombrel")
         << notice.summary << notice.body << QStringList() << hints << SERVICE_DEFAULT_TIMEOUT;
    if (!lost)
        m_lostId = 0;

    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, CALL_TIMEOUT_MS), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, lost](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<quint32> reply = *done;
                if (reply.isError()) {
                    fail();
                    return;
                }
                if (lost)
                    m_lostId = reply.value();
                ++m_delivered;
                Q_EMIT finished(true);
            });
}

void DesktopNotifier::fail()
{
    ++m_failed;
    Q_EMIT finished(false);
}

} // namespace ombrel
