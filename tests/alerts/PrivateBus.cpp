/*
 * Runs a dbus-daemon as a child process and keeps the address it prints, so that peers inside the
 * test process talk over a real bus. The constructor writes the configuration, starts the daemon
 * and reads the address in that order; a failure leaves the address empty and the reason in
 * m_error. Connections are opened by name and remembered, so that the destructor can close them
 * before it stops the daemon. The recording server takes such a connection, claims the
 * notification name on it and logs each call beside the id it answered.
 */
#include "PrivateBus.h"

#include <QFile>

namespace alertstest {

namespace {
const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

PrivateBus::PrivateBus()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // A session bus's policy, but no <servicedir>: nothing on the machine
    // can be started to answer in place of the test's own peers.
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return;
    }
    // With unix:dir the daemon picks the socket's name itself, so the address is known only from
    // its output.
    file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                              "Configuration 1.0//EN\" "
                              "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                              "<auth>EXTERNAL</auth><policy context=\"default\">"
                              "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                              "</busconfig>\n")
                   .arg(m_dir.path())
                   .toUtf8());
    // Closing flushes the text to disk, which must happen before the daemon reads it.
    file.close();
    // Without --nofork the daemon could detach, and m_daemon would no longer be the process to
    // watch and stop.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return;
    }
    // The address is the first line it prints, once it listens.
    QByteArray printed;
    // The line may come in pieces, so reading goes on to the newline; it gives up when the daemon
    // exits or stays silent for ten seconds.
    while (!printed.contains('\n') && m_daemon.state() == QProcess::Running &&
           m_daemon.waitForReadyRead(10000))
        printed += m_daemon.readAllStandardOutput();
    m_address = QString::fromUtf8(printed).trimmed();
    if (m_address.isEmpty())
        m_error = QStringLiteral("dbus-daemon printed no address: ") +
                  QString::fromUtf8(m_daemon.readAllStandardError());
}

PrivateBus::~PrivateBus()
{
    // Qt keeps named connections for the whole process, so they would outlive this object.
    for (const QString& name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
}

QDBusConnection PrivateBus::connect(const QString& name)
{
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

RecordingNotificationServer::RecordingNotificationServer(QDBusConnection bus)
    : m_bus(std::move(bus))
{
    // The object comes first: once the name is owned, a client may call at once and must find the
    // path answering.
    m_registered = m_bus.registerObject(PATH, this, QDBusConnection::ExportAllSlots) &&
                   m_bus.registerService(SERVICE);
}

RecordingNotificationServer::~RecordingNotificationServer()
{
    m_bus.unregisterService(SERVICE);
    m_bus.unregisterObject(PATH);
}

quint32 RecordingNotificationServer::Notify(const QString& app_name, quint32 replaces_id,
                                            const QString& app_icon, const QString& summary,
                                            const QString& body, const QStringList& actions,
                                            const QVariantMap& hints, qint32 expire_timeout)
{
    m_calls.push_back(
        NotifyCall{app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout});
    // The first new notice gets 41 and the next 42; a call that replaces 41 is answered 41 and
    // uses up no number.
    const quint32 id = replaces_id != 0 ? replaces_id : m_nextId++;
    m_ids.push_back(id);
    return id;
}

} // namespace alertstest
