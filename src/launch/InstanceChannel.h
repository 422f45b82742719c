#pragma once
// One running copy per user: the first start listens on a local socket of
// the user's own; a later start hands its capture files to it there and
// ends. Only the user who started the copy may connect. The listening copy
// never waits for a client: it reads as bytes arrive, drops a client that
// sends something other than one whole message, or nothing for a while,
// and serves the next.

#include <QByteArray>
#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QString>

namespace ombrel {

// The socket's path: in the user's runtime folder (XDG_RUNTIME_DIR, which
// only the user can enter), named with the user's id as well.
QString InstanceSocketName();

class InstanceServer final : public QObject
{
    Q_OBJECT

public:
    enum class Listening
    {
        Yes,
        AnotherCopy,
        Failed
    };

    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // A socket left behind by a copy that ended without removing it (a
    // crash, a kill) is removed and listened on; one that a running copy
    // answers on is left to it.
    Listening listen(const QString& name);
    QString fullServerName() const { return m_server.fullServerName(); }
    // How long a client may take to send its whole message.
    void setClientTimeoutMs(int ms) { m_clientTimeoutMs = ms; }
    int clientsNow() const { return m_clients; }

Q_SIGNALS:
    // A whole message arrived and was answered; names may be empty (a
    // start without files, which only brings the window forward).
    void namesReceived(const QList<QByteArray>& names);

private:
    void acceptClients();

    QLocalServer m_server;
    int m_clientTimeoutMs = 5000;
    int m_clients = 0;
};

// Hands names to the copy listening on name; true once it has taken them.
// False when no copy listens, the names do not fit in a message, or the
// copy has not answered within timeoutMs.
bool HandToRunningCopy(const QString& name, const QList<QByteArray>& names, int timeoutMs);

} // namespace ombrel
