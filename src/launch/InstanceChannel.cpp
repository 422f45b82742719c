#include "InstanceChannel.h"

#include "InstanceMessage.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace ombrel {

namespace {

// Clients served at once; more are turned away until one is done.
constexpr int MAX_CLIENTS = 8;
// What one read takes from a client; the reader bounds the whole message.
constexpr qint64 READ_CHUNK = 64 * 1024;
constexpr int PROBE_MS = 1000;

int Remaining(const QDeadlineTimer& deadline)
{
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

// Where QLocalServer puts a name: a bare name goes in the temporary folder.
QString SocketPath(const QString& name)
{
    return name.contains(u'/') ? name : QDir::tempPath() + u'/' + name;
}

// Whether nothing has the name, or only a socket of this user's: what
// listening may remove or replace. A regular file, a folder or a symlink
// there is the user's own and is left alone.
bool FreeOrOwnSocket(const QString& path)
{
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT;
    return S_ISSOCK(status.st_mode) && status.st_uid == ::getuid();
}

} // namespace

QString InstanceSocketName()
{
    const QString file = QStringLiteral("ombrel-%1.socket").arg(::getuid());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder QLocalServer places a bare name in the
    // temporary folder; the user's id keeps users apart there.
    return folder.isEmpty() ? file : folder + u'/' + file;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &InstanceServer::acceptClients);
}

InstanceServer::~InstanceServer()
{
    m_server.close();
    // The clients still open are the server's children; they go while
    // this object can still count them.
    qDeleteAll(m_server.findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly));
}

InstanceServer::Listening InstanceServer::listen(const QString& name)
{
    // Asked first: with the user-only option, QLocalServer makes its socket
    // elsewhere and moves it over whatever has the name, a running copy's
    // socket included, which would cut that copy off.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(PROBE_MS)) {
        probe.abort();
        return Listening::AnotherCopy;
    }
    // Nobody answers: at most the socket of a copy that is gone. Anything
    // else with the name is not ours to remove, and listening would put the
    // socket over it.
    if (!FreeOrOwnSocket(SocketPath(name)))
        return Listening::Failed;
    QLocalServer::removeServer(name);
    return m_server.listen(name) ? Listening::Yes : Listening::Failed;
}

void InstanceServer::acceptClients()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (m_clients >= MAX_CLIENTS) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_clients;
        connect(socket, &QObject::destroyed, this, [this] { --m_clients; });
        socket->setReadBufferSize(READ_CHUNK);
        auto drop = [socket] {
            socket->abort();
            socket->deleteLater();
        };
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, drop);
        timer->start(m_clientTimeoutMs);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);

        auto reader = std::make_shared<InstanceMessageReader>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader, timer, drop] {
            while (socket->bytesAvailable() > 0 &&
                   reader->status() == InstanceMessageReader::Status::NeedMore)
                reader->feed(socket->read(READ_CHUNK));
            // Bytes after a whole message make it no message either.
            if (socket->bytesAvailable() > 0)
                reader->feed(socket->read(1));
            switch (reader->status()) {
            case InstanceMessageReader::Status::NeedMore:
                return;
            case InstanceMessageReader::Status::Bad:
                drop();
                return;
            case InstanceMessageReader::Status::Complete:
                break;
            }
            timer->stop();
            socket->write(&INSTANCE_ACCEPTED, 1);
            socket->disconnectFromServer();
            const QList<QByteArray> names = reader->names();
            Q_EMIT namesReceived(names);
        });
    }
}

bool HandToRunningCopy(const QString& name, const QList<QByteArray>& names, int timeoutMs)
{
    const std::optional<QByteArray> message = EncodeInstanceMessage(names);
    if (!message)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(Remaining(deadline)))
        return false;
    if (socket.write(*message) != message->size())
        return false;
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(Remaining(deadline)))
            return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(Remaining(deadline)))
            return false;
    char reply = 0;
    return socket.getChar(&reply) && reply == INSTANCE_ACCEPTED;
}

} // namespace ombrel
