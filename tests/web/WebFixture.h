#pragma once
// A live page's server over a station that polls the simulated radio on a
// loopback port, and the small clients the tests talk to it with: a raw
// HTTP exchange (the server's answer as it came) and its parts.

#include "K4Sim.h"
#include "LivePageServer.h"
#include "RecordingPrompts.h"
#include "Station.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace webtest {

// Spins the event loop until the condition holds or the cap runs out;
// returns the condition's last value. The cap only ends a test that
// failed: nothing is asserted about how long it took.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds cap = std::chrono::seconds(10))
{
    QDeadlineTimer deadline(cap);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

struct HttpAnswer
{
    int status = 0;                       // 0: no status line came
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    bool closed = false; // the server closed the connection
};

// Sends the bytes on a new loopback connection and reads until the server
// closes it.
HttpAnswer Exchange(quint16 port, const QByteArray& request);
HttpAnswer ParseAnswer(const QByteArray& bytes);
// "GET <target> HTTP/1.1" with the Host a browser sends for this port.
QByteArray Get(quint16 port, const QByteArray& target);
// The same, asking for a WebSocket.
QByteArray Upgrade(quint16 port, const QByteArray& target);

class WebFixture : public ::testing::Test
{
protected:
    WebFixture();
    ~WebFixture() override;

    // Serves in the mode given, on an ephemeral loopback port.
    void serve(ombrel::WebPageMode mode);
    quint16 port() const { return server->port(); }
    QByteArray keyQuery() const { return "key=" + KEY; }

    static const QByteArray KEY;

    QTemporaryDir captureDir;
    stationtest::RecordingPrompts prompts;
    std::unique_ptr<k4sim::Server> sim;
    std::unique_ptr<ombrel::Station> station;
    std::unique_ptr<ombrel::LivePageServer> server;
};

} // namespace webtest
