#pragma once
// LivePageServer: serves the read-only live page, its push channel and the
// JSON snapshot of one station, on the thread that made it (the window's),
// with non-blocking sockets only. It owns its listening socket, the
// connections still sending their request and the connected pages; it
// never reads a control and never changes the station.
//
// Why not QHttpServer (Qt 6.4, Debian 12): it offers no hook to bound the
// number of connections, the size of a request head or the time a client
// may take to send it, and it upgrades every request carrying
// "Upgrade: websocket" to a WebSocket before any route (and so before any
// access-key check) could refuse it. Those are the limits this server must
// keep, so it reads the request head itself (HttpRequestHead: GET only,
// bounded, one request per connection) and hands an accepted upgrade to
// QWebSocketServer::handleConnection, which does the WebSocket handshake
// and framing.

#include "HttpRequestHead.h"
#include "LiveResponses.h"
#include "WebPageChoice.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWebSocketServer>

#include <chrono>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QWebSocket;

namespace ombrel {

class Station;

class LivePageServer final : public QObject
{
    Q_OBJECT

public:
    static constexpr int MAX_PAGES = 16;
    // Connections that have not yet sent a whole request.
    static constexpr int MAX_REQUESTS = 16;
    static constexpr qint64 MAX_QUEUE_BYTES = 256 * 1024;
    static constexpr std::chrono::milliseconds REQUEST_TIMEOUT{10000};
    static constexpr std::chrono::milliseconds PUSH_INTERVAL{1000};

    LivePageServer(const Station& station, QObject* parent = nullptr);
    ~LivePageServer() override;

    // Serves as chosen from now on; Off stops and closes every client.
    // Returns an empty text on success, else what the user is told (the
    // server is then stopped and the logger goes on).
    QString apply(const WebPageChoice& choice);
    void stop();

    bool isServing() const;
    // The port listened on (the one chosen, or the system's pick for 0).
    quint16 port() const;
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    int requestCount() const { return static_cast<int>(m_requests.size()); }
    // Pages dropped because they stopped reading.
    int droppedPages() const { return m_dropped; }
    // The largest send queue any page had after a push.
    qint64 largestQueue() const { return m_largestQueue; }

    // For tests: a shorter time for a request, a faster push.
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }
    void setPushInterval(std::chrono::milliseconds interval);
    // The address "other devices" listens on: every address, unless a test
    // keeps it on loopback.
    void setNetworkAddress(const QHostAddress& address) { m_networkAddress = address; }

Q_SIGNALS:
    // After each push to the pages.
    void pushed();

private:
    void acceptConnections();
    void readRequest(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const HttpRequestHead& head);
    void respond(QTcpSocket* socket, QByteArray response);
    void upgrade(QTcpSocket* socket);
    void forgetRequest(QTcpSocket* socket);
    void takePages();
    void push();
    // Sends one message; a page whose queue passed the bound is dropped.
    bool sendTo(QWebSocket* page, const QString& message);
    // Drops a page whose queue passed the bound; true if it is kept.
    bool checkQueue(QWebSocket* page);
    void dropPage(QWebSocket* page);
    int pagesAndHandshakes();
    bool hostAllowed(const QByteArray& host) const;
    QString snapshot();

    const Station& m_station;
    LivePage m_page;
    WebPageChoice m_choice;
    QTcpServer* m_listener = nullptr;
    QWebSocketServer m_webSockets;
    QList<QTcpSocket*> m_requests;
    // Upgrades handed to the WebSocket server and not yet connected.
    QList<QPointer<QTcpSocket>> m_handshakes;
    QList<QWebSocket*> m_pages;
    QTimer m_pushTimer;
    std::chrono::milliseconds m_requestTimeout = REQUEST_TIMEOUT;
    QHostAddress m_networkAddress{QHostAddress::Any};
    // The series' length at the last push, and whether it was emptied since.
    std::int32_t m_pushedCount = 0;
    bool m_cleared = false;
    int m_dropped = 0;
    qint64 m_largestQueue = 0;
};

} // namespace ombrel
