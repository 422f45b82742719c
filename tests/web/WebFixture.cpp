/*
 * Sets up a simulated radio, a station pointed at it and a page server over that station, and
 * talks to the server in raw HTTP over loopback. The constructor starts the simulator but serves
 * nothing: a test calls serve() first, then builds a request with Get or Upgrade and passes it to
 * Exchange, which hands the received bytes to ParseAnswer. Waits spin the event loop through
 * WaitUntil, so Qt objects on this thread keep working meanwhile.
 */
#include "WebFixture.h"

#include "K4Source.h"

#include <QFile>
#include <QTcpSocket>

#include <stdexcept>

namespace webtest {

const QByteArray WebFixture::KEY = "q5w4I9v0b3mXc8JkRzPp2TyLnHs7GdUeAaFoWiEl1_-";

HttpAnswer ParseAnswer(const QByteArray& bytes)
{
    HttpAnswer answer;
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    // Without the blank line that ends the headers the answer stays at status 0, as it does when
    // no connection came about.
    if (!bytes.startsWith("HTTP/1.1 ") || end < 0)
        return answer;
    const QList<QByteArray> lines = bytes.first(end).split('\n');
    // "HTTP/1.1 " is nine characters long, so "HTTP/1.1 200 OK" gives 200.
    answer.status = lines[0].mid(9, 3).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            answer.headers.insert(line.first(colon).toLower(), line.sliced(colon + 1).trimmed());
    }
    answer.body = bytes.sliced(end + 4);
    return answer;
}

HttpAnswer Exchange(quint16 port, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // A refused connection falls back to unconnected, which ends the wait before the cap.
    WaitUntil([&] {
        return socket.state() == QAbstractSocket::ConnectedState ||
               socket.state() == QAbstractSocket::UnconnectedState;
    });
    if (socket.state() != QAbstractSocket::ConnectedState)
        return HttpAnswer{};
    socket.write(request);
    QByteArray received;
    // If the cap runs out first, what came so far is still parsed, with closed left false.
    const bool closed = WaitUntil([&] {
        received += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    received += socket.readAll();
    HttpAnswer answer = ParseAnswer(received);
    answer.closed = closed;
    return answer;
}

QByteArray Get(quint16 port, const QByteArray& target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
           "\r\nUser-Agent: test\r\n\r\n";
}

QByteArray Upgrade(quint16 port, const QByteArray& target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
           "Origin: http://127.0.0.1:" +
           QByteArray::number(port) + "\r\n\r\n";
}

WebFixture::WebFixture()
{
    if (!captureDir.isValid())
        throw std::runtime_error("cannot create a temporary capture folder");
    k4sim::Options options;
    options.bindAddress = "127.0.0.1";
    options.port = 0;
    sim = std::make_unique<k4sim::Server>(options);
    // Port 0 lets the system choose, so the start comes before sim->port() is read.
    sim->start();
    station = std::make_unique<ombrel::Station>(std::make_unique<ombrel::K4Source>(), prompts,
                                                QFile::encodeName(captureDir.path()));
    station->setCaptureFolder(QFile::encodeName(captureDir.path()));
    station->setHostText(QStringLiteral("127.0.0.1"));
    station->setPortText(QString::number(sim->port()));
    server = std::make_unique<ombrel::LivePageServer>(*station);
    server->setNetworkAddress(QHostAddress::LocalHost);
}

WebFixture::~WebFixture()
{
    // Users go before what they use, and all three before the deferred deletes below are flushed.
    server.reset();
    station.reset();
    sim.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WebFixture::serve(ombrel::WebPageMode mode)
{
    ombrel::WebPageChoice choice;
    choice.mode = mode;
    choice.port = 0;
    choice.key = KEY;
    ASSERT_EQ(server->apply(choice), QString());
    ASSERT_TRUE(server->isServing());
    ASSERT_NE(server->port(), 0);
}

} // namespace webtest
