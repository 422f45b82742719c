#pragma once
// A session bus of the test's own: dbus-daemon on a socket in a temporary
// folder, with no service it could start by itself, stopped by its pid at
// the end. And a notification service on it, a real peer on the bus that
// records every Notify call and answers with an id as a desktop's does.

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <vector>

namespace alertstest {

class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start; error() says why.
    const QString& address() const { return m_address; }
    const QString& error() const { return m_error; }
    // A connection of its own to the bus, by a name unique in the process.
    QDBusConnection connect(const QString& name);

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
    QStringList m_connections;
};

struct NotifyCall
{
    QString appName;
    quint32 replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    qint32 expireTimeout = 0;
};

class RecordingNotificationServer final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Registers on the bus as the notification service; registered() says
    // whether that worked.
    explicit RecordingNotificationServer(QDBusConnection bus);
    ~RecordingNotificationServer() override;

    bool registered() const { return m_registered; }
    const std::vector<NotifyCall>& calls() const { return m_calls; }
    // The ids given so far, in order.
    const std::vector<quint32>& ids() const { return m_ids; }

public Q_SLOTS:
    quint32 Notify(const QString& app_name, quint32 replaces_id, const QString& app_icon,
                   const QString& summary, const QString& body, const QStringList& actions,
                   const QVariantMap& hints, qint32 expire_timeout);

private:
    QDBusConnection m_bus;
    bool m_registered = false;
    std::vector<NotifyCall> m_calls;
    std::vector<quint32> m_ids;
    quint32 m_nextId = 41;
};

} // namespace alertstest
