// The listening side of the live page's server: what it binds to, the
// connections that are still sending their request, and the answer each
// request gets.

#include "LivePageServer.h"

#include "Station.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

namespace ombrel {

namespace {

// All requests and responses are small; a socket that cannot take more
// than this shows a slow reader in its own queue, not in the kernel's.
constexpr int SOCKET_SEND_BUFFER = 64 * 1024;
} // namespace

LivePageServer::LivePageServer(const Station& station, QObject* parent)
    : QObject(parent), m_station(station),
      m_webSockets(QStringLiteral("Ombrel"), QWebSocketServer::NonSecureMode)
{
    m_webSockets.setMaxPendingConnections(MAX_PAGES);
    connect(&m_webSockets, &QWebSocketServer::newConnection, this, &LivePageServer::takePages);
    m_pushTimer.setInterval(PUSH_INTERVAL);
    connect(&m_pushTimer, &QTimer::timeout, this, &LivePageServer::push);
    connect(&station, &Station::graphCleared, this, [this] { m_cleared = true; });
}

LivePageServer::~LivePageServer()
{
    stop();
}

void LivePageServer::setPushInterval(std::chrono::milliseconds interval)
{
    m_pushTimer.setInterval(interval);
}

bool LivePageServer::isServing() const
{
    return m_listener && m_listener->isListening();
}

quint16 LivePageServer::port() const
{
    return isServing() ? m_listener->serverPort() : 0;
}

QString LivePageServer::apply(const WebPageChoice& choice)
{
    // Confirming the settings unchanged keeps the pages that are open.
    if (isServing() && choice == m_choice)
        return QString();
    stop();
    if (choice.mode == WebPageMode::Off)
        return QString();
    if (choice.mode == WebPageMode::Network && choice.key.isEmpty())
        return QStringLiteral("The live web page for other devices needs an access key; it is "
                              "off until one is made in Edit > Settings. The logger goes on.");
    m_listener = new QTcpServer(this);
    m_listener->setMaxPendingConnections(MAX_REQUESTS);
    connect(m_listener, &QTcpServer::newConnection, this, &LivePageServer::acceptConnections);
    // This computer only: the loopback address alone. Other devices:
    // Qt's dual-stack "any" address, every IPv4 and IPv6 address at once.
    const QHostAddress address = choice.mode == WebPageMode::ThisComputer
                                     ? QHostAddress(QHostAddress::LocalHost)
                                     : m_networkAddress;
    if (!m_listener->listen(address, choice.port)) {
        const QString text =
            m_listener->serverError() == QAbstractSocket::AddressInUseError
                ? QStringLiteral("The live web page cannot be served: port %1 is already in use "
                                 "by another program. Choose another port in Edit > Settings; "
                                 "the logger goes on without the page.")
                      .arg(QString::number(choice.port))
                : QStringLiteral("The live web page cannot be served on port %1 (%2). The "
                                 "logger goes on without the page.")
                      .arg(QString::number(choice.port), m_listener->errorString());
        stop();
        return text;
    }
    m_choice = choice;
    return QString();
}

void LivePageServer::stop()
{
    m_pushTimer.stop();
    if (m_listener) {
        m_listener->close();
        m_listener->deleteLater();
        m_listener = nullptr;
    }
    for (QTcpSocket* socket : std::exchange(m_requests, {})) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    for (const QPointer<QTcpSocket>& socket : std::exchange(m_handshakes, {}))
        if (socket)
            socket->abort();
    for (QWebSocket* page : std::exchange(m_pages, {})) {
        page->disconnect(this);
        page->abort();
        page->deleteLater();
    }
    m_choice = WebPageChoice{};
}

void LivePageServer::acceptConnections()
{
    if (!m_listener)
        return;
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        socket->setParent(this);
        if (m_requests.size() >= MAX_REQUESTS) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_requests.append(socket);
        // Bounded: a request larger than the limit is refused, so no more
        // is ever kept.
        socket->setReadBufferSize(MAX_REQUEST_BYTES + 1);
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, SOCKET_SEND_BUFFER);
        // The client has this long to send its request, and again to take
        // the answer; a client that never finishes is cut off.
        auto* deadline = new QTimer(socket);
        deadline->setObjectName(QStringLiteral("deadline"));
        deadline->setSingleShot(true);
        deadline->setInterval(m_requestTimeout);
        connect(deadline, &QTimer::timeout, socket, &QTcpSocket::abort);
        deadline->start();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forgetRequest(socket); });
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void LivePageServer::forgetRequest(QTcpSocket* socket)
{
    if (m_requests.removeOne(socket))
        socket->deleteLater();
}

void LivePageServer::readRequest(QTcpSocket* socket)
{
    // Peeked, not read: an upgrade hands the same bytes to the WebSocket
    // server.
    const HeadResult result = ReadRequestHead(socket->peek(MAX_REQUEST_BYTES + 1));
    switch (result.status) {
    case HeadStatus::Incomplete:
        return;
    case HeadStatus::TooLarge:
        respond(socket, m_page.refusal(431));
        return;
    case HeadStatus::Malformed:
        respond(socket, m_page.refusal(400));
        return;
    case HeadStatus::Complete:
        answer(socket, result.head);
        return;
    }
}

bool LivePageServer::hostAllowed(const QByteArray& host) const
{
    // On this computer only, a page is served under the loopback names
    // alone: another site's name that resolves to 127.0.0.1 gets nothing.
    const QByteArray port = QByteArray::number(this->port());
    const QByteArray lower = host.toLower();
    return lower == "127.0.0.1:" + port || lower == "localhost:" + port;
}

void LivePageServer::answer(QTcpSocket* socket, const HttpRequestHead& head)
{
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    const RequestTarget target = SplitTarget(head.target);
    const bool allowed = m_choice.mode == WebPageMode::Network ? SameKey(target.key, m_choice.key)
                                                               : hostAllowed(head.host);
    if (!allowed) {
        respond(socket, m_page.refusal(403));
        return;
    }
    if (head.hasBody) {
        respond(socket, m_page.refusal(413));
        return;
    }
    if (head.method != "GET") {
        respond(socket, m_page.refusal(405));
        return;
    }
    if (target.path == "/") {
        respond(socket, m_page.response(200, "text/html; charset=utf-8", m_page.html()));
    } else if (target.path == "/state.json") {
        respond(socket, m_page.response(200, "application/json", snapshot().toUtf8()));
    } else if (target.path == "/stream") {
        if (head.upgrade.compare("websocket", Qt::CaseInsensitive) != 0)
            respond(socket, m_page.refusal(426));
        // A browser names the page that opens a WebSocket; only this
        // server's own page may open one.
        else if (!head.origin.isEmpty() &&
                 head.origin.compare("http://" + head.host, Qt::CaseInsensitive) != 0)
            respond(socket, m_page.refusal(403));
        else if (pagesAndHandshakes() >= MAX_PAGES)
            respond(socket, m_page.refusal(503));
        else
            upgrade(socket);
    } else {
        respond(socket, m_page.refusal(404));
    }
}

void LivePageServer::respond(QTcpSocket* socket, QByteArray response)
{
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    socket->write(response);
    socket->disconnectFromHost();
    if (auto* deadline = socket->findChild<QTimer*>(QStringLiteral("deadline")))
        deadline->start();
}

} // namespace ombrel
