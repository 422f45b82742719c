// The connected pages of the live page's server: the upgrade handed to the
// WebSocket server, the first snapshot each page gets, the push once a
// period to every page (one message made once, sent to each), and the
// drop of a page that stops reading.

#include "LivePageServer.h"

#include "Clock.h"
#include "LiveSnapshot.h"
#include "Station.h"

#include <QTcpSocket>
#include <QWebSocket>

#include <algorithm>

namespace ombrel {

namespace {

// A page sends nothing; whatever a client sends is read in small frames
// and thrown away.
constexpr quint64 MAX_INCOMING_BYTES = 1024;

} // namespace

int LivePageServer::pagesAndHandshakes()
{
    m_handshakes.removeIf([](const QPointer<QTcpSocket>& socket) {
        return !socket || socket->state() == QAbstractSocket::UnconnectedState;
    });
    return static_cast<int>(m_pages.size() + m_handshakes.size());
}

void LivePageServer::upgrade(QTcpSocket* socket)
{
    m_requests.removeOne(socket);
    socket->disconnect(this);
    delete socket->findChild<QTimer*>(QStringLiteral("deadline"));
    m_handshakes.append(socket);
    // The WebSocket server's own handshake time bounds it from here.
    m_webSockets.setHandshakeTimeout(m_requestTimeout);
    m_webSockets.handleConnection(socket);
}

void LivePageServer::takePages()
{
    while (m_webSockets.hasPendingConnections()) {
        QWebSocket* page = m_webSockets.nextPendingConnection();
        if (!page)
            break;
        page->setParent(this);
        // The connection under the page: the socket handed over for it.
        QPointer<QTcpSocket> link;
        m_handshakes.removeIf([page, &link](const QPointer<QTcpSocket>& socket) {
            const bool match = socket && socket->peerPort() == page->peerPort() &&
                               socket->peerAddress() == page->peerAddress();
            if (match)
                link = socket;
            return match;
        });
        if (!isServing() || m_pages.size() >= MAX_PAGES) {
            page->abort();
            page->deleteLater();
            continue;
        }
        page->setMaxAllowedIncomingFrameSize(MAX_INCOMING_BYTES);
        page->setMaxAllowedIncomingMessageSize(MAX_INCOMING_BYTES);
        // A client may still send pings, which the page answers on its own:
        // one that never reads would grow the queue between two pushes.
        // The queue is looked at after whatever a client sends, too.
        if (link)
            connect(link, &QTcpSocket::readyRead, page, [this, page] { checkQueue(page); });
        connect(page, &QWebSocket::disconnected, this, [this, page] {
            m_pages.removeOne(page);
            page->deleteLater();
        });
        if (m_pages.isEmpty()) {
            // What the first page gets below is all there is so far.
            m_pushedCount = m_station.series().Count();
            m_cleared = false;
        }
        m_pages.append(page);
        if (!m_pushTimer.isActive())
            m_pushTimer.start();
        sendTo(page, snapshot());
    }
}

QString LivePageServer::snapshot()
{
    const Timestamp now = NowUTC();
    const TGraphSeries& series = m_station.series();
    return QString::fromUtf8(
        SnapshotMessage("snapshot", m_station.state(),
                        PointsToJson(series, FirstPointOfLastHour(series, now)), true, now));
}

void LivePageServer::push()
{
    if (m_pages.isEmpty()) {
        m_pushTimer.stop();
        return;
    }
    // One message for every page: the state, and the points added since
    // the last push (or the last hour again after the graph was emptied).
    const Timestamp now = NowUTC();
    const TGraphSeries& series = m_station.series();
    const bool reset = m_cleared || series.Count() < m_pushedCount;
    const std::int32_t from = reset ? FirstPointOfLastHour(series, now) : m_pushedCount;
    const QString message = QString::fromUtf8(
        SnapshotMessage("tick", m_station.state(), PointsToJson(series, from), reset, now));
    m_pushedCount = series.Count();
    m_cleared = false;
    for (QWebSocket* page : QList<QWebSocket*>(m_pages))
        sendTo(page, message);
    Q_EMIT pushed();
}

bool LivePageServer::sendTo(QWebSocket* page, const QString& message)
{
    if (page->bytesToWrite() <= MAX_QUEUE_BYTES)
        page->sendTextMessage(message);
    return checkQueue(page);
}

bool LivePageServer::checkQueue(QWebSocket* page)
{
    const qint64 queued = page->bytesToWrite();
    m_largestQueue = std::max(m_largestQueue, queued);
    if (queued <= MAX_QUEUE_BYTES)
        return true;
    dropPage(page);
    return false;
}

void LivePageServer::dropPage(QWebSocket* page)
{
    if (!m_pages.removeOne(page))
        return;
    ++m_dropped;
    page->disconnect(this);
    page->abort();
    page->deleteLater();
}

} // namespace ombrel
